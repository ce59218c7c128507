#pragma once
// A 64-bit digest (XXH3) of the simulation state: the game clock in microseconds and its time
// scale, the engine generator's seed and draw count (its whole state), every rigid body's pose and
// velocity in creation order, and each runner's components (Player or AIPlayer, and its
// RagdollHelper): every reflected field, the private step and facing they expose, whether they are
// enabled, and the runner object's world pose. Equal runs give equal digests frame by frame; a
// change in any of these changes the digest.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Ref.h"

namespace eng {
class Engine;
class TypeInfo;
class Component;
}  // namespace eng

namespace app {

class StateHash {
public:
    explicit StateHash(eng::Engine& engine);

    /// The digest of the state now.
    uint64_t compute();
    /// 16 lower-case hex digits.
    static std::string hex(uint64_t h);

private:
    void fields(const eng::Component& c);
    /// Brings the list of hashed components up to date: the engine's list is in creation order
    /// and only grows at its end, so only components newer than the last look are examined.
    void refresh();

    eng::Engine& engine_;
    const eng::TypeInfo* body_ = nullptr;
    const eng::TypeInfo* player_ = nullptr;
    const eng::TypeInfo* ai_ = nullptr;
    const eng::TypeInfo* ragdoll_ = nullptr;
    std::vector<eng::Ref<eng::Component>> tracked_;  // hashed components, creation order
    uint64_t scanned_ = 0;                           // newest creation index looked at
    std::string bytes_;                              // reused between frames
};

}  // namespace app
