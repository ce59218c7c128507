#pragma once
// The vibrator of the device the program is built for: the phone's Java plug-in (through the
// bridge to Java) on Android and the desktop, the page's vibration call in a browser.
#include <memory>

#include "services/IVibrator.h"

namespace game {

std::unique_ptr<IVibrator> makeDeviceVibrator();

}  // namespace game
