/*
 * Makes textures as four-byte RGBA pixels in memory: a solid colour, a built-in white shape, or an
 * image decoded from the asset store. Shapes come from signed distance functions whose value at
 * each pixel centre becomes its alpha. load() tries the built-in names first, so a content file
 * with such a name is not read, and it throws when a file is missing or cannot be decoded.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/scene/AssetStore.h"

#define STBI_NO_STDIO
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace eng {

std::shared_ptr<Texture> Texture::solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto t = std::make_shared<Texture>();
    t->width = width;
    t->height = height;
    t->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < t->pixels.size(); i += 4) {
        t->pixels[i] = r;
        t->pixels[i + 1] = g;
        t->pixels[i + 2] = b;
        t->pixels[i + 3] = a;
    }
    return t;
}

namespace {

// Signed distance from p to the triangle a, b, c (negative inside).
float triangle(float px, float py, Vec2 a, Vec2 b, Vec2 c) {
    const Vec2 p{px, py};
    const Vec2 edges[3] = {b - a, c - b, a - c}, from[3] = {p - a, p - b, p - c};
    // The sign of the winding, so that the inside test below works for corners given in either
    // direction.
    const float turn = edges[0].x * edges[2].y - edges[0].y * edges[2].x > 0 ? 1.0f : -1.0f;
    float nearest = 1e30f, inside = 1e30f;
    for (int i = 0; i < 3; ++i) {
        const Vec2 e = edges[i], v = from[i];
        // Clamping keeps the nearest point on the edge itself, not on its extension; the corners
        // must differ, since the edge's squared length is the divisor.
        const Vec2 off = v - e * std::clamp(glm::dot(v, e) / glm::dot(e, e), 0.0f, 1.0f);
        nearest = std::min(nearest, glm::dot(off, off));
        inside = std::min(inside, turn * (v.x * e.y - v.y * e.x));
    }
    // The smallest of the three side tests is positive only when the point is on the inner side of
    // every edge.
    return inside > 0 ? -std::sqrt(nearest) : std::sqrt(nearest);
}

}  // namespace

std::shared_ptr<Texture> Texture::builtin(const std::string& name) {
    // Signed distance (in pixels) to the shape's edge, negative inside.
    std::function<float(float, float)> sdf;
    int w = 256, h = 256;
    // Half sizes hx and hy include the corner radius r. For the pill at (254, 0), qx = 254 - 192 =
    // 62 and qy = 0, so the result is 62 - 62 = 0, right on the edge.
    auto roundedBox = [](float x, float y, float hx, float hy, float r) {
        float qx = std::abs(x) - (hx - r), qy = std::abs(y) - (hy - r);
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
    };
    if (name == "circle") {
        sdf = [](float x, float y) { return std::sqrt(x * x + y * y) - 126; };
    } else if (name == "ring") {
        // A band 14 to either side of radius 112, so from 98 to 126, the circle's outer radius.
        sdf = [](float x, float y) { return std::abs(std::sqrt(x * x + y * y) - 112) - 14; };
    } else if (name == "pill") {
        w = 512, h = 128;
        sdf = [=](float x, float y) { return roundedBox(x, y, 254, 62, 62); };
    } else if (name == "rounded") {
        sdf = [=](float x, float y) { return roundedBox(x, y, 126, 126, 40); };
    } else if (name == "arrow_left" || name == "arrow_right") {
        // A triangle with round corners whose tip touches the side it points to.
        const float tip = name == "arrow_right" ? 1.0f : -1.0f;
        // Multiplying x by tip mirrors the left arrow. Subtracting 24 grows the triangle and
        // rounds its corners, bringing the tip to 102 + 24 = 126 of the 128 pixels from centre to
        // side.
        sdf = [=](float x, float y) { return triangle(x * tip, y, {-84, -98}, {102, 0}, {-84, 98}) - 24; };
    } else {
        // Null tells load() to look for a file instead.
        return nullptr;
    }
    // Transparent pixels are white as well, so filtering does not darken the shape's edge; the
    // loop writes alpha only.
    auto t = solid(w, h, 255, 255, 255, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at pixel centres keeps shapes symmetric: 256 columns run from -127.5 to
            // 127.5.
            float d = sdf(static_cast<float>(x) + 0.5f - static_cast<float>(w) * 0.5f,
                          static_cast<float>(y) + 0.5f - static_cast<float>(h) * 0.5f);
            // The edge fades over one pixel: d = 0 gives 0.5, stored as 128, while half a pixel
            // inside is opaque and half a pixel outside is clear.
            float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            t->pixels[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4 + 3] =
                static_cast<uint8_t>(a * 255 + 0.5f);
        }
    return t;
}

std::shared_ptr<Texture> Texture::load(const std::string& contentPath, Engine& engine) {
    if (auto b = builtin(contentPath)) return b;
    auto bytes = engine.assets().readText(contentPath);
    if (!bytes) throw std::runtime_error(contentPath + ": file not found");
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the file holds, which the copy below relies on; n only
    // receives the file's own channel count.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                                static_cast<int>(bytes->size()), &w, &h, &n, 4);
    if (!data) throw std::runtime_error(std::string("not an image: ") + stbi_failure_reason());
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return t;
}

}  // namespace eng
