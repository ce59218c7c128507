#pragma once
// The engine's link to the process-wide Java runtime: routes the bridge's log lines to this
// engine's log and copies the desktop stand-ins' queued lines into it each frame.
#include "platform/core/Subsystem.h"

namespace eng {

class Engine;

class JavaSubsystem : public Subsystem {
public:
    explicit JavaSubsystem(Engine& engine);
    ~JavaSubsystem() override;
    JavaSubsystem(const JavaSubsystem&) = delete;
    JavaSubsystem& operator=(const JavaSubsystem&) = delete;

    /// Copies the lines Java queued during the frame into the log (never starts the JVM).
    void onRender(Engine& engine) override;

private:
    Engine& engine_;
};

}  // namespace eng
