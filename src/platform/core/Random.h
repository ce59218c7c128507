#pragma once
// Seedable random numbers. The mapping from raw bits to ranges is our own, so a seed gives the
// same sequence on every standard library.
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    explicit Random(uint32_t seed = 1) : gen_(seed) {}
    void seed(uint32_t s) { gen_.seed(s); }

    /// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive], both ends possible.
    float range(float minInclusive, float maxInclusive);
    /// Float in [0, 1].
    float value() { return range(0.0f, 1.0f); }
    uint32_t next() { return static_cast<uint32_t>(gen_()); }

private:
    std::mt19937 gen_;
};

}  // namespace eng
