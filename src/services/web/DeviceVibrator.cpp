/*
 * Defines the phone build's factory function again, so a program links only one.
 */
#include "services/DeviceVibrator.h"

#include "services/web/WebVibrator.h"

namespace game {

std::unique_ptr<IVibrator> makeDeviceVibrator() { return std::make_unique<WebVibrator>(); }

}  // namespace game
