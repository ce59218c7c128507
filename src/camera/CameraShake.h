#pragma once
// Jitters its object for a while and puts it back; offered to content and code as a timed sequence.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/time/Sequence.h"

namespace game {

class CameraShake : public eng::Component {
public:
    /// The last created shake component (published for other components; nothing reads it).
    static eng::Ref<CameraShake> _instance;

    void onCreate() override;

    /// Moves the object to random points around (0, 0, -10) within magnitude on x and y, once a
    /// frame until duration seconds of frame time have passed, then back where it was. The caller
    /// starts the returned sequence on a component of its choice.
    eng::Sequence Shake(float duration, float magnitude);
};

}  // namespace game
