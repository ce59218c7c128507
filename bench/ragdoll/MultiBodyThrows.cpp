// The runner's ragdoll as one reduced-coordinate body (Bullet's Featherstone btMultiBody) in a
// world at Bullet's defaults, thrown as Throws throws the rigid one.
//
// Throws/multibody_defaults: the 1,000 seeded throws of Throws (same seed, same force, same
// counters). Each throw takes the runner template's bodies and joints as the engine has them at
// the hit (poses, masses, inertia, shapes, friction, joint frames and limits) and rebuilds them
// as one multibody: the hips are the base, each cone-twist joint a spherical joint with a
// btMultiBodySphericalJointLimit, each hinge a revolute joint with a btMultiBodyJointLimitConstraint.
// The hit is the same impulse on the hips, given as a force over the first step. One
// stepSimulation per 1/60 s frame with a 0.02 s fixed step and at most one step, 10 iterations,
// no sweeps. The rigid bodies' drag is applied per link as forces (the multibody has one
// quadratic damping for all links), and the engine's settling (velocities cleared under the
// settle speeds) is applied to the whole body when every link is that slow.
//
// Counters as Throws', and flung (throws in which some part moved faster than kFlungSpeed: energy
// the simulation made) and maxSpeed. Throws/multibody_100hz and _150hz split each tick into 2 and 3
// steps.
//
// ThrowStep/{multibody,multibody_150hz,rigid_defaults,rigid_race}: the cost of one 0.02 s physics
// tick over the first second of a thrown runner: the multibody (one step, or three), and the
// rigid runner through the engine at Bullet's defaults and at the race's settings.
#include <benchmark/benchmark.h>

#include <BulletDynamics/Featherstone/btMultiBody.h>
#include <BulletDynamics/Featherstone/btMultiBodyConstraintSolver.h>
#include <BulletDynamics/Featherstone/btMultiBodyDynamicsWorld.h>
#include <BulletDynamics/Featherstone/btMultiBodyJointLimitConstraint.h>
#include <BulletDynamics/Featherstone/btMultiBodyLinkCollider.h>
#include <BulletDynamics/Featherstone/btMultiBodySphericalJointLimit.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "PlainRagdoll.h"
#include "ThrowWorld.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "ragdoll/RagdollHelper.h"
#include "ragdoll/RagdollHelprSupport.h"
#include "support/BenchGame.h"

namespace {

constexpr btScalar kTick = 0.02f;
// Large against any limit impulse of a thrown 21 kg runner, so that the limits are hard.
constexpr btScalar kLimitImpulse = 1000;
// A part this fast was flung by the simulation, not by the hit (which gives the hips about 7 units/s).
constexpr btScalar kFlungSpeed = 30;

using bench::contentDir;
using bench::framesOf;
using bench::kDt;
using bench::kGroundSize;
using bench::kSinkBound;
using bench::kStretchBound;
using bench::makeWorld;
using bench::Settings;
using bench::strongestForce;

// A runner of the engine, hit: its bodies are dynamic, the hit's impulse is not applied yet.
struct Hit {
    eng::GameObject* runner;
    eng::RigidBody* hips;
    btVector3 impulse;
};

Hit hitRunner(eng::Engine& e, float force, float angle) {
    eng::GameObject& runner = bench::addRunner(e);
    e.frame(kDt);
    auto& helper = runner.requireComponent<game::RagdollHelper>();
    eng::GameObject& hips = helper.anim->bone(eng::HumanBone::Hips).gameObject();
    const eng::Vec3 dir = eng::math::euler({0, angle, 0}) * eng::math::kForward;
    hips.requireComponent<game::RagdollHelprSupport>().MakeItRagdoll(dir, eng::math::kUp, force, false, true);
    // The impulse RagdollHelprSupport gives the hips in its next frame tick.
    const eng::Vec3 j = dir * 2.25f * 20.0f + eng::math::kUp * force * 30.0f;
    return {&runner, &hips.requireComponent<eng::RigidBody>(), eng::toBt(j)};
}

// The lowest world height of a shape at a pose: exact for capsules, boxes and compounds of them.
btScalar lowestPoint(const btCollisionShape& shape, const btTransform& at) {
    if (shape.isCompound()) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        btScalar low = BT_LARGE_FLOAT;
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            low = std::min(low, lowestPoint(*compound.getChildShape(i), at * compound.getChildTransform(i)));
        return low;
    }
    if (shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& cap = static_cast<const btCapsuleShape&>(shape);
        btVector3 axis(0, 0, 0);
        axis[cap.getUpAxis()] = cap.getHalfHeight();
        const btScalar a = (at * axis).y(), b = (at * -axis).y();
        return std::min(a, b) - cap.getRadius();
    }
    if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        const btVector3 half = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        const btMatrix3x3& r = at.getBasis();
        return at.getOrigin().y() -
               (std::abs(r[1][0]) * half.x() + std::abs(r[1][1]) * half.y() + std::abs(r[1][2]) * half.z());
    }
    throw std::runtime_error("the ragdoll has a shape that is neither a capsule nor a box");
}

