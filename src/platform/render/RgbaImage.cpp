/*
 * Looks up single pixels and encodes the whole picture as a PNG through the C file API, where a
 * failure in encoding, writing, flushing or closing turns the result false.
 */
#include "platform/render/RgbaImage.h"

#include <cstdio>
#include <stdexcept>
#include <utility>

#define STBIW_WINDOWS_UTF8
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace eng {

Color RgbaImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) throw std::out_of_range("pixel outside the image");
    // Rows follow each other without padding: in a picture 10 wide, x 3, y 2 starts at byte (2 *
    // 10 + 3) * 4 = 92.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f};
}

bool RgbaImage::savePng(const std::string& path) const {
    if (width <= 0 || height <= 0) return false;
    // Through our own file, so that a write the disk refuses (full, a device) is seen.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = true;
    auto put = [](void* context, void* data, int size) {
        auto* out = static_cast<std::pair<std::FILE*, bool*>*>(context);
        if (std::fwrite(data, 1, static_cast<size_t>(size), out->first) != static_cast<size_t>(size))
            *out->second = false;
    };
    std::pair<std::FILE*, bool*> out{f, &ok};
    // The callback may clear ok while encoding, so ok is read after the call. The two lines below
    // keep that order too, so the file is flushed and closed even after a failure.
    ok = stbi_write_png_to_func(put, &out, width, height, 4, pixels.data(), width * 4) != 0 && ok;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace eng
