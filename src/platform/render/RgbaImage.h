#pragma once
// Pixels read back from the renderer: rows from the top, four bytes per pixel.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    /// The colour at column x, row y counted from the top (0..1 per channel).
    Color at(int x, int y) const;
    /// Writes a PNG file, whole or not at all; empty, or why it was not written.
    std::string savePng(const std::string& path) const;
};

}  // namespace eng