// The thrown runner as one multibody in its own world at Bullet's defaults.
class MultiBodyRunner {
public:
    MultiBodyRunner(const std::vector<eng::RigidBody*>& bodies, const std::vector<eng::Joint*>& joints,
                    const btVector3& gravity, const btVector3& impulse, int stepsPerTick);
    ~MultiBodyRunner();
    MultiBodyRunner(const MultiBodyRunner&) = delete;
    MultiBodyRunner& operator=(const MultiBodyRunner&) = delete;

    /// One 1/60 s frame: a 0.02 s tick whenever one is due, as the engine's clock runs them.
    void frame() {
        for (clock_ += kDt; clock_ >= static_cast<double>(kTick) * (1 - 1e-6); clock_ -= static_cast<double>(kTick))
            tick();
    }
    /// One 0.02 s tick: Bullet's single fixed step, or that many equal steps.
    void tick() {
        const btScalar h = kTick / static_cast<btScalar>(stepsPerTick_);
        for (int i = 0; i < stepsPerTick_; ++i) world_.stepSimulation(h, 1, h);
    }

    int parts() const { return static_cast<int>(parts_.size()); }
    /// The rigid body's own frame (centre of mass) of a part, from its link's world transform.
    btTransform bodyFrame(int part) const;
    btVector3 velocity(int part) const { return lin_[static_cast<size_t>(part)]; }
    btVector3 angularVelocity(int part) const { return ang_[static_cast<size_t>(part)]; }
    /// The widest gap between a joint's two pivots.
    double maxPivotGap() const;
    /// How far the deepest shape reaches below the ground top (0 when none does).
    double deepestSink() const;
    bool finite() const;
    bool awake() const { return body_->isAwake(); }

private:
    struct Part {
        const btRigidBody* from = nullptr;
        int parent = -1;            // part index of the parent, -1 for the hips
        btMatrix3x3 toBody;         // the rigid body's frame in the link's frame
        btTransform pivotInParent;  // the joint's frame in the parent's body frame
        btTransform pivotInSelf;    // the joint's frame in this body frame
        float linearDrag = 0, angularDrag = 0, settleSpeed = 0, settleAngularSpeed = 0;
        std::unique_ptr<btCompoundShape> wrap;  // the body's shape turned into the link's frame
        std::unique_ptr<btMultiBodyLinkCollider> collider;
    };

    static void beforeTick(btDynamicsWorld* w, btScalar dt);
    static void afterTick(btDynamicsWorld* w, btScalar dt);
    void readVelocities();
    void applyDragAndSettle();
    int link(int part) const { return part - 1; }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btMultiBodyConstraintSolver solver_;
    btMultiBodyDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
    btBoxShape groundShape_{btVector3(kGroundSize / 2, 0.5f, kGroundSize / 2)};
    std::unique_ptr<btRigidBody> ground_;
    std::vector<Part> parts_;
    std::unique_ptr<btMultiBody> body_;
    std::vector<std::unique_ptr<btMultiBodyConstraint>> limits_;
    std::vector<btVector3> lin_, ang_, localLin_, localAng_;
    btVector3 impulse_;
    bool impulsePending_ = true;
    int stepsPerTick_;
    double clock_ = 0;  // game time not yet stepped
};

