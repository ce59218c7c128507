#pragma once
// 32 collision layers. Layer 2 is the layer of objects that default ray queries skip.
#include <cstdint>

namespace eng {

namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kCount = 32;
}  // namespace layers

/// One bit per layer.
struct LayerMask {
    uint32_t bits = 0xFFFFFFFFu;
    static LayerMask all() { return {0xFFFFFFFFu}; }
    static LayerMask none() { return {0}; }
    /// Every layer except the ignore-rays layer: what queries use unless told otherwise.
    static LayerMask defaultQuery() { return {~(1u << layers::kIgnoreRaycast)}; }
    static LayerMask only(int layer) { return {1u << layer}; }
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    bool operator==(const LayerMask&) const = default;
};

}  // namespace eng
