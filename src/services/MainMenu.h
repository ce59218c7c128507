#pragma once
// The menu screen's controller: switches haptics on, stores the typed player name and starts the
// race scene.
#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class MainMenu : public eng::Component {
public:
    /// Switches haptics on for the rest of the run.
    void onStart() override;
    /// Loads the race scene (named "2") in place of the menu; bound to the start button.
    void StarGame();
    /// Stores the name under "PlayerName"; bound to the name field, called when it loses focus.
    void OnNameFieldDeselect(const std::string& s);

    static void reflect(eng::TypeBuilder<MainMenu>& t) {
        t.method("StarGame", &MainMenu::StarGame).method("OnNameFieldDeselect", &MainMenu::OnNameFieldDeselect);
    }
};

}  // namespace game
