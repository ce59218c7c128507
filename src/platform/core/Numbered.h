#pragma once
// Designers number sibling fields by a trailing digit (`list0` to `list4`); game code picks one
// by a number read at run time.
#include <array>
#include <cstdint>

namespace eng {

/// The field numbered `index` among `first, more...` (numbered from 0), or nullptr when there is
/// no such number.
template <class T, class... More>
T* numbered(int64_t index, T& first, More&... more) {
    const std::array<T*, 1 + sizeof...(More)> all{&first, &more...};
    return index >= 0 && static_cast<size_t>(index) < all.size() ? all[static_cast<size_t>(index)] : nullptr;
}

}  // namespace eng