MultiBodyRunner::MultiBodyRunner(const std::vector<eng::RigidBody*>& bodies, const std::vector<eng::Joint*>& joints,
                                 const btVector3& gravity, const btVector3& impulse, int stepsPerTick)
    : impulse_(impulse), stepsPerTick_(stepsPerTick) {
    world_.setGravity(gravity);
    world_.setWorldUserInfo(this);
    world_.setInternalTickCallback(&MultiBodyRunner::beforeTick, this, true);
    world_.setInternalTickCallback(&MultiBodyRunner::afterTick, this, false);
    btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, &groundShape_);
    groundInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    ground_ = std::make_unique<btRigidBody>(groundInfo);
    world_.addRigidBody(ground_.get());

    // Each joint's child is its own body (A), the parent the connected one (B).
    std::unordered_map<const btRigidBody*, const btTypedConstraint*> jointOf;
    for (const eng::Joint* j : joints) jointOf[&j->constraint()->getRigidBodyA()] = j->constraint();
    const eng::RigidBody* root = nullptr;
    for (const eng::RigidBody* b : bodies)
        if (!jointOf.contains(b->state()->rb.get())) {
            if (root) throw std::runtime_error("the ragdoll has more than one body without a parent joint");
            root = b;
        }
    if (!root) throw std::runtime_error("the ragdoll has no root body");
    // Parents before children, as the multibody's recursions need.
    std::vector<const eng::RigidBody*> order{root};
    std::unordered_map<const btRigidBody*, int> index{{root->state()->rb.get(), 0}};
    for (size_t k = 0; k < order.size(); ++k)
        for (const eng::RigidBody* b : bodies) {
            const btRigidBody* rb = b->state()->rb.get();
            auto j = jointOf.find(rb);
            if (index.contains(rb) || j == jointOf.end() || &j->second->getRigidBodyB() != order[k]->state()->rb.get())
                continue;
            index[rb] = static_cast<int>(order.size());
            order.push_back(b);
        }
    if (order.size() != bodies.size()) throw std::runtime_error("the ragdoll's joints do not form one tree");

    // The link frame of a spherical joint has the cone's axis as z (the limit's twist axis) and its
    // swing axis as x; a body's inertia must be diagonal in its link frame.
    const btMatrix3x3 xToZ(0, 0, 1, 1, 0, 0, 0, 1, 0);
    parts_.resize(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        Part& p = parts_[k];
        p.from = order[k]->state()->rb.get();
        p.linearDrag = order[k]->drag;
        p.angularDrag = order[k]->angularDrag;
        p.settleSpeed = order[k]->settleSpeed;
        p.settleAngularSpeed = order[k]->settleAngularSpeed;
        p.toBody.setIdentity();
        if (k == 0) continue;
        const btTypedConstraint& c = *jointOf.at(p.from);
        p.parent = index.at(&c.getRigidBodyB());
        std::tie(p.pivotInSelf, p.pivotInParent) = framesOf(c);
        if (c.getConstraintType() == CONETWIST_CONSTRAINT_TYPE) p.toBody = p.pivotInSelf.getBasis() * xToZ;
    }

    const auto inertiaOf = [](const Part& p) {
        const btVector3 d = p.from->getLocalInertia();
        const btMatrix3x3 world = p.toBody.transpose() * btMatrix3x3(d.x(), 0, 0, 0, d.y(), 0, 0, 0, d.z()) * p.toBody;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (r != c && std::abs(world[r][c]) > 1e-6f * (d.x() + d.y() + d.z()))
                    throw std::runtime_error("a body's inertia is not diagonal in its link frame");
        return btVector3(world[0][0], world[1][1], world[2][2]);
    };
    const auto massOf = [](const Part& p) { return 1 / p.from->getInvMass(); };
    body_ = std::make_unique<btMultiBody>(static_cast<int>(parts_.size()) - 1, massOf(parts_[0]), inertiaOf(parts_[0]),
                                          false, true);
    // The drag is applied per link (beforeTick); Bullet's own is one quadratic term for all links.
    body_->setLinearDamping(0);
    body_->setAngularDamping(0);
    const auto linkBasis = [this](int k) {
        return parts_[static_cast<size_t>(k)].from->getWorldTransform().getBasis() *
               parts_[static_cast<size_t>(k)].toBody;
    };
    body_->setBaseWorldTransform(btTransform(linkBasis(0), parts_[0].from->getWorldTransform().getOrigin()));
    struct Limit {
        int link;
        bool spherical;
        btScalar a, b, c;
    };
    std::vector<Limit> limits;
    std::vector<btScalar> positions(parts_.size() * 4, 0);
    for (size_t k = 1; k < parts_.size(); ++k) {
        const Part& p = parts_[k];
        const Part& parent = parts_[static_cast<size_t>(p.parent)];
        const btTypedConstraint& c = *jointOf.at(p.from);
        const int i = link(static_cast<int>(k));
        // The joint at rest: the two joint frames coincide.
        const btMatrix3x3 restInParent =
            parent.toBody.transpose() * p.pivotInParent.getBasis() * p.pivotInSelf.getBasis().transpose() * p.toBody;
        btQuaternion parentToThis;
        restInParent.transpose().getRotation(parentToThis);
        const btVector3 pivotFromParent = parent.toBody.transpose() * p.pivotInParent.getOrigin();
        const btVector3 pivotToSelf = -(p.toBody.transpose() * p.pivotInSelf.getOrigin());
        // The joint's turn now, in the link's frame.
        const btMatrix3x3 now = (linkBasis(p.parent) * restInParent).transpose() * linkBasis(static_cast<int>(k));
        btQuaternion q;
        now.getRotation(q);
        if (c.getConstraintType() == CONETWIST_CONSTRAINT_TYPE) {
            const auto& cone = static_cast<const btConeTwistConstraint&>(c);
            body_->setupSpherical(i, massOf(p), inertiaOf(p), link(p.parent), parentToThis, pivotFromParent,
                                  pivotToSelf, true);
            positions[k * 4 + 0] = q.x();
            positions[k * 4 + 1] = q.y();
            positions[k * 4 + 2] = q.z();
            positions[k * 4 + 3] = q.w();
            limits.push_back({i, true, cone.getSwingSpan1(), cone.getSwingSpan2(), cone.getTwistSpan()});
        } else {
            const auto& hinge = static_cast<const btHingeConstraint&>(c);
            const btVector3 axis = p.toBody.transpose() * p.pivotInSelf.getBasis().getColumn(2);
            body_->setupRevolute(i, massOf(p), inertiaOf(p), link(p.parent), parentToThis, axis, pivotFromParent,
                                 pivotToSelf, true);
            positions[k * 4] = 2 * std::atan2(btVector3(q.x(), q.y(), q.z()).dot(axis), q.w());
            // The hinge's angle is measured from the parent's frame about the axis, the joint's turn
            // of the child about it: find how the two relate on a test turn.
            const btTransform parentBody = parent.from->getWorldTransform();
            const auto childAt = [&](btScalar angle) {
                const btMatrix3x3 basis =
                    linkBasis(p.parent) * restInParent * btMatrix3x3(btQuaternion(axis, angle)) * p.toBody.transpose();
                return btTransform(basis, btVector3(0, 0, 0));
            };
            auto& h = const_cast<btHingeConstraint&>(hinge);
            const btScalar sign = h.getHingeAngle(childAt(0.3f), parentBody) - h.getHingeAngle(childAt(0), parentBody);
            const btScalar lo = hinge.getLowerLimit(), hi = hinge.getUpperLimit();
            if (hinge.hasLimit()) limits.push_back({i, false, sign > 0 ? lo : -hi, sign > 0 ? hi : -lo, 0});
        }
    }
    body_->finalizeMultiDof();
    for (size_t k = 1; k < parts_.size(); ++k) {
        const int i = link(static_cast<int>(k));
        if (body_->getLink(i).m_jointType == btMultibodyLink::eSpherical)
            body_->setJointPosMultiDof(i, &positions[k * 4]);
        else body_->setJointPos(i, positions[k * 4]);
    }
    world_.addMultiBody(body_.get());

    for (size_t k = 0; k < parts_.size(); ++k) {
        Part& p = parts_[k];
        const int i = link(static_cast<int>(k));
        p.collider = std::make_unique<btMultiBodyLinkCollider>(body_.get(), i);
        btCollisionShape* shape = const_cast<btCollisionShape*>(p.from->getCollisionShape());
        if (!(p.toBody == btMatrix3x3::getIdentity())) {
            p.wrap = std::make_unique<btCompoundShape>(false, 1);
            p.wrap->addChildShape(btTransform(p.toBody.transpose()), shape);
            shape = p.wrap.get();
        }
        p.collider->setCollisionShape(shape);
        p.collider->setFriction(p.from->getFriction());
        p.collider->setRollingFriction(p.from->getRollingFriction());
        p.collider->setRestitution(p.from->getRestitution());
        world_.addCollisionObject(p.collider.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        if (k == 0) body_->setBaseCollider(p.collider.get());
        else body_->getLink(i).m_collider = p.collider.get();
    }
    // Velocities across the joints: the parts' relative spins in the link frames.
    body_->setBaseVel(parts_[0].from->getLinearVelocity());
    body_->setBaseOmega(parts_[0].from->getAngularVelocity());
    std::vector<btScalar> qdot(3, 0);
    for (size_t k = 1; k < parts_.size(); ++k) {
        const Part& p = parts_[k];
        const int i = link(static_cast<int>(k));
        const btVector3 rel =
            linkBasis(static_cast<int>(k)).transpose() *
            (p.from->getAngularVelocity() - parts_[static_cast<size_t>(p.parent)].from->getAngularVelocity());
        if (body_->getLink(i).m_jointType == btMultibodyLink::eSpherical) {
            qdot = {rel.x(), rel.y(), rel.z()};
            body_->setJointVelMultiDof(i, qdot.data());
        } else {
            body_->setJointVel(i, rel.dot(body_->getLink(i).getAxisTop(0)));
        }
    }
    btAlignedObjectArray<btQuaternion> scratchQ;
    btAlignedObjectArray<btVector3> scratchV;
    body_->forwardKinematics(scratchQ, scratchV);
    body_->updateCollisionObjectWorldTransforms(scratchQ, scratchV);

    for (const Limit& l : limits) {
        std::unique_ptr<btMultiBodyConstraint> c;
        if (l.spherical)
            c = std::make_unique<btMultiBodySphericalJointLimit>(body_.get(), l.link, l.a, l.b, l.c, kLimitImpulse);
        else c = std::make_unique<btMultiBodyJointLimitConstraint>(body_.get(), l.link, l.a, l.b);
        c->setMaxAppliedImpulse(kLimitImpulse);
        world_.addMultiBodyConstraint(c.get());
        limits_.push_back(std::move(c));
    }
    for (auto* v : {&lin_, &ang_, &localLin_, &localAng_}) v->resize(parts_.size());
    readVelocities();
    // The rebuilt body starts where the rigid one is.
    for (size_t k = 0; k < parts_.size(); ++k) {
        const btTransform a = bodyFrame(static_cast<int>(k)), b = parts_[k].from->getWorldTransform();
        if ((a.getOrigin() - b.getOrigin()).length() > 1e-3f ||
            a.getRotation().angleShortestPath(b.getRotation()) > 1e-3f)
            throw std::runtime_error("the multibody does not start in the rigid runner's pose");
    }
}

