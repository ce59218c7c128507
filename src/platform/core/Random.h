#pragma once
// Seedable random numbers. The mapping from raw bits to ranges is our own, so a seed gives the
// same sequence on every standard library.
#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    explicit Random(uint32_t seed = 1) : gen_(seed), seed_(seed) {}
    void seed(uint32_t s) {
        gen_.seed(s);
        seed_ = s;
        draws_ = 0;
    }

    /// Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive], both ends possible.
    float range(float minInclusive, float maxInclusive);
    /// Float in [0, 1].
    float value() { return range(0.0f, 1.0f); }
    uint32_t next() {
        ++draws_;
        return static_cast<uint32_t>(gen_());
    }

    /// The last seed given.
    uint32_t seedValue() const { return seed_; }
    /// Numbers drawn since that seed; with it, the generator's whole state.
    uint64_t draws() const { return draws_; }

private:
    std::mt19937 gen_;
    uint32_t seed_ = 1;
    uint64_t draws_ = 0;
};

}  // namespace eng
