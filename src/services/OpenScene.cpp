/*
 * Passes the configured scene name to the engine's scene manager.
 */
#include "services/OpenScene.h"

#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"

namespace game {

void OpenScene::Open() { engine().scenes().loadScene(scene); }

}  // namespace game
