/*
 * Connects the menu's events to haptics, scene loading and the settings store.
 */
#include "services/MainMenu.h"

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "services/HapticFeedback.h"

namespace game {

// Starting the menu again is harmless while haptics are on, as the existing vibrator is kept.
void MainMenu::onStart() { HapticFeedback::SetVibrationOn(true); }

void MainMenu::StarGame() { engine().scenes().loadScene("2"); }

void MainMenu::OnNameFieldDeselect(const std::string& s) {
    engine().subsystem<eng::SettingsStore>().setString("PlayerName", s);
}

}  // namespace game
