/*
 * Reads the fill origin from content by name or number and keeps the fill fraction usable for
 * drawing.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/NamedEnum.h"

namespace eng {

void FieldTraits<FillOrigin>::read(const Json& j, FillOrigin& v, LoadContext&) {
    readNamedEnum(j, v, {"Left", "Right"});
}

// Clamps on reading as well, because reflection binds fill_ directly and a loaded value never
// passes through setFillAmount.
float Image::fillAmount() const { return std::isnan(fill_) ? 0.0f : std::clamp(fill_, 0.0f, 1.0f); }

void Image::setFillAmount(float f) { fill_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

}  // namespace eng
