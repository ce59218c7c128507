#pragma once
// Loads a scene of the build list by name when told: what a button binds to for going to another
// mode (the menu's dismount button, the dismount scene's way back to the menu).
#include <string>

#include "platform/core/Component.h"
#include "platform/reflect/TypeRegistry.h"

namespace game {

class OpenScene : public eng::Component {
public:
    /// The scene's name in the build list.
    std::string scene;

    /// Loads `scene` in place of the running one (at the end of the frame).
    void Open();

    static void reflect(eng::TypeBuilder<OpenScene>& t) {
        t.field("scene", &OpenScene::scene).method("Open", &OpenScene::Open);
    }
};

}  // namespace game
