/*
 * Turns the input events the engine reports into script events, numbered from the frame at which
 * recording began. The constructor hooks an observer into the input subsystem, onEvent keeps a
 * small state per pointer from press to release, and add appends the results to the script that
 * save writes out. The observer captures this object, so the destructor has to unhook it.
 */
#include "app/InputRecorder.h"

#include "app/ScriptPlayer.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiSystem.h"

namespace app {

InputRecorder::InputRecorder(eng::Engine& engine, InputScript header) : engine_(engine), script_(std::move(header)) {
    // Events that came with the header would otherwise stand ahead of the recorded ones.
    script_.events.clear();
    startFrame_ = engine_.time().frameCount();
    engine_.subsystem<eng::Input>().setObserver([this](const eng::InputEvent& e, int64_t frame) { onEvent(e, frame); });
}

InputRecorder::~InputRecorder() {
    if (auto* input = engine_.findSubsystem<eng::Input>()) input->setObserver({});
}

std::string InputRecorder::save(const std::string& file) const {
    return eng::AtomicFile::writeWhole(file, script_.write());
}

ScriptEvent& InputRecorder::add(int64_t frame, ScriptEvent::Action action) {
    // The reference points into the vector, so it holds only until the next add.
    ScriptEvent& e = script_.events.emplace_back();
    // With a start at frame 120, an event taken in frame 125 is recorded as frame 5.
    e.frame = frame - startFrame_;
    e.action = action;
    return e;
}

void InputRecorder::onEvent(const eng::InputEvent& e, int64_t frame) {
    using K = eng::InputEvent::Kind;
    auto& ui = engine_.subsystem<eng::UiSystem>();
    // Null when the pointer's holder is no joystick, or is one that answers to another pointer; a
    // press then counts as a plain one.
    auto held = [&](int pointer) -> eng::Joystick* {
        auto* j = dynamic_cast<eng::Joystick*>(ui.holder(pointer));
        return j && j->holder() == pointer ? j : nullptr;
    };
    switch (e.kind) {
        case K::PointerDown: {
            // A fresh entry drops whatever an earlier press with the same pointer number left
            // behind.
            Pointer& p = pointers_[e.pointer] = Pointer{};
            if (eng::Joystick* j = held(e.pointer)) {
                p.stick = j;
                p.last = j->Direction();
                add(frame, ScriptEvent::Action::Stick).value = p.last;
            } else {
                p.pressed = true;
            }
            break;
        }
        case K::PointerMove: {
            auto it = pointers_.find(e.pointer);
            if (it == pointers_.end() || !it->second.stick) break;
            eng::Joystick* j = held(e.pointer);
            if (!j || j != it->second.stick.tryGet() || j->Direction() == it->second.last) break;
            it->second.last = j->Direction();
            add(frame, ScriptEvent::Action::Stick).value = it->second.last;
            break;
        }
        case K::PointerUp: {
            auto it = pointers_.find(e.pointer);
            if (it == pointers_.end()) break;
            // The choice rests on what the press noted, not on what holds the pointer now.
            if (it->second.stick.raw()) add(frame, ScriptEvent::Action::Release);
            else if (it->second.pressed)
                add(frame, ScriptEvent::Action::Tap).value = ScriptPlayer::screenToCanvas(e.position, ui.screenSize());
            pointers_.erase(it);
            break;
        }
        case K::Stick: add(frame, ScriptEvent::Action::Stick).value = e.position; break;
        case K::StickRelease: add(frame, ScriptEvent::Action::Release); break;
        case K::Key:
            // A key without a name must stay out, because parse refuses an unknown key and with it
            // the whole script.
            if (e.on && !InputScript::keyName(e.key).empty()) add(frame, ScriptEvent::Action::Key).key = e.key;
            break;
        case K::Text: add(frame, ScriptEvent::Action::Text).text = e.text; break;
        case K::Focus:
        case K::AppPause:
        case K::Resize:
        case K::Quit: break;
    }
}

}  // namespace app
