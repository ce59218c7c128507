#pragma once
// A floating score number: rises one unit per second along its own up axis and fades from opaque
// to clear over fadeTime seconds, then removes itself.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class ScoreTextScript : public eng::Component {
public:
    /// Seconds from full opacity to none; must be greater than 0.
    float fadeTime = 1.0f;
    /// Game-clock second at which the number appeared.
    float startTime = 0.0f;

    void onStart() override;
    void onFrameTick() override;

    static void reflect(eng::TypeBuilder<ScoreTextScript>& t) {
        t.field("fadeTime", &ScoreTextScript::fadeTime).field("startTime", &ScoreTextScript::startTime);
    }

private:
    /// Seconds since the number appeared.
    double age() const;

    // The start as exact clock microseconds: a float start time rounds, and the number could
    // outlive its fade time by a frame. Used while startTime still holds the value written with it.
    int64_t startUs_ = 0;
    float startWritten_ = 0.0f;
    bool started_ = false;
};

}  // namespace game
