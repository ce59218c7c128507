#pragma once
// An RGBA8 image used as a texture: loaded from a content PNG (or made in code). The renderer
// uploads it on first use and frees the GPU copy when the texture goes. A few white shapes with
// soft edges are built in under the names "circle", "ring", "pill" (4:1 with round ends) and
// "rounded" (a square with round corners), and "arrow_left" and "arrow_right" (triangles with round
// corners pointing that way), for UI images that should not look like boxes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Engine;

class Texture {
public:
    int width = 0;
    int height = 0;
    /// Rows from the top, four bytes per pixel.
    std::vector<uint8_t> pixels;
    /// Bilinear filtering with mipmaps; false gives nearest pixels.
    bool smooth = true;

    uint64_t version() const { return version_; }
    void markChanged() { ++version_; }

    /// A one-colour texture (for tests and defaults).
    static std::shared_ptr<Texture> solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
    /// A built-in shape by name, or nullptr.
    static std::shared_ptr<Texture> builtin(const std::string& name);
    /// Asset loader for PNG and JPEG files; throws std::runtime_error.
    static std::shared_ptr<Texture> load(const std::string& contentPath, Engine& engine);

private:
    uint64_t version_ = 1;
};

}  // namespace eng
