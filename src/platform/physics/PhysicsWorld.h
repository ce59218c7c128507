#pragma once
// The physics world (Bullet underneath), as an engine subsystem. Each fixed step it moves bodies
// whose transforms code wrote, steps the simulation in substeps, writes dynamic poses back into
// the transforms and then delivers contact-began and trigger-entered callbacks to both parties.
// It also answers ray and sphere-overlap queries with layer masks.
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/core/Math.h"
#include "platform/core/Ray.h"
#include "platform/core/Ref.h"
#include "platform/core/Subsystem.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/RaycastHit.h"

namespace eng {

class Engine;
class GameObject;
class Collider;
class RigidBody;
class Joint;

class PhysicsWorld : public Subsystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Engine& engine() const { return engine_; }

    // Settings
    Vec3 gravity() const;
    void setGravity(const Vec3& g);
    /// Whether queries that use the global setting report trigger colliders (default true).
    bool queriesHitTriggers = true;
    /// Internal simulation rate: each fixed step is split into ceil(fixedDt * rate) substeps (at
    /// least one; 0 means one per fixed step).
    void setSubstepRate(double hz);
    double substepRate() const { return substepRate_; }
    /// The substep rate for a step that starts with no dynamic body awake but those that code
    /// placed for this step and the one before (kinematic bodies and bodies driven by code need no
    /// substeps); negative (the default) means substepRate. Any other dynamic body awake gives the
    /// step substepRate's.
    void setRestSubstepRate(double hz);
    double restSubstepRate() const { return restSubstepRate_; }
    /// Substeps taken by the last step (for tests and tools).
    int lastSubsteps() const { return lastSubsteps_; }
    /// Solver iterations per substep (Bullet's default of 10 unless set).
    void setSolverIterations(int n);
    int solverIterations() const;
    /// Whether bodies that ask for continuous collision detection get it (scene-wide switch).
    void setContinuousCollision(bool on);
    bool continuousCollision() const { return continuousCollision_; }
    /// The thinnest solid such a body must not pass through (units). The body is swept only in
    /// substeps where it moves further than its thinnest half-extent plus half of this: slower,
    /// its centre cannot cross such a solid's middle, so contacts push it back the way it came.
    /// 0 (the default) sweeps beyond the half-extent alone, as Bullet advises.
    void setContinuousThickness(float units);
    float continuousThickness() const { return continuousThickness_; }
    /// Whether colliders on layers a and b collide (the 32 x 32 matrix; all true by default).
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool getIgnoreLayerCollision(int a, int b) const;

    // Queries
    /// Nearest hit along a ray of at most maxDistance (unlimited: physics::kInfinity).
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance = physics::kInfinity,
                                      LayerMask mask = LayerMask::defaultQuery(),
                                      QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = physics::kInfinity,
                                      LayerMask mask = LayerMask::defaultQuery(),
                                      QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return raycast(ray.origin, ray.direction, maxDistance, mask, triggers);
    }
    /// Every collider the ray meets, nearest first.
    std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = physics::kInfinity,
                                       LayerMask mask = LayerMask::defaultQuery(),
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<RaycastHit> raycastAll(const Ray& ray, float maxDistance = physics::kInfinity,
                                       LayerMask mask = LayerMask::defaultQuery(),
                                       QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return raycastAll(ray.origin, ray.direction, maxDistance, mask, triggers);
    }
    /// Colliders that touch or lie inside a sphere, except those of `exclude` (an object, with
    /// its body's colliders when it carries one).
    std::vector<Ref<Collider>> overlapSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::all(),
                                             QueryTriggers triggers = QueryTriggers::UseGlobal,
                                             const GameObject* exclude = nullptr);

    /// Whether the two colliders touched during the last physics step.
    bool touching(const Collider& a, const Collider& b) const;

    /// Brings pending additions, removals and shape changes into the simulation (done before each
    /// step and each query; tests and tools may call it to inspect the world).
    void flush();
    /// Number of collision objects in the simulation (for tests and tools).
    int collisionObjectCount() const;

    // Subsystem
    void onPhysicsStep(Engine& engine, double fixedDt) override;
    void onComponentRemoved(Component& c) override;
    void checkSceneSettings(const nlohmann::json& settings, std::vector<SettingProblem>& out) const override;
    void onSceneLoaded(Engine& engine, const nlohmann::json& settings) override;

    /// Engine-internal: the simulation data.
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    friend class RigidBody;
    friend class Collider;
    friend class Joint;

    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    double substepRate_ = 0.0;
    double restSubstepRate_ = -1.0;
    int lastSubsteps_ = 0;
    bool continuousCollision_ = true;
    float continuousThickness_ = 0.0f;
    uint32_t layerMatrix_[32];
};

}  // namespace eng
