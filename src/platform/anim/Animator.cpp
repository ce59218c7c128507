#include "platform/anim/Animator.h"

#include <cstring>

#include "platform/anim/Animation.h"
#include "platform/core/Engine.h"

namespace eng {

namespace {

// Bit for bit, as the pose setLocalPose would store.
bool samePose(const Transform& t, const Vec3& position, const Quat& rotation) {
    return std::memcmp(&t.localPosition(), &position, sizeof(Vec3)) == 0 &&
           std::memcmp(&t.localRotation(), &rotation, sizeof(Quat)) == 0;
}

}  // namespace

void Animator::onCreate() {
    initialise();
    if (auto* system = engine().findSubsystem<Animation>()) system->add(*this);
}

void Animator::initialise() {
    if (initialised_) return;
    initialised_ = true;
    // The rest pose is the skeleton as built: clips are offsets from it, and it is what unkeyed
    // bones return to after physics has moved them. Every transform below a mapped bone takes
    // part, mapped or not (meshes and effects on the bones), so that anything that wrote world
    // poses into the skeleton meanwhile (physics, a blend back from a ragdoll) leaves no residue.
    // Other children of the animator's object are left to whoever moves them.
    auto known = [&](const Transform* t) {
        for (const auto& r : rest_)
            if (r.transform.raw() == t) return true;
        return false;
    };
    for (int i = 0; i < kHumanBoneCount; ++i) {
        auto b = static_cast<HumanBone>(i);
        Transform* t = bones[b].tryGet();
        if (t && !known(t)) rest_.push_back({t, b, t->localPosition(), t->localRotation(), {}});
    }
    const size_t mapped = rest_.size();
    for (size_t i = 0; i < mapped; ++i) {
        rest_[i].transform->gameObject().visit(true, [&](const GameObject& o) {
            Transform& t = const_cast<Transform&>(o.transform());
            if (!known(&t))
                rest_.push_back(
                    {&t, HumanBone::Count, t.localPosition(), t.localRotation(), glm::normalize(t.localRotation())});
            return true;
        });
    }
    if (const AnimatorController* c = controller.tryGet()) {
        params_ = c->parameters();
        current_ = c->defaultState();
    }
}

bool Animator::GetBool(std::string_view name) const {
    for (const auto& [n, v] : params_)
        if (n == name) return v;
    engine().log().warning("Animator on '" + gameObject().name() + "': no parameter '" + std::string(name) + "'");
    return false;
}

void Animator::SetBool(std::string_view name, bool value) {
    for (auto& [n, v] : params_)
        if (n == name) {
            v = value;
            return;
        }
    engine().log().warning("Animator on '" + gameObject().name() + "': no parameter '" + std::string(name) + "'");
}

Transform* Animator::getBoneTransform(HumanBone b) const {
    if (b == HumanBone::Count) return nullptr;
    return bones[b].tryGet();
}

Transform& Animator::bone(HumanBone b) const {
    if (Transform* t = getBoneTransform(b)) return *t;
    throw NullReference("Animator on '" + gameObject().name() + "' has no bone " + std::string(humanBoneName(b)));
}

std::string_view Animator::currentStateName() const {
    const AnimatorController* c = controller.tryGet();
    if (!c || current_ < 0) return {};
    return c->states()[static_cast<size_t>(current_)].name;
}

void Animator::update(float dt) {
    initialise();
    const AnimatorController* c = controller.tryGet();
    if (!c || current_ < 0) return;

    for (const auto& tr : c->transitions()) {
        if ((tr.from != -1 && tr.from != current_) || tr.to == current_) continue;
        if (params_[static_cast<size_t>(tr.parameter)].second != tr.value) continue;
        previous_ = current_;
        previousTime_ = time_;
        current_ = tr.to;
        time_ = 0;
        fading_ = tr.duration > 0;
        fadeElapsed_ = 0;
        fadeDuration_ = tr.duration;
        break;
    }

    const auto& states = c->states();
    const AnimatorState& cur = states[static_cast<size_t>(current_)];
    time_ += dt * speed * cur.speed;
    float weight = 1;
    Vec3 motion = cur.rootMotion;
    if (fading_) {
        const AnimatorState& prev = states[static_cast<size_t>(previous_)];
        previousTime_ += dt * speed * prev.speed;
        fadeElapsed_ += dt;
        weight = math::clamp01(fadeElapsed_ / fadeDuration_);
        motion = math::lerp(prev.rootMotion, cur.rootMotion, weight);
        if (weight >= 1) fading_ = false;
    }
    writePose(fading_ ? weight : 1.0f);
    if (applyRootMotion && motion != Vec3(0.0f)) transform().translate(motion * (dt * speed));
}

void Animator::writePose(float weight) {
    const auto& states = controller->states();
    const AnimationClip* cur = states[static_cast<size_t>(current_)].clip.tryGet();
    const AnimationClip* prev = fading_ ? states[static_cast<size_t>(previous_)].clip.tryGet() : nullptr;
    for (const auto& r : rest_) {
        Transform* t = r.transform.tryGet();
        if (!t) continue;
        if (r.bone == HumanBone::Count) {
            // Held at rest. The bones above it were just written, which marked it changed; writing
            // the very pose it already has would only mark it again.
            if (!samePose(*t, r.position, r.restRotation)) t->setLocalPose(r.position, r.rotation);
            continue;
        }
        Quat rot = math::kIdentity;
        Vec3 pos{0.0f};
        if (cur) {
            rot = cur->rotation(r.bone, time_).value_or(math::kIdentity);
            pos = cur->position(r.bone, time_).value_or(Vec3(0.0f));
        }
        if (fading_) {
            Quat prot = prev ? prev->rotation(r.bone, previousTime_).value_or(math::kIdentity) : math::kIdentity;
            Vec3 ppos = prev ? prev->position(r.bone, previousTime_).value_or(Vec3(0.0f)) : Vec3(0.0f);
            rot = math::slerp(prot, rot, weight);
            pos = math::lerp(ppos, pos, weight);
        }
        t->setLocalPose(r.position + pos, r.rotation * rot);
    }
}

}  // namespace eng
