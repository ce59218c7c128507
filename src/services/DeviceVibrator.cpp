/*
 * Gives each caller its own new vibrator backed by the Java plug-in.
 */
#include "services/DeviceVibrator.h"

#include "services/IAndroidVibrator.h"

namespace game {

std::unique_ptr<IVibrator> makeDeviceVibrator() { return std::make_unique<IAndroidVibrator>(); }

}  // namespace game
