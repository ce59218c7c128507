/*
 * Splits queued callbacks by frame number and runs the due ones in queuing order.
 */
#include "platform/sdk/SdkQueue.h"

#include <exception>

#include "platform/core/Log.h"

namespace eng {

void SdkQueue::runDue(Log& log, const std::string& owner) {
    ++frame_;
    std::vector<Item> due;
    std::vector<Item> later;
    for (Item& i : pending_) (i.frame < frame_ ? due : later).push_back(std::move(i));
    // Set before the callbacks run, so work they queue on frame 4 waits for frame 5.
    pending_ = std::move(later);
    for (Item& i : due) {
        try {
            i.f();
        } catch (const std::exception& e) {
            log.error(owner + ": a callback failed: " + e.what());
        } catch (...) {
            log.error(owner + ": a callback failed");
        }
    }
}

}  // namespace eng