MultiBodyRunner::~MultiBodyRunner() {
    for (auto& c : limits_) world_.removeMultiBodyConstraint(c.get());
    for (auto& p : parts_) world_.removeCollisionObject(p.collider.get());
    world_.removeMultiBody(body_.get());
    world_.removeRigidBody(ground_.get());
}

void MultiBodyRunner::readVelocities() {
    body_->compTreeLinkVelocities(localAng_.data(), localLin_.data());
    for (size_t k = 0; k < parts_.size(); ++k) {
        const int i = link(static_cast<int>(k));
        lin_[k] = body_->localDirToWorld(i, localLin_[k]);
        ang_[k] = body_->localDirToWorld(i, localAng_[k]);
    }
}

void MultiBodyRunner::applyDragAndSettle() {
    readVelocities();
    bool slow = true;
    for (size_t k = 0; k < parts_.size(); ++k) {
        const Part& p = parts_[k];
        if (!(p.settleSpeed > 0 && p.settleAngularSpeed > 0 && lin_[k].length2() < p.settleSpeed * p.settleSpeed &&
              ang_[k].length2() < p.settleAngularSpeed * p.settleAngularSpeed))
            slow = false;
    }
    if (slow) {
        body_->setBaseVel(btVector3(0, 0, 0));
        body_->setBaseOmega(btVector3(0, 0, 0));
        const btScalar zero[3] = {0, 0, 0};
        for (int i = 0; i < body_->getNumLinks(); ++i) body_->setJointVelMultiDof(i, zero);
        for (size_t k = 0; k < parts_.size(); ++k) lin_[k] = ang_[k] = btVector3(0, 0, 0);
        return;
    }
    // The rigid bodies' exponential drag, as a force on each link (in the world frame).
    for (size_t k = 0; k < parts_.size(); ++k) {
        const Part& p = parts_[k];
        const int i = link(static_cast<int>(k));
        const btScalar m = 1 / p.from->getInvMass();
        const btMatrix3x3 basis = body_->localFrameToWorld(i, btMatrix3x3::getIdentity());
        const btVector3 localSpin = basis.transpose() * ang_[k];
        const btVector3 inertia = i < 0 ? body_->getBaseInertia() : body_->getLinkInertia(i);
        const btVector3 torque = basis * (inertia * localSpin) * -p.angularDrag;
        const btVector3 force = lin_[k] * (-m * p.linearDrag);
        if (i < 0) {
            body_->addBaseForce(force);
            body_->addBaseTorque(torque);
        } else {
            body_->addLinkForce(i, force);
            body_->addLinkTorque(i, torque);
        }
    }
}

