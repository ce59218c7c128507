#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace eng {

float Image::fillAmount() const { return std::isnan(fill_) ? 0.0f : std::clamp(fill_, 0.0f, 1.0f); }

void Image::setFillAmount(float f) { fill_ = std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

}  // namespace eng
