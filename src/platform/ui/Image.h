#pragma once
// A coloured, optionally textured rectangle filling its element's rect. The fill amount shows the
// left (or right) part of the image only, for progress bars; it is kept within 0..1.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

/// Which edge a partly filled image grows from.
enum class FillOrigin { Left = 0, Right = 1 };

/// Reads from content as 0/1 or "Left"/"Right".
template <>
struct FieldTraits<FillOrigin> {
    static void read(const Json& j, FillOrigin& v, LoadContext& ctx);
    static void copy(const FillOrigin& s, FillOrigin& d, const CopyContext&) { d = s; }
};

class Image : public Component {
public:
    /// Colour (the texture is multiplied by it).
    Color color{1, 1, 1, 1};
    /// Content path of a PNG texture; empty draws the plain colour.
    std::string texture;
    FillOrigin fillOrigin = FillOrigin::Left;
    /// Whether the image takes pointer events (and so hides elements under it from the pointer).
    bool raycastTarget = true;

    /// The visible fraction of the width, 0..1 (a value read from content is clamped too).
    float fillAmount() const;
    /// Sets the fill, clamped to 0..1 (NaN counts as 0).
    void setFillAmount(float f);

    static void reflect(TypeBuilder<Image>& t) {
        t.field("color", &Image::color)
            .field("texture", &Image::texture)
            .field("fillAmount", &Image::fill_)
            .field("fillOrigin", &Image::fillOrigin)
            .field("raycastTarget", &Image::raycastTarget);
    }

private:
    float fill_ = 1;
};

}  // namespace eng