void MultiBodyRunner::beforeTick(btDynamicsWorld* w, btScalar dt) {
    auto& self = *static_cast<MultiBodyRunner*>(w->getWorldUserInfo());
    self.applyDragAndSettle();
    if (self.impulsePending_) {
        self.impulsePending_ = false;
        self.body_->addBaseForce(self.impulse_ / dt);
    }
}

void MultiBodyRunner::afterTick(btDynamicsWorld* w, btScalar) {
    static_cast<MultiBodyRunner*>(w->getWorldUserInfo())->readVelocities();
}

btTransform MultiBodyRunner::bodyFrame(int part) const {
    const Part& p = parts_[static_cast<size_t>(part)];
    const btTransform& link = p.collider->getWorldTransform();
    return btTransform(link.getBasis() * p.toBody.transpose(), link.getOrigin());
}

double MultiBodyRunner::maxPivotGap() const {
    double widest = 0;
    for (size_t k = 1; k < parts_.size(); ++k) {
        const Part& p = parts_[k];
        const btVector3 a = bodyFrame(static_cast<int>(k)) * p.pivotInSelf.getOrigin();
        const btVector3 b = bodyFrame(p.parent) * p.pivotInParent.getOrigin();
        widest = std::max(widest, static_cast<double>((a - b).length()));
    }
    return widest;
}

