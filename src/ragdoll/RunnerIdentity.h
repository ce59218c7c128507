#pragma once
// What the impact components need to know of the runner component on a runner's root, the
// player's or a computer runner's, without depending on the runners' library (which sits above
// this one).

#include <cstdint>

namespace game {

class RunnerIdentity {
public:
    /// The player's own runner (true) or a computer-controlled one.
    virtual bool isPlayersRunner() const = 0;
    /// A computer runner's number (1 to 3 in the content); the player's runner has none and
    /// throws NullReference.
    virtual int32_t computerNumber() const = 0;

protected:
    ~RunnerIdentity() = default;
};

}  // namespace game
