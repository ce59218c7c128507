#pragma once
// Work an SDK layer finishes on a later frame, never inside the call that asked for it.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Log;

class SdkQueue {
public:
    /// Runs f at the next frame's start.
    void later(std::function<void()> f) { pending_.push_back({frame_, std::move(f)}); }
    /// Frame start: counts the frame and runs what earlier frames queued. A fault in one item
    /// is logged (naming `owner`) and the rest still run.
    void runDue(Log& log, const std::string& owner);
    /// Frames started so far.
    long frame() const { return frame_; }

private:
    struct Item {
        long frame;
        std::function<void()> f;
    };
    std::vector<Item> pending_;
    long frame_ = 0;
};

}  // namespace eng