double MultiBodyRunner::deepestSink() const {
    double deepest = 0;
    for (size_t k = 0; k < parts_.size(); ++k)
        deepest = std::max(deepest, -static_cast<double>(lowestPoint(*parts_[k].from->getCollisionShape(),
                                                                     bodyFrame(static_cast<int>(k)))));
    return deepest;
}

bool MultiBodyRunner::finite() const {
    for (size_t k = 0; k < parts_.size(); ++k) {
        const btTransform t = bodyFrame(static_cast<int>(k));
        const btQuaternion r = t.getRotation();
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(t.getOrigin()[i])) return false;
        if (!std::isfinite(r.w())) return false;
    }
    return true;
}

std::unique_ptr<MultiBodyRunner> rebuild(eng::Engine& e, const Hit& hit, int stepsPerTick) {
    return std::make_unique<MultiBodyRunner>(
        hit.runner->getComponentsInChildren<eng::RigidBody>(), hit.runner->getComponentsInChildren<eng::Joint>(),
        eng::toBt(e.subsystem<eng::PhysicsWorld>().gravity()), hit.impulse, stepsPerTick);
}

void MultiBodyThrows(benchmark::State& state, int stepsPerTick) {
    const float force = strongestForce();
    const int throws = static_cast<int>(state.range(0));
    bench::ThrowTally tally;
    long flung = 0;
    double maxSpeed = 0;
    for (auto _ : state) {
        auto e = makeWorld(Settings::race);
        const char* seed = std::getenv("RAGDOLL_BENCH_SEED");
        std::mt19937 rng(seed && *seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 1234u);
        std::uniform_real_distribution<float> angle(0.0f, 360.0f);
        for (int i = 0; i < throws; ++i) {
            const Hit hit = hitRunner(*e, force, angle(rng));
            auto mb = rebuild(*e, hit, stepsPerTick);
            double restAt = -1, t = 0;
            bool bad = false, pulled = false, fast = false;
            while (t < 3.0) {
                mb->frame();
                t += kDt;
                if (!mb->finite()) bad = true;
                bool still = true;
                for (int k = 0; k < mb->parts(); ++k) {
                    const btScalar v = mb->velocity(k).length();
                    if (v > 0.05f || mb->angularVelocity(k).length() > 0.5f) still = false;
                    maxSpeed = std::max(maxSpeed, static_cast<double>(v));
                    if (v > kFlungSpeed) fast = true;
                }
                tally.maxSink = std::max(tally.maxSink, mb->deepestSink());
                const double gap = mb->maxPivotGap();
                tally.maxStretch = std::max(tally.maxStretch, gap);
                if (gap > kStretchBound) pulled = true;
                if (still && t > 0.1) {
                    restAt = t;
                    break;
                }
            }
            tally.nonFinite += bad;
            tally.stretched += pulled;
            flung += fast;
            const double restingSink = mb->deepestSink();
            tally.maxRestingSink = std::max(tally.maxRestingSink, restingSink);
            tally.throughGround += restingSink > kSinkBound;
            if (restAt < 0) {
                if (std::getenv("RAGDOLL_BENCH_VERBOSE") && tally.notAtRest < 8)
                    for (int k = 0; k < mb->parts(); ++k)
                        std::fprintf(stderr, "throw %d part %d y %.3f v %.3f w %.3f%s\n", i, k,
                                     static_cast<double>(mb->bodyFrame(k).getOrigin().y()),
                                     static_cast<double>(mb->velocity(k).length()),
                                     static_cast<double>(mb->angularVelocity(k).length()),
                                     mb->awake() ? "" : " asleep");
                ++tally.notAtRest;
            } else {
                tally.restSum += restAt;
                tally.restMax = std::max(tally.restMax, restAt);
            }
            mb.reset();  // before the runner: it shares the runner's shapes
            e->destroy(*hit.runner);
            e->frame(kDt);
        }
    }
    tally.report(state, throws, force);
    state.counters["flung"] = static_cast<double>(flung);
    state.counters["maxSpeed"] = maxSpeed;
}
BENCHMARK_CAPTURE(MultiBodyThrows, multibody_defaults, 1)
    ->Name("Throws/multibody_defaults")
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
// The same with the tick split into 2 and 3 steps (100 and 150 Hz, the race's rate).
BENCHMARK_CAPTURE(MultiBodyThrows, multibody_100hz, 2)
    ->Name("Throws/multibody_100hz")
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(MultiBodyThrows, multibody_150hz, 3)
    ->Name("Throws/multibody_150hz")
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

