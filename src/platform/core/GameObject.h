#pragma once
// A scene object: name, tag, layer, active flag, one transform and an ordered list of components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/MessageArg.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace eng {

class Engine;
class Component;
class TypeInfo;

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return *engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t);
    bool compareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    /// Layers are 0..31.
    void setLayer(int l);

    bool activeSelf() const { return active_; }
    /// Active and every ancestor active, and part of the running scene (templates never are).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating runs creation steps (first time) and onEnable of enabled components at once;
    /// deactivating runs onDisable and ends the timed sequences of the subtree.
    void setActive(bool on);

    /// True once marked for destruction (Refs to it are dead from then on).
    bool destroyed() const { return destroyed_; }
    /// A template (a copy source loaded from a file), never part of the scene.
    bool isTemplate() const { return template_; }
    bool keepAlive() const { return keepAlive_; }
    uint64_t instanceId() const { return id_; }

    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// The component of type T on this object; throws NullReference when there is none.
    template <class T>
    T& requireComponent() const {
        if (T* t = getComponent<T>()) return *t;
        throw NullReference("no such component on '" + name_ + "'");
    }
    /// First T on this object or its descendants, depth first (active objects only unless asked).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        visit(includeInactive, [&](const GameObject& o) {
            if (!found) found = o.getComponent<T>();
            return !found;
        });
        return found;
    }
    /// Every T on this object and its descendants in hierarchy order (active objects only unless asked).
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        visit(includeInactive, [&](const GameObject& o) {
            for (const auto& c : o.components_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            return true;
        });
        return out;
    }
    /// First T on this object or its ancestors.
    template <class T>
    T* getComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().getComponent<T>()) return c;
        return nullptr;
    }

    /// Adds a component at run time: creation and onEnable run at once when the object is active.
    template <class T>
    T& addComponent() {
        auto c = std::make_shared<T>();
        T& ref = *c;
        attach(std::move(c), nullptr);
        return ref;
    }
    /// Adds a component made by the type registry (by registered name).
    Component& addComponent(const TypeInfo& type);

    /// Calls the registered method `method` on every component of this object; logs an error when
    /// no component has it.
    void sendMessage(std::string_view method, const MessageArg& arg = {});

    /// Depth-first walk of this object and its descendants; f returns false to stop descending.
    template <class F>
    void visit(bool includeInactive, F&& f) const {
        if (!includeInactive && !activeInHierarchy_ && !template_) return;
        if (!includeInactive && template_ && !active_) return;
        if (!f(*this)) return;
        for (Transform* c : transform_.children()) c->gameObject().visit(includeInactive, f);
    }

private:
    friend class Engine;
    friend class SceneLoader;
    friend class AssetStore;
    void attach(std::shared_ptr<Component> c, const TypeInfo* type);
    void refreshActive(bool parentActive, std::vector<GameObject*>& changed);

    Engine* engine_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    bool activeInHierarchy_ = false;
    bool inScene_ = false;
    bool template_ = false;
    bool destroyed_ = false;
    bool keepAlive_ = false;
    uint64_t id_ = 0;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace eng
