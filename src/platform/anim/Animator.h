#pragma once
// The humanoid animator: plays a controller's states on the bones of a humanoid map, switching
// states on bool parameters with a cross-fade, and moves its object by the root motion of the
// playing state. The Animation subsystem evaluates every enabled animator once per frame, before
// late ticks. A disabled animator writes nothing, so physics may own the bones meanwhile. Every
// other transform below a mapped bone is held at its rest pose while the animator runs.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/anim/HumanBone.h"
#include "platform/core/Asset.h"
#include "platform/core/Component.h"
#include "platform/reflect/TypeRegistry.h"

namespace eng {

class Animator : public Component {
public:
    /// The state machine to play (content path of a controller file).
    Asset<AnimatorController> controller;
    /// Humanoid bone map of the skeleton under this object.
    HumanBoneMap bones;
    /// Whether the playing state's root motion moves this object.
    bool applyRootMotion = true;
    /// Playback rate of every state.
    float speed = 1;

    static void reflect(TypeBuilder<Animator>& t) {
        t.field("controller", &Animator::controller)
            .field("bones", &Animator::bones)
            .field("applyRootMotion", &Animator::applyRootMotion)
            .field("speed", &Animator::speed);
    }

    /// Value of a bool parameter; false (with a warning) for a name the controller lacks.
    bool GetBool(std::string_view name) const;
    /// Sets a bool parameter; a name the controller lacks is logged and ignored.
    void SetBool(std::string_view name, bool value);

    /// The transform mapped to a humanoid bone, or nullptr when unmapped or gone.
    Transform* getBoneTransform(HumanBone bone) const;
    /// The transform mapped to a humanoid bone; throws NullReference when unmapped or gone.
    Transform& bone(HumanBone bone) const;

    /// Name of the playing state (empty without a controller).
    std::string_view currentStateName() const;
    /// True while a cross-fade into the playing state runs.
    bool inTransition() const { return fading_; }

    /// Advances by dt game seconds and writes the pose (called by the Animation subsystem).
    void update(float dt);

    void onCreate() override;

private:
    struct RestPose {
        Ref<Transform> transform;
        /// The humanoid bone, or Count for another transform of the hierarchy (held at rest).
        HumanBone bone;
        Vec3 position;
        Quat rotation;
        /// For a transform held at rest: the rotation as setLocalPose stores it (normalised).
        Quat restRotation;
    };
    void initialise();
    void writePose(float weight);

    bool initialised_ = false;
    std::vector<std::pair<std::string, bool>> params_;
    std::vector<RestPose> rest_;
    int current_ = -1;
    float time_ = 0;
    int previous_ = -1;
    float previousTime_ = 0;
    bool fading_ = false;
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
};

}  // namespace eng
