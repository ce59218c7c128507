#pragma once
// What scene loading needs of the engine: its log, assets, registry and subsystems, making and
// copying objects, and putting them into (or clearing) the running scene. The engine implements
// it, so that the scene library never includes the engine itself.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Subsystem.h"

namespace eng {

class AssetStore;
class Engine;
class Log;
class TypeRegistry;

class SceneHost {
public:
    /// The engine, for what scene code hands on: asset loaders and the subsystems' scene steps.
    virtual Engine& sceneEngine() = 0;
    virtual Log& log() = 0;
    virtual AssetStore& assets() = 0;
    virtual TypeRegistry& types() = 0;
    virtual const std::vector<std::unique_ptr<Subsystem>>& subsystems() const = 0;
    /// Folder that content paths are relative to.
    virtual const std::string& contentDir() const = 0;
    /// A new object, not yet in the scene.
    virtual std::shared_ptr<GameObject> makeObject(std::string name) = 0;
    /// Copies of objects, not yet in the scene (see Engine::copyObjects).
    virtual std::vector<std::shared_ptr<GameObject>> copyObjects(const std::vector<const GameObject*>& originals) = 0;
    /// Puts built hierarchies into the scene and runs their creation and when-enabled steps.
    virtual void addToScene(const std::vector<std::shared_ptr<GameObject>>& objects) = 0;
    /// Destroys every scene object that is not kept alive.
    virtual void clearScene() = 0;

protected:
    ~SceneHost() = default;
};

}  // namespace eng
