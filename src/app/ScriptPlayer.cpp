/*
 * Plays a script's events as injected input. Nothing plays until start fixes the frame and time
 * that offsets count from; then each beforeFrame plays the events that have come due, in list
 * order. An event not yet due holds back those behind it, even if their own moment has passed.
 */
#include "app/ScriptPlayer.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/UiSystem.h"

namespace app {

namespace {

/// The canvases' scale for the reference resolution (as Canvas::scale computes it).
float scaleFor(eng::Vec2 screen) {
    // A screen without area gets scale 1, which keeps screenToCanvas from dividing by zero.
    if (screen.x <= 0 || screen.y <= 0) return 1;
    // The tighter side decides: 1440x1280 gives min(2, 1) = 1, and 1080x1920 gives 1.5, so canvas
    // point (100, 200) lands at (150, 300).
    return std::min(screen.x / 720.0f, screen.y / 1280.0f);
}

}  // namespace

ScriptPlayer::ScriptPlayer(eng::Engine& engine, InputScript script) : engine_(engine), script_(std::move(script)) {}

void ScriptPlayer::start() {
    started_ = true;
    startFrame_ = engine_.time().frameCount();
    startUs_ = engine_.time().nowUs();
}

eng::Vec2 ScriptPlayer::canvasToScreen(eng::Vec2 canvas, eng::Vec2 screen) { return canvas * scaleFor(screen); }

eng::Vec2 ScriptPlayer::screenToCanvas(eng::Vec2 position, eng::Vec2 screen) { return position / scaleFor(screen); }

bool ScriptPlayer::due(const ScriptEvent& e) const {
    if (e.atFrame) return engine_.time().frameCount() - startFrame_ >= e.frame;
    return engine_.time().nowUs() - startUs_ >= e.us;
}

void ScriptPlayer::beforeFrame() {
    if (!started_) return;
    while (next_ < script_.events.size() && due(script_.events[next_])) play(script_.events[next_++]);
}

void ScriptPlayer::play(const ScriptEvent& e) {
    auto& input = engine_.subsystem<eng::Input>();
    switch (e.action) {
        case ScriptEvent::Action::Stick: input.injectStick(e.value); break;
        case ScriptEvent::Action::Release: input.injectStickRelease(); break;
        case ScriptEvent::Action::Tap:
            input.injectClick(canvasToScreen(e.value, engine_.subsystem<eng::UiSystem>().screenSize()));
            break;
        case ScriptEvent::Action::Key:
            // Press and release go in together, so a script cannot hold a key.
            input.injectKeyDown(e.key);
            input.injectKeyUp(e.key);
            break;
        case ScriptEvent::Action::Text: input.injectText(e.text); break;
    }
}

}  // namespace app
