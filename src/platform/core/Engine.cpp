/*
 * Runs the frame phase by phase and carries objects and components through their life. addToScene
 * enters them into shared lists of raw pointers (all components, one list per tick hook, tag
 * lists), the start queue feeds onStart, and the ticks walk the hook lists. Destroying only marks
 * and queues; removeDestroyed later runs the last callbacks, takes the pointers out of every list
 * and then lets the objects go. Hooks run through dispatch, which logs exceptions and counts
 * nesting, and clearScene uses that count to tell whether it may free objects at once. State flags
 * are set before the hook they guard, so a nested call does not run it again.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <unordered_set>

#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/time/Scheduler.h"

namespace eng {

// Members are built in declaration order: config_ comes before random_, which reads the seed from
// it. The scheduler, asset store and scene manager receive an engine that is still being built, so
// their constructors must not use members declared after them.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      random_(config_.seed),
      scheduler_(std::make_unique<Scheduler>(static_cast<SchedulerHost&>(*this))),
      types_(std::make_unique<TypeRegistry>()),
      assets_(std::make_unique<AssetStore>(*this)),
      scenes_(std::make_unique<SceneManager>(*this)) {
    log_.setStderr(config_.logToStderr);
}

Engine::~Engine() {
    // Scene objects go first (their components may still talk to subsystems), then templates.
    for (auto& o : objects_) o->keepAlive_ = false;
    // The scheduler must still exist here, because removal stops the sequences and cancels the
    // calls of each component it takes out.
    clearScene();
    scheduler_.reset();
    scenes_->dropPrototypes();
    assets_.reset();
    subsystemIndex_.clear();
    subsystemTypes_.clear();
    subsystems_.clear();
}

bool Engine::callable(const Component& component, bool activeObject) const {
    return !component.destroyed() && (!activeObject || component.gameObject().activeInHierarchy());
}

void Engine::invokeByName(Component& component, const std::string& method) {
    const TypeInfo* t = component.type();
    const MethodInfo* m = t ? t->method(method) : nullptr;
    // A component of an unregistered class ends here too, since it has no method table to search.
    if (!m) throw std::runtime_error("no method '" + method + "' to call");
    m->invoke(component, {});
}

const TypeInfo* Engine::classOf(const std::type_info& type) const { return types_->find(type); }

void Engine::sendMessage(GameObject& to, std::string_view method, const MessageArg& arg) {
    int receivers = 0;
    const auto* builtin = types_->builtinMessage(method);
    // Copy: a receiver may add components.
    auto list = to.components();
    for (const auto& c : list) {
        const TypeInfo* t = c->type();
        const MethodInfo* m = t ? t->method(method) : nullptr;
        // A registered method of that name takes precedence over the built-in message, so a
        // component gets one call at most.
        if (m) {
            ++receivers;
            dispatch(*c, m->name.c_str(), [&] { m->invoke(*c, arg); });
        } else if (builtin && c->handles(builtin->hook)) {
            ++receivers;
            dispatch(*c, std::string(method).c_str(), [&] { builtin->handler(*c, arg); });
        }
    }
    // Receivers are counted before their call, so one that throws still counts and only its own
    // fault is logged.
    if (receivers == 0) log_.error("message '" + std::string(method) + "' to '" + to.name() + "' has no receiver");
}

void Engine::reportFault(const Component& c, std::string_view callback, std::string_view what) {
    std::string objectName = c.object_ ? c.object_->name() : std::string("?");
    log_.error(c.typeName() + "." + std::string(callback) + " on '" + objectName + "': " + std::string(what));
}

template <class F>
void Engine::tickAll(Component::Hook hook, const char* callback, F&& f) {
    // Only the components whose class has the hook, in creation order. Components added during
    // the loop wait for the next frame; the list never shrinks mid-frame, but the bound is checked
    // against its size all the same.
    const std::vector<Component*>& list = hookList(hook);
    const size_t n = list.size();
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        // Tested at each turn, so a component that an earlier callback of this loop disabled or
        // destroyed is skipped. One enabled after the start phase has not started yet and gets its
        // first tick in the next frame, after onStart.
        if (!c->enableRan_ || !c->started_ || c->destroyed_ || c->object_->destroyed_) continue;
        dispatch(*c, callback, [&] { f(*c); });
    }
}

void Engine::frame(double dt) {
    // Input first: a pause or resume that arrives with this frame's events decides whether the
    // clock moves in this very frame.
    phase_ = FramePhase::Input;
    for (auto& s : subsystems_) s->onInput(*this);

    // While paused the clock gets a step of zero and the phases up to Late are skipped, but input,
    // rendering and the removal of destroyed objects still run.
    clock_.beginFrame(paused_ ? 0.0 : dt);

    if (!paused_) {
        phase_ = FramePhase::Start;
        runStartPhase();

        phase_ = FramePhase::Early;
        tickAll(Component::kEarlyTick, "onEarlyTick", [](Component& c) { c.onEarlyTick(); });

        phase_ = FramePhase::Physics;
        // The clock decides how many fixed steps fit, so a frame may run none or several. In each
        // step all components tick before the subsystems advance.
        while (clock_.nextFixedStep()) {
            clock_.setInFixed(true);
            tickAll(Component::kPhysicsTick, "onPhysicsTick", [](Component& c) { c.onPhysicsTick(); });
            for (auto& s : subsystems_) s->onPhysicsStep(*this, clock_.fixedStep());
            clock_.setInFixed(false);
        }

        phase_ = FramePhase::Frame;
        tickAll(Component::kFrameTick, "onFrameTick", [](Component& c) { c.onFrameTick(); });

        // beforeSequenceStep() compares phase_ with this value, so the order of the FramePhase
        // enumerators matters.
        phase_ = FramePhase::Sequences;
        scheduler_->runDue();

        phase_ = FramePhase::Animation;
        for (auto& s : subsystems_) s->onAnimate(*this);

        phase_ = FramePhase::Late;
        tickAll(Component::kLateTick, "onLateTick", [](Component& c) { c.onLateTick(); });
    }

    phase_ = FramePhase::Render;
    for (auto& s : subsystems_) s->onRender(*this);

    phase_ = FramePhase::EndOfFrame;
    // The frame's own callbacks have returned by now, so objects can be freed, and those marked in
    // this frame are removed before a pending load is applied.
    removeDestroyed();
    scenes_->applyPendingLoad();
    phase_ = FramePhase::Idle;
}

void Engine::runFrames(int n, double dt) {
    // Quit is tested between frames: the frame that requests it still runs to its end.
    for (int i = 0; i < n && !quit_; ++i) frame(dt);
}

void Engine::setPaused(bool paused) {
    if (paused == paused_) return;
    // Set before the hooks run, so a callback that asks paused() sees the new state.
    paused_ = paused;
    // The count is fixed first, so components registered by one of these callbacks are not told of
    // this change. The full list is walked because the pause hook has no list of its own.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (!c->handles(Component::kAppPause) || !c->enableRan_ || c->destroyed()) continue;
        dispatch(*c, "onAppPause", [&] { c->onAppPause(paused); });
    }
}

void Engine::runStartPhase() {
    // An onStart may enable or create further components; they form a new batch and still start in
    // this phase. The swap keeps the batch from growing while it is walked.
    while (!startQueue_.empty()) {
        std::vector<Component*> batch;
        batch.swap(startQueue_);
        // Order holds within a batch only: queued indices 7, 3, 5 start as 3, 5, 7, while a
        // component that 3 enables waits for the next batch even if its index is 1.
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Component* a, const Component* b) { return a->creationIndex_ < b->creationIndex_; });
        for (Component* c : batch) {
            // Cleared even when the component is skipped, so one disabled before its start is
            // queued again when it is next enabled.
            c->startQueued_ = false;
            if (c->started_ || c->destroyed() || !c->enableRan_) continue;
            // Set before the call, so an onStart that throws is not tried again.
            c->started_ = true;
            dispatch(*c, "onStart", [&] { c->onStart(); });
        }
    }
}

std::shared_ptr<GameObject> Engine::makeObject(std::string name) {
    auto o = std::make_shared<GameObject>(*this, std::move(name));
    o->id_ = nextObjectId_++;
    return o;
}

std::shared_ptr<Component> Engine::makeComponent(const TypeInfo& type) { return type.create(); }

// Must run once per component: a second call would list it twice and so tick it twice. Appending
// as the index is given keeps all these lists in creation order.
void Engine::registerComponent(Component& c) {
    c.creationIndex_ = nextComponentIndex_++;
    components_.push_back(&c);
    // kTickHooks and tickLists_ share their index. A class with kFrameTick and kLateTick (2 + 4 =
    // 6) goes into lists 2 and 3.
    for (size_t h = 0; h < kTickHooks.size(); ++h)
        if (c.handles(kTickHooks[h])) tickLists_[h].push_back(&c);
}

std::vector<Component*>& Engine::hookList(Component::Hook hook) {
    for (size_t h = 0; h < kTickHooks.size(); ++h)
        if (kTickHooks[h] == hook) return tickLists_[h];
    // Reached for hooks that are not per-frame ticks, such as kTriggerEnter or kAppPause.
    throw std::logic_error("no component list for this hook");
}

GameObject& Engine::createObject(std::string name, Transform* parent) {
    auto o = makeObject(std::move(name));
    // The parent is set before the object enters the scene, because addToScene derives the active
    // state from it.
    if (parent) o->transform_.setParent(parent, false);
    addToScene({o});
    return *o;
}

void Engine::addToScene(const std::vector<std::shared_ptr<GameObject>>& list) {
    structureChanged();
    // The whole list is registered, and its active state worked out below, before the first
    // callback, so an onCreate can already find the other objects by tag or name.
    for (const auto& o : list) {
        o->inScene_ = true;
        o->template_ = false;
        objects_.push_back(o);
        byTag_[o->tag_].push_back(o.get());
        for (const auto& c : o->components_) registerComponent(*c);
    }
    // Active-in-hierarchy from the parent chain; parents outside the list are already in the scene.
    std::unordered_set<const GameObject*> inList;
    for (const auto& o : list) inList.insert(o.get());
    std::vector<GameObject*> changed;
    for (const auto& o : list) {
        Transform* p = o->transform_.parent();
        if (p && inList.count(&p->gameObject())) continue;  // set when its parent is visited
        o->refreshActive(p ? p->gameObject().activeInHierarchy_ : true, changed);
    }
    // Creation steps of every component on an active object, in list order, then onEnable.
    for (const auto& o : list) {
        // Tested again for each object, since an earlier creation step may have deactivated or
        // destroyed it. Objects that are inactive now get their creation step from onActiveChanged
        // later.
        if (!o->activeInHierarchy_ || o->destroyed_) continue;
        // A copy, because onCreate may add components to this object.
        auto comps = o->components_;
        for (const auto& c : comps) {
            if (c->created_ || !o->activeInHierarchy_) continue;
            c->created_ = true;
            dispatch(*c, "onCreate", [&] { c->onCreate(); });
        }
    }
    // A separate pass, so an onEnable can rely on the creation step of every component on the
    // active objects of the list having been run.
    for (const auto& o : list) {
        auto comps = o->components_;
        for (const auto& c : comps)
            if (c->enabled_ && c->created_ && !c->enableRan_ && o->activeInHierarchy_ && !c->destroyed())
                onComponentEnabled(*c, true);
    }
}

// Three passes in a fixed order: every onDisable, then the missing creation steps, then every
// onEnable. The active state is read again in the last two, as a callback may have switched an
// object off meanwhile.
void Engine::onActiveChanged(std::vector<GameObject*>& activated, std::vector<GameObject*>& deactivated) {
    for (GameObject* o : deactivated) {
        auto comps = o->components_;  // a when-disabled step may add components
        for (const auto& c : comps) {
            // Done for disabled components as well, since their sequences may still be running.
            // Scheduled calls are not cancelled here.
            scheduler_->stopSequences(*c);
            if (c->enableRan_) {
                c->enableRan_ = false;
                dispatch(*c, "onDisable", [&] { c->onDisable(); });
            }
        }
    }
    for (GameObject* o : activated) {
        auto comps = o->components_;
        for (const auto& c : comps) {
            // The creation step runs for disabled components too; their onEnable follows when
            // setEnabled(true) is called.
            if (c->created_ || !o->activeInHierarchy_) continue;
            c->created_ = true;
            dispatch(*c, "onCreate", [&] { c->onCreate(); });
        }
    }
    for (GameObject* o : activated) {
        auto comps = o->components_;
        for (const auto& c : comps)
            if (c->enabled_ && c->created_ && !c->enableRan_ && o->activeInHierarchy_ && !c->destroyed())
                onComponentEnabled(*c, true);
    }
}

void Engine::onComponentEnabled(Component& c, bool on) {
    if (on) {
        // setEnabled calls this after changing only the flag, so the other conditions are checked
        // here. A component that is not created yet, or whose object is inactive, gets its
        // onEnable later from addToScene or onActiveChanged.
        if (!c.enabled_ || !c.created_ || c.enableRan_ || !c.object_->activeInHierarchy_ || c.destroyed()) return;
        c.enableRan_ = true;
        // Switching on, off and on again before the start phase leaves a single entry in the
        // queue.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
        dispatch(c, "onEnable", [&] { c.onEnable(); });
    } else if (c.enableRan_) {
        c.enableRan_ = false;
        dispatch(c, "onDisable", [&] { c.onDisable(); });
    }
}

// Expects the object to hold its new tag already. It goes to the end of that tag's list, behind
// objects that had the tag before.
void Engine::onTagChanged(GameObject& o, const std::string& oldTag) {
    auto& v = byTag_[oldTag];
    v.erase(std::remove(v.begin(), v.end(), &o), v.end());
    byTag_[o.tag_].push_back(&o);
}

std::vector<GameObject*> Engine::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    auto it = byTag_.find(std::string(tag));
    if (it == byTag_.end()) return out;
    // The tag lists also hold inactive objects and those marked but not yet removed, so they are
    // filtered at each lookup.
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && !o->destroyed_) out.push_back(o);
    return out;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
    auto it = byTag_.find(std::string(tag));
    if (it == byTag_.end()) return nullptr;
    for (GameObject* o : it->second)
        if (o->activeInHierarchy_ && !o->destroyed_) return o;
    return nullptr;
}

GameObject* Engine::find(std::string_view name) const {
    // Walks every object of the scene; when names repeat, the earliest in the list that is active
    // wins.
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyed_ && o->name_ == name) return o.get();
    return nullptr;
}

void Engine::keepAlive(GameObject& object) {
    Transform& root = object.transform().root();
    // The flag goes on the root because clearScene looks at roots only; a root that is kept keeps
    // its whole hierarchy.
    root.gameObject().keepAlive_ = true;
}

std::vector<std::shared_ptr<GameObject>> Engine::copyObjects(const std::vector<const GameObject*>& originals) {
    return copyList(originals, false);
}

std::vector<std::shared_ptr<GameObject>> Engine::copyList(const std::vector<const GameObject*>& originals,
                                                          bool renormalise) {
    // Maps originals to their copies, so that field copying can turn references within the list to
    // the copies.
    CopyContext ctx;
    ctx.objects.reserve(originals.size());
    std::vector<std::shared_ptr<GameObject>> made;
    made.reserve(originals.size());
    std::vector<std::pair<const Component*, Component*>> pairs;
    for (const GameObject* src : originals) {
        // The copy gets its own id and fresh lifecycle flags, so addToScene later runs its
        // creation and enabling from the start.
        auto o = makeObject(src->name_);
        o->tag_ = src->tag_;
        o->layer_ = src->layer_;
        o->active_ = src->active_;
        o->keepAlive_ = src->keepAlive_;
        // The two ways can differ in the last bits of a rotation, so they are not interchangeable.
        if (renormalise) {
            o->transform_.setLocalPosition(src->transform_.localPosition());
            o->transform_.setLocalRotation(src->transform_.localRotation());
            o->transform_.setLocalScale(src->transform_.localScale());
        } else {
            o->transform_.copyLocalFrom(src->transform_);
        }
        ctx.objects[const_cast<GameObject*>(src)] = o.get();
        for (const auto& c : src->components_) {
            // Only the component is left out; its object is still copied, and references to the
            // component find no copy in the context.
            if (!c->type_) {
                log_.error("cannot copy component " + c->typeName() + " of '" + src->name_ +
                           "': its class is not registered");
                continue;
            }
            auto n = makeComponent(*c->type_);
            n->object_ = o.get();
            n->type_ = c->type_;
            n->hooks_ = c->hooks_;
            n->enabled_ = c->enabled_;
            ctx.components[c.get()] = n.get();
            pairs.emplace_back(c.get(), n.get());
            o->components_.push_back(std::move(n));
        }
        made.push_back(std::move(o));
    }
    // Parents once every copy exists, in list order, so that children keep the originals' order.
    for (size_t i = 0; i < originals.size(); ++i) {
        const Transform* p = originals[i]->transform_.parent();
        if (!p) continue;
        // A parent outside the list is not found, which leaves the copy a root. With A and its
        // child B listed and A itself under P, the copy of B hangs under the copy of A, which has
        // no parent.
        auto it = ctx.objects.find(const_cast<GameObject*>(&p->gameObject()));
        if (it != ctx.objects.end()) made[i]->transform_.setParent(&it->second->transform_, false);
    }
    // Fields come last, when both maps are complete, so a reference to an object further down the
    // list also finds its copy. Each pair has a registered type, as the others were skipped above.
    for (auto& [src, dst] : pairs)
        for (const auto& f : src->type_->fields()) f.copy(*src, *dst, ctx);
    return made;
}

GameObject& Engine::instantiate(const GameObject& original, const Vec3* position, const Quat* rotation,
                                Transform* parent) {
    std::vector<const GameObject*> hierarchy;
    // A parent is listed before its children, so the first copy made is the root of the new
    // hierarchy.
    std::function<void(const GameObject&)> collect = [&](const GameObject& o) {
        hierarchy.push_back(&o);
        for (const Transform* ch : o.transform_.children()) collect(ch->gameObject());
    };
    collect(original);
    // Copies of templates normalise their rotations once more, as they always have: the races of
    // a seed depend on those bits.
    std::vector<std::shared_ptr<GameObject>> made = copyList(hierarchy, true);
    for (auto& o : made) o->keepAlive_ = false;  // a copy is kept only when asked
    GameObject* root = made.front().get();

    if (!original.transform_.parent()) {
        // A root keeps its local values; a copied child starts where the original stands.
    } else {
        // The copy has left the original's parent, so local values alone would misplace it: a
        // child at x = 1 under an unrotated, unscaled parent at x = 10 would land at 1 instead of
        // 11. The scale stays the copied local one.
        root->transform_.setPositionAndRotation(original.transform_.position(), original.transform_.rotation());
    }
    // The given position and rotation are applied after attaching, so attaching cannot shift them,
    // and all of it comes before addToScene, whose callbacks must see the final pose.
    if (parent) root->transform_.setParent(parent, true);
    if (position) root->transform_.setPosition(*position);
    if (rotation) root->transform_.setRotation(*rotation);
    addToScene(made);
    return *root;
}

// Marks the whole subtree at once, so lookups and ticks skip it from now on; only its top object
// is queued.
void Engine::markDestroyed(GameObject& o) {
    o.destroyed_ = true;
    for (Transform* c : o.transform_.children()) markDestroyed(c->gameObject());
}

void Engine::destroy(GameObject& object, double delay) {
    if (object.destroyed_) return;
    if (delay > 0) {
        // The object is not marked yet and stays in full use until the scheduler calls destroy
        // again without a delay.
        scheduler_->destroyLater(object, delay);
        return;
    }
    if (object.template_ || !object.inScene_) return;  // templates belong to the asset store
    markDestroyed(object);
    destroyQueue_.push_back(&object);
}

void Engine::destroy(Component& component) {
    if (component.destroyed_) return;
    // The mark stops its ticks at once, while onDisable and onDestroy wait for removeDestroyed.
    component.destroyed_ = true;
    componentDestroyQueue_.push_back(&component);
}

void Engine::removeDestroyed() {
    if (destroyQueue_.empty() && componentDestroyQueue_.empty()) return;
    structureChanged();
    // Last callbacks may destroy more, which the next round takes up. The bound stops callbacks
    // that keep doing so from holding the frame forever; what is left stays queued for the next
    // call.
    for (int round = 0; round < 16 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
        // Weak handles: an entry may lie inside a subtree that an earlier entry removed.
        std::vector<std::weak_ptr<GameObject>> queue;
        for (GameObject* o : destroyQueue_) queue.push_back(o->weak_from_this());
        destroyQueue_.clear();
        std::vector<std::weak_ptr<Component>> cqueue;
        for (Component* c : componentDestroyQueue_) cqueue.push_back(c->weak_from_this());
        componentDestroyQueue_.clear();

        std::vector<GameObject*> doomed;
        for (auto& w : queue) {
            auto o = w.lock();
            if (!o || !o->inScene_) continue;
            std::vector<GameObject*> sub;
            std::function<void(GameObject&)> collect = [&](GameObject& x) {
                sub.push_back(&x);
                for (Transform* ch : x.transform_.children()) collect(ch->gameObject());
            };
            collect(*o);
            for (GameObject* x : sub) {
                x->inScene_ = false;  // never collected twice
                doomed.push_back(x);
            }
        }
        std::vector<Component*> doomedComponents;
        for (GameObject* x : doomed)
            for (const auto& c : x->components_) doomedComponents.push_back(c.get());
        // Components of removed objects were gathered above and their objects are already out of
        // the scene, so this test does not add them a second time.
        for (auto& w : cqueue)
            if (auto c = w.lock(); c && c->object_->inScene_) doomedComponents.push_back(c.get());

        // Every onDisable of the round runs before the first onDestroy, and nothing is freed until
        // both passes end, so these callbacks can still reach other components being removed.
        for (Component* c : doomedComponents) {
            if (c->enableRan_) {
                c->enableRan_ = false;
                dispatch(*c, "onDisable", [&] { c->onDisable(); });
            }
        }
        for (Component* c : doomedComponents) {
            // A component whose creation step never ran gets no onDestroy either.
            if (c->created_ && !c->destroyRan_) {
                c->destroyRan_ = true;
                dispatch(*c, "onDestroy", [&] { c->onDestroy(); });
            }
            // Components removed along with their object were not marked one by one; the
            // compaction below relies on this mark.
            c->destroyed_ = true;
            scheduler_->stopSequences(*c);
            scheduler_->cancelAll(*c);
            for (auto& s : subsystems_) s->onComponentRemoved(*c);
        }
        // Each list is compacted once per round, so removing k of n costs O(n + k), not O(n k).
        const auto gone = [](Component* c) { return c->destroyRan_ || c->destroyed_; };
        std::erase_if(components_, gone);
        for (auto& list : tickLists_) std::erase_if(list, gone);
        std::erase_if(startQueue_, [](Component* c) { return c->destroyed_; });
        // A set, so a tag shared by many removed objects has its list compacted once. Pointers to
        // map values stay valid when byTag_ grows.
        std::unordered_set<std::vector<GameObject*>*> tagLists;
        for (GameObject* x : doomed) {
            x->destroyed_ = true;
            tagLists.insert(&byTag_[x->tag_]);
        }
        for (auto* v : tagLists) std::erase_if(*v, [](const GameObject* x) { return !x->inScene_; });
        // Components removed on their own (object stays).
        for (auto& w : cqueue) {
            auto c = w.lock();
            if (!c || !c->object_) continue;
            auto& list = c->object_->components_;
            // The locked handle keeps the component alive until this turn of the loop ends, after
            // it has left the object's list.
            list.erase(std::remove(list.begin(), list.end(), c), list.end());
        }
        // Unlink the removed roots from surviving parents, then free.
        for (GameObject* x : doomed) {
            Transform* p = x->transform_.parent();
            // Only the top of a removed subtree can have a parent that stays; links inside the
            // subtree go away with it. Without this the parent would keep a pointer to a freed
            // child.
            if (p && p->gameObject().inScene_) x->transform_.detachFromParent();
        }
        // Must come last, since dropping these handles may free the objects that the raw pointers
        // above refer to.
        std::erase_if(objects_, [](const std::shared_ptr<GameObject>& o) { return !o->inScene_; });
    }
}

void Engine::clearScene() {
    for (auto& o : objects_)
        if (!o->transform_.parent() && !o->keepAlive_ && !o->destroyed_) {
            markDestroyed(*o);
            destroyQueue_.push_back(o.get());
        }
    if (insideCallback()) return;  // removed at the end of this frame
    removeDestroyed();
    scheduler_->dropDead();
}

}  // namespace eng
