// Every program carries its own copy of the transcendental functions (cmake/PortableMath.cmake), so
// that a race is the same on every processor and C library. It only works if that copy answers
// every caller: our code, and Bullet's calls from inside its own library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/ConstraintSolver/btConeTwistConstraint.h>
#include <BulletDynamics/ConstraintSolver/btHingeConstraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace {

void* programBase() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&programBase), &info);
    return info.dli_fbase;
}

using FloatFn = float (*)(float);
using Float2Fn = float (*)(float, float);

// The C library's own definition, past the program's.
template <class Fn>
Fn libraryOwn(const char* name) {
    static void* libm = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    return libm ? reinterpret_cast<Fn>(dlsym(libm, name)) : nullptr;
}

// Arguments in [0.01, 1) where two functions' results differ in a bit.
template <class A, class B>
std::vector<float> partingArguments(A a, B b) {
    std::vector<float> out;
    for (uint32_t bits = std::bit_cast<uint32_t>(0.01f); bits < std::bit_cast<uint32_t>(1.0f) && out.size() < 50;
         bits += 97) {
        const float x = std::bit_cast<float>(bits);
        if (std::bit_cast<uint32_t>(a(x)) != std::bit_cast<uint32_t>(b(x))) out.push_back(x);
    }
    return out;
}

// The cone limit's computation, which Bullet keeps for its own use.
struct OpenCone : btConeTwistConstraint {
    using btConeTwistConstraint::btConeTwistConstraint;
    using btConeTwistConstraint::computeConeLimitInfo;
};

struct StaticBody {
    btSphereShape shape{0.5f};
    btRigidBody body{0, nullptr, &shape};
};

}  // namespace

TEST(PortableMath, TheDynamicLinkerFindsTheProgramsCopyOfEveryFunction) {
    // What a shared library's call (Bullet's, Mesa's, the JVM's) binds to: the first definition
    // in the global scope. The C library's own versioned names come after the program's.
    for (const char* name : {"acosf", "asinf", "atan2f", "atanf", "tanf",  "sinf",  "cosf", "sincosf", "expf",   "logf",
                             "powf",  "acos",  "asin",   "atan2", "atan",  "tan",   "sin",  "cos",     "sincos", "exp",
                             "log",   "pow",   "exp2",   "log2",  "log10", "hypot", "cbrt", "tanh"}) {
        SCOPED_TRACE(name);
        void* found = dlsym(RTLD_DEFAULT, name);
        ASSERT_NE(found, nullptr);
        Dl_info info{};
        ASSERT_NE(dladdr(found, &info), 0);
        EXPECT_EQ(info.dli_fbase, programBase()) << "resolved in " << info.dli_fname;
    }
}

TEST(PortableMath, BulletsOwnCallsAnswerWithTheProgramsCopy) {
    const auto libraryAtan2 = libraryOwn<Float2Fn>("atan2f");
    const auto libraryAcos = libraryOwn<FloatFn>("acosf");
    ASSERT_TRUE(libraryAtan2 && libraryAcos);
    StaticBody a, b;
    // The hinge angle is atan2f of two dot products, computed inside Bullet: with identity frames
    // and a basis whose second column is (y, x, 0) the dot products are exactly y and x.
    btHingeConstraint hinge(a.body, b.body, btTransform::getIdentity(), btTransform::getIdentity());
    const auto viaHinge = [&](float y) {
        btTransform transB = btTransform::getIdentity();
        transB.getBasis().setValue(1, y, 0, 0, 0.98f, 0, 0, 0, 1);
        return hinge.getHingeAngle(btTransform::getIdentity(), transB);
    };
    const auto ours = [](float y) { return std::atan2(y, 0.98f); };
    const std::vector<float> atan2Args = partingArguments(ours, [&](float y) { return libraryAtan2(y, 0.98f); });
    for (float y : atan2Args)
        EXPECT_EQ(std::bit_cast<uint32_t>(viaHinge(y)), std::bit_cast<uint32_t>(ours(y))) << "atan2f(" << y << ")";

    // The cone's swing angle is 2 acosf(w) of the cone's quaternion, also inside Bullet.
    OpenCone cone(a.body, btTransform::getIdentity());
    const auto viaCone = [&](float w) {
        btScalar swing = 0, limit = 0;
        btVector3 axis;
        cone.computeConeLimitInfo(btQuaternion(0, 0, 1, w), swing, axis, limit);
        return swing;
    };
    const std::vector<float> acosArgs = partingArguments([](float w) { return std::acos(w); }, libraryAcos);
    for (float w : acosArgs)
        EXPECT_EQ(std::bit_cast<uint32_t>(viaCone(w)), std::bit_cast<uint32_t>(2 * std::acos(w))) << "acosf(" << w;
    // The two copies must differ somewhere for this to have looked at anything.
    EXPECT_GT(atan2Args.size() + acosArgs.size(), 0u) << "the C library's and the program's results are the same";
}
