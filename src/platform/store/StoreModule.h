#pragma once
// The settings store joins the program through this header.
#include "platform/store/SettingsStore.h"

namespace eng {

class Engine;

/// Opens the store in the engine's data folder and adds it as a subsystem; game code reaches it
/// with engine().subsystem<eng::SettingsStore>().
SettingsStore& installSettingsStore(Engine& engine);

}  // namespace eng
