/*
 * Forwards the duration unchanged to Emscripten and discards its result code.
 */
#include "platform/web/WebVibration.h"

#include <emscripten/html5.h>

namespace eng {

void WebVibration::vibrate(int milliseconds) { emscripten_vibrate(milliseconds); }

}  // namespace eng
