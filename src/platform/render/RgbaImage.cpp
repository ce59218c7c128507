#include "platform/render/RgbaImage.h"

#include <stdexcept>
#include <utility>

#define STBIW_WINDOWS_UTF8
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/core/AtomicFile.h"

namespace eng {

Color RgbaImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) throw std::out_of_range("pixel outside the image");
    // Rows follow each other without padding: in a picture 10 wide, x 3, y 2 starts at byte (2 *
    // 10 + 3) * 4 = 92.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f};
}

std::string RgbaImage::savePng(const std::string& path) const {
    if (width <= 0 || height <= 0) return "an empty image";
    // Whole or not at all: a picture that cannot be finished (a full disk) leaves the file as it was.
    eng::AtomicFile file(path);
    auto put = [](void* context, void* data, int size) {
        static_cast<eng::AtomicFile*>(context)->write({static_cast<const char*>(data), static_cast<size_t>(size)});
    };
    if (stbi_write_png_to_func(put, &file, width, height, 4, pixels.data(), width * 4) == 0) return "cannot encode it";
    file.commit();
    return file.error();
}

}  // namespace eng
