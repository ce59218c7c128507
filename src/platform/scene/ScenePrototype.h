#pragma once
// A scene file built once into objects that never run (like a template). Every load of the scene
// copies them, so a reload neither reads nor parses the file again.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/SceneLoader.h"

namespace eng {

class SceneHost;
class GameObject;

class ScenePrototype {
public:
    /// Reads and builds the file; throws SceneLoadError listing every problem, as a load does.
    ScenePrototype(SceneHost& engine, const std::string& contentPath);
    ~ScenePrototype();
    ScenePrototype(const ScenePrototype&) = delete;
    ScenePrototype& operator=(const ScenePrototype&) = delete;

    /// Fresh objects of the scene, in file order, with every field value; references inside the
    /// scene point to the new objects. Not yet part of the running scene.
    BuiltObjects copy() const;

private:
    SceneHost& engine_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<const GameObject*> order_;
    nlohmann::json settings_;
};

}  // namespace eng