constexpr int kSteps = 50;  // the first second after the hit

void reportSteps(benchmark::State& state) {
    state.counters["perStep"] =
        benchmark::Counter(kSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The first second after each of a series of seeded hits, timed tick by tick: `fly` sets up a
// hit runner's flight (untimed) and gives what steps it by one tick.
void timeFlights(benchmark::State& state, Settings settings,
                 const std::function<std::function<void()>(eng::Engine&, const Hit&)>& fly) {
    auto e = makeWorld(settings);
    const float force = strongestForce();
    std::mt19937 rng(1234u);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f);
    for (auto _ : state) {
        state.PauseTiming();
        const Hit hit = hitRunner(*e, force, angle(rng));
        std::function<void()> tick = fly(*e, hit);
        state.ResumeTiming();
        for (int s = 0; s < kSteps; ++s) tick();
        state.PauseTiming();
        tick = nullptr;  // what it holds goes before the runner does
        e->destroy(*hit.runner);
        e->frame(kDt);
        state.ResumeTiming();
    }
    reportSteps(state);
}

void multibodyStep(benchmark::State& state, int stepsPerTick) {
    timeFlights(state, Settings::race, [stepsPerTick](eng::Engine& e, const Hit& hit) {
        std::shared_ptr<MultiBodyRunner> mb = rebuild(e, hit, stepsPerTick);
        return std::function<void()>([mb] { mb->tick(); });
    });
}
BENCHMARK_CAPTURE(multibodyStep, multibody, 1)->Name("ThrowStep/multibody")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(multibodyStep, multibody_150hz, 3)->Name("ThrowStep/multibody_150hz")->Unit(benchmark::kMillisecond);

// The rigid runner through the engine: one 0.02 s frame is one physics step.
void rigidStep(benchmark::State& state, bool bulletDefaults) {
    timeFlights(state, bulletDefaults ? Settings::bulletDefaults : Settings::race,
                [](eng::Engine& e, const Hit&) { return std::function<void()>([&e] { e.frame(kTick); }); });
}
BENCHMARK_CAPTURE(rigidStep, rigid_defaults, true)->Name("ThrowStep/rigid_defaults")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rigidStep, rigid_race, false)->Name("ThrowStep/rigid_race")->Unit(benchmark::kMillisecond);

}  // namespace
