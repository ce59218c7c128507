/*
 * Keeps a scene object's tag, layer, active state and component list, and passes changes on to the
 * engine or the transform's listeners. Tag and active changes reach the engine only while the
 * object is in the scene. The effective active flag is derived from the object's own flag and its
 * parent's, so a switch is pushed down the whole subtree before the engine hears of it. Both ways
 * of adding a component end in attach().
 */
#include "platform/core/GameObject.h"

#include <stdexcept>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/TypeInfo.h"

namespace eng {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children are owned by the engine's list, not by their parent; just unlink.
    for (Transform* c : transform_.children_) c->parent_ = nullptr;
    transform_.detachFromParent();
}

void GameObject::setTag(std::string t) {
    if (t == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(t);
    // Runs after tag_ holds the new value, so the engine gets the old one separately.
    if (inScene_) engine_->onTagChanged(*this, old);
}

void GameObject::setLayer(int l) {
    if (l < 0 || l > 31) throw std::out_of_range("layer " + std::to_string(l) + " outside 0..31");
    if (l == layer_) return;
    layer_ = l;
    transform_.notifyListeners();
}

// Passes its own result down as the children's parentActive: under an inactive object, a child
// whose active_ is true still gets false. Only objects whose flag flips are appended, parents
// before children.
void GameObject::refreshActive(bool parentActive, std::vector<GameObject*>& changed) {
    bool now = inScene_ && !destroyed_ && active_ && parentActive;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        changed.push_back(this);
    }
    for (Transform* c : transform_.children()) c->gameObject().refreshActive(now, changed);
}

void GameObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    if (!inScene_) return;
    std::vector<GameObject*> changed;
    Transform* p = transform_.parent();
    // A root has no parent to hold it back, so it counts as having an active one.
    refreshActive(p ? p->gameObject().activeInHierarchy() : true, changed);
    std::vector<GameObject*> activated, deactivated;
    for (GameObject* o : changed) (o->activeInHierarchy_ ? activated : deactivated).push_back(o);
    engine_->onActiveChanged(activated, deactivated);
}

void GameObject::attach(std::shared_ptr<Component> c, const TypeInfo* type) {
    c->object_ = this;
    Component& raw = *c;
    c->type_ = type ? type : engine_->classOf(typeid(raw));
    c->hooks_ = c->type_ ? c->type_->hooks() : Component::kAllHooks;
    // Taken before the move empties c; it stays valid because the shared_ptr in components_ owns
    // the same object.
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_->structureChanged();
    if (inScene_) {
        engine_->registerComponent(ref);
        if (activeInHierarchy_) {
            std::vector<GameObject*> none;
            // Runs the creation step and onEnable of just this component.
            ref.created_ = true;
            engine_->dispatch(ref, "onCreate", [&] { ref.onCreate(); });
            // onCreate may have disabled or destroyed the component or deactivated the object, so
            // all three are tested again.
            if (ref.enabled_ && activeInHierarchy_ && !ref.destroyed()) engine_->onComponentEnabled(ref, true);
        }
    }
}

Component& GameObject::addComponent(const TypeInfo& type) {
    auto c = type.create();
    Component& ref = *c;
    attach(std::move(c), &type);
    return ref;
}

void GameObject::sendMessage(std::string_view method, const MessageArg& arg) {
    engine_->sendMessage(*this, method, arg);
}

bool refIsDead(const GameObject& o) { return o.destroyed(); }
bool refIsDead(const Transform& t) { return t.gameObject().destroyed(); }
std::weak_ptr<GameObject> refWeak(GameObject* o) { return o->weak_from_this(); }
std::weak_ptr<Transform> refWeak(Transform* t) {
    auto owner = t->gameObject().shared_from_this();
    // Shares the owner's reference count while pointing at the transform, so the weak reference
    // expires together with the GameObject.
    return std::shared_ptr<Transform>(owner, t);
}

}  // namespace eng
