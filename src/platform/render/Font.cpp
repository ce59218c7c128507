/*
 * Bakes glyphs into an atlas once, then lays out text from the stored metrics without touching the
 * font file again. Loading fills a table with one entry per codepoint, holding its atlas box,
 * offsets and advance in baked pixels. Measuring and layout decode UTF-8, look up each codepoint
 * there and scale from baked pixels to the requested line height. Both use the same scale, which
 * is what lets layout align a line by its measured width.
 */
#include "platform/render/Font.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace eng {

namespace {
// The glyph table is indexed by codepoint minus kFirst, so these bounds fix its size at 224
// entries.
constexpr uint32_t kFirst = 32, kLast = 255;
}

std::shared_ptr<Font> Font::fromFile(const std::string& path, float bakePixels) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("font '" + path + "' cannot be read");
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto f = std::make_shared<Font>();
    f->bakePixels_ = bakePixels;
    f->atlasWidth_ = 1024;
    f->atlasHeight_ = 1024;
    f->atlas_.assign(static_cast<size_t>(f->atlasWidth_) * static_cast<size_t>(f->atlasHeight_), 0);
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
        throw std::runtime_error("font '" + path + "' is not a TrueType font");
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    // Maps ascent minus descent (descent is negative) to bakePixels, so ascent_ - descent_ equals
    // the baked height.
    float scale = stbtt_ScaleForPixelHeight(&info, bakePixels);
    f->ascent_ = static_cast<float>(asc) * scale;
    f->descent_ = static_cast<float>(desc) * scale;
    f->lineGap_ = static_cast<float>(gap) * scale;

    std::vector<stbtt_packedchar> packed(kLast - kFirst + 1);
    stbtt_pack_context pc;
    // The padding of 2 pixels keeps filtering at a glyph's edge from picking up its neighbour.
    if (!stbtt_PackBegin(&pc, f->atlas_.data(), f->atlasWidth_, f->atlasHeight_, 0, 2, nullptr))
        throw std::runtime_error("font '" + path + "': no atlas");
    int ok = stbtt_PackFontRange(&pc, data.data(), 0, bakePixels, static_cast<int>(kFirst),
                                 static_cast<int>(packed.size()), packed.data());
    stbtt_PackEnd(&pc);
    // Packing reports failure if even one glyph found no room, so a large bakePixels ends here.
    if (!ok) throw std::runtime_error("font '" + path + "' does not fit its atlas");
    for (const auto& p : packed) {
        f->glyphs_.push_back({static_cast<float>(p.x0), static_cast<float>(p.y0), static_cast<float>(p.x1),
                              static_cast<float>(p.y1), p.xoff, p.yoff, p.xoff2, p.yoff2, p.xadvance});
    }
    return f;
}

std::shared_ptr<Font> Font::dejaVu(bool bold, const std::string& contentDir) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    // The system folder is tried first; the content copy serves only when the file is missing
    // there.
    for (const std::string& dir : {std::string("/usr/share/fonts/truetype/dejavu"), contentDir + "/fonts"}) {
        std::string p = dir + "/" + file;
        if (std::filesystem::exists(p)) return fromFile(p);
    }
    throw std::runtime_error(std::string("font ") + file + " not found (install fonts-dejavu-core)");
}

const Font::Glyph* Font::glyph(uint32_t c) const {
    // Characters outside the baked range show as a question mark, so the index below stays within
    // the table.
    if (c < kFirst || c > kLast) c = '?';
    return &glyphs_[c - kFirst];
}

std::vector<uint32_t> Font::decode(std::string_view s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        uint32_t c = b;
        int extra = 0;
        // The lead byte gives the number of bytes to follow. For C3 A9: C3 leaves 3 with one extra
        // byte, and 3 * 64 + 0x29 gives 0xE9. A sequence cut off by the end of the string yields
        // what was read so far.
        if (b >= 0xF0) c = b & 0x07, extra = 3;
        else if (b >= 0xE0) c = b & 0x0F, extra = 2;
        else if (b >= 0xC0) c = b & 0x1F, extra = 1;
        ++i;
        for (int k = 0; k < extra && i < s.size(); ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        out.push_back(c);
    }
    return out;
}

float Font::measure(std::string_view line, float size) const {
    float w = 0;
    for (uint32_t c : decode(line)) w += glyph(c)->advance;
    return w * size / (ascent_ - descent_);
}

// Appends to out without clearing it, so several texts can share one list.
void Font::layout(std::string_view text, float size, float alignX, std::vector<Quad>& out) const {
    const float k = size / (ascent_ - descent_);  // atlas pixels to output units
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        // Empty text still makes one line, and a trailing newline adds an empty one that counts
        // towards the block's height.
        size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    const float lineHeight = size;
    const float blockTop = lineHeight * static_cast<float>(lines.size()) * 0.5f;
    const float atlasW = static_cast<float>(atlasWidth_), atlasH = static_cast<float>(atlasHeight_);
    for (size_t li = 0; li < lines.size(); ++li) {
        // Two lines of size 10 put blockTop at 10, so their tops lie at 10 and 0; each baseline is
        // one scaled ascent lower.
        float baseline = blockTop - lineHeight * static_cast<float>(li) - ascent_ * k;
        float x = -measure(lines[li], size) * alignX;
        for (uint32_t c : decode(lines[li])) {
            const Glyph* g = glyph(c);
            // A glyph with no box, such as a space, gets no quad but still advances x.
            if (g->x1 > g->x0) {
                Quad q;
                // The baked offsets grow downwards while the output grows upwards, so the lower
                // edge uses yoff2 and is paired with y1 in the atlas.
                q.min = {x + g->xoff * k, baseline - g->yoff2 * k};
                q.max = {x + g->xoff2 * k, baseline - g->yoff * k};
                q.uvMin = {g->x0 / atlasW, g->y1 / atlasH};
                q.uvMax = {g->x1 / atlasW, g->y0 / atlasH};
                out.push_back(q);
            }
            x += g->advance * k;
        }
    }
}

}  // namespace eng
