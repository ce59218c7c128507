#pragma once
// A font baked into a one-channel glyph atlas with stb_truetype (Latin-1), and text layout into
// quads. Sizes are in output units per line: the atlas is drawn scaled.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace eng {

class Font {
public:
    /// One glyph quad: position rectangle (y up, origin at the line's baseline start) and atlas uv.
    struct Quad {
        Vec2 min, max;
        Vec2 uvMin, uvMax;
    };

    /// Bakes the font file at `path`; throws std::runtime_error when it cannot be read.
    static std::shared_ptr<Font> fromFile(const std::string& path, float bakePixels = 72);
    /// DejaVu Sans (bold or regular) from the system's font folder, or from the content's fonts/.
    static std::shared_ptr<Font> dejaVu(bool bold, const std::string& contentDir);

    int atlasWidth() const { return atlasWidth_; }
    int atlasHeight() const { return atlasHeight_; }
    const std::vector<uint8_t>& atlas() const { return atlas_; }

    /// Width of one line of text for a line height of `size`.
    float measure(std::string_view line, float size) const;
    /// Lays out text ('\n' breaks lines) with line height `size`: x from 0 (left), 0.5 (centre) or
    /// 1 (right) of each line's width; y from the middle of the block of lines (y up).
    void layout(std::string_view text, float size, float alignX, std::vector<Quad>& out) const;

private:
    struct Glyph {
        float x0, y0, x1, y1;  // atlas pixels
        float xoff, yoff, xoff2, yoff2;
        float advance;
    };
    const Glyph* glyph(uint32_t codepoint) const;
    static std::vector<uint32_t> decode(std::string_view utf8);

    std::vector<uint8_t> atlas_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    float bakePixels_ = 72;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::vector<Glyph> glyphs_;  // codepoints 32..255
};

}  // namespace eng
