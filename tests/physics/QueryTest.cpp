/*
 * Checks the physics world's ray and sphere queries against one fixture scene, comparing what they
 * report by object name. Rays start at x = -5 and run along +x through a row of colliders, so the
 * nearest hit shows which ones the layer mask, trigger mode and length let through. Sphere
 * overlaps are probed around the middle of that row and around a child collider further along. The
 * last cases change the scene and step the engine before querying, because a static collider's new
 * place or layer is checked only after a frame.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "physics/PhysicsFixture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace {

using eng::LayerMask;
using eng::QueryTriggers;
using test::PhysicsTest;

const eng::Vec3 kOrigin{-5, 0.5f, 0};
const eng::Vec3 kRight{1, 0, 0};

// A miss becomes "-", so hits and misses can be compared as plain strings in one table.
std::string nameOf(const std::optional<eng::RaycastHit>& h) { return h ? h->gameObject().name() : "-"; }

TEST_F(PhysicsTest, NearestRayHitHonoursLayersTriggersAndLength) {
    load("physics_queries.json");
    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        float maxDistance;
        const char* expected;
    };
    // Near's face is at x = -0.5, 4.5 from the origin: a ray of 4.4 stops short and one of 4.6
    // reaches it. Sensor is a trigger in front of Near, so it drops out under Ignore. Ignored lies
    // before Near too, but the default mask leaves out its layer.
    const Case cases[] = {
        {LayerMask::defaultQuery(), QueryTriggers::UseGlobal, eng::physics::kInfinity, "Sensor"},
        {LayerMask::defaultQuery(), QueryTriggers::Ignore, eng::physics::kInfinity, "Near"},
        {LayerMask::all(), QueryTriggers::Ignore, eng::physics::kInfinity, "Ignored"},
        {LayerMask::only(5), QueryTriggers::UseGlobal, eng::physics::kInfinity, "Far"},
        {LayerMask::defaultQuery(), QueryTriggers::Ignore, 4.4f, "-"},
        {LayerMask::defaultQuery(), QueryTriggers::Ignore, 4.6f, "Near"},
        {LayerMask::none(), QueryTriggers::Collide, eng::physics::kInfinity, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(nameOf(world->raycast(kOrigin, kRight, c.maxDistance, c.mask, c.triggers)), c.expected);
    }
    const auto hit = world->raycast(kOrigin, kRight, 100, LayerMask::defaultQuery(), QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.x, -0.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
    // Near has no body, so the hit's body reference is empty.
    EXPECT_FALSE(hit->rigidbody);

    // The world's flag decides only for queries left on UseGlobal, the default here; an explicit
    // Collide still finds Sensor.
    world->queriesHitTriggers = false;
    EXPECT_EQ(nameOf(world->raycast(kOrigin, kRight)), "Near");
    EXPECT_EQ(nameOf(world->raycast(kOrigin, kRight, eng::physics::kInfinity, LayerMask::defaultQuery(),
                                    QueryTriggers::Collide)),
              "Sensor");
}

TEST_F(PhysicsTest, AllHitsComeNearestFirstAndNameTheChildColliderAndItsBody) {
    load("physics_queries.json");
    std::vector<std::string> names;
    std::vector<float> distances;
    const auto hits = world->raycastAll(kOrigin, kRight);
    for (const auto& h : hits) {
        names.push_back(h.gameObject().name());
        distances.push_back(h.distance);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Sensor", "Near", "Far", "CarPart"}));
    EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end()));
    // Stops the test before hits[3] is read from a shorter list.
    ASSERT_EQ(hits.size(), 4u);
    // The hit names the child CarPart as its object but Car as its body, since a child collider
    // belongs to the body above it.
    EXPECT_EQ(hits[3].rigidbody.tryGet(), object("Car").getComponent<eng::RigidBody>());
    EXPECT_NEAR(hits[3].distance, 11.0f, 1e-3f);  // the child's face at x = 6.5 - 0.5
}

// A ray that starts inside a collider does not report that collider.
TEST_F(PhysicsTest, RaysStartingInsideAColliderPassThroughIt) {
    load("physics_queries.json");
    EXPECT_EQ(nameOf(world->raycast({0, 0.5f, 0}, kRight)), "Far");
    EXPECT_EQ(world->raycastAll({0, 0.5f, 0}, kRight).size(), 2u);  // Far, CarPart
}

TEST_F(PhysicsTest, RaysNeverReportDestroyedObjects) {
    load("physics_queries.json");
    // The ray must skip Near at once, with no frame in between, and still skip it after the frame
    // below.
    engine->destroy(object("Near"));
    EXPECT_EQ(nameOf(world->raycast(kOrigin, kRight, eng::physics::kInfinity, LayerMask::defaultQuery(),
                                    QueryTriggers::Ignore)),
              "Far");
    for (const auto& h : world->raycastAll(kOrigin, kRight)) EXPECT_NE(h.gameObject().name(), "Near");
    engine->frame(0.02);
    EXPECT_EQ(nameOf(world->raycast(kOrigin, kRight, eng::physics::kInfinity, LayerMask::defaultQuery(),
                                    QueryTriggers::Ignore)),
              "Far");
}

TEST_F(PhysicsTest, SphereOverlapCountsCollidersByLayerAndTrigger) {
    load("physics_queries.json");
    struct Case {
        float radius;
        LayerMask mask;
        QueryTriggers triggers;
        size_t expected;
    };
    // The spheres share a centre inside Near and grow to take in its neighbours. Radius 0.4 does
    // not reach Near's face at x = -0.5, yet Near counts: unlike a ray, an overlap reports a
    // collider that the sphere lies inside.
    const Case cases[] = {
        {0.4f, LayerMask::all(), QueryTriggers::UseGlobal, 1},  // Near only
        {1.2f, LayerMask::all(), QueryTriggers::UseGlobal, 2},  // + Sensor
        {1.2f, LayerMask::all(), QueryTriggers::Ignore, 1},
        {3.5f, LayerMask::all(), QueryTriggers::UseGlobal, 4},           // + Ignored, Far
        {3.5f, LayerMask::defaultQuery(), QueryTriggers::UseGlobal, 3},  // not the ignore-rays layer
        {3.5f, LayerMask::only(5), QueryTriggers::UseGlobal, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        EXPECT_EQ(world->overlapSphere({0, 0.5f, 0}, c.radius, c.mask, c.triggers).size(), c.expected);
    }
    const auto car = world->overlapSphere({6.5f, 0.5f, 0}, 0.2f);
    ASSERT_EQ(car.size(), 1u);
    EXPECT_EQ(car[0]->gameObject().name(), "CarPart");
}

TEST_F(PhysicsTest, SphereOverlapLeavesOutTheObjectItIsToldTo) {
    load("physics_queries.json");
    struct Case {
        const char* exclude;
        eng::Vec3 center;
        float radius;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Near", {0, 0.5f, 0}, 1.2f, {"Sensor"}},
        {"Sensor", {0, 0.5f, 0}, 1.2f, {"Near"}},
        {"Far", {0, 0.5f, 0}, 1.2f, {"Sensor", "Near"}},  // not in reach anyway
        {"Car", {6.5f, 0.5f, 0}, 0.2f, {}},               // the body's colliders go with it
        {"CarPart", {6.5f, 0.5f, 0}, 0.2f, {}},
        {"Near", {6.5f, 0.5f, 0}, 0.2f, {"CarPart"}},
    };
    // Both lists are sorted before comparing, so the test does not depend on the order in which
    // the overlap returns colliders.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exclude);
        std::vector<std::string> found;
        for (const auto& r :
             world->overlapSphere(c.center, c.radius, LayerMask::all(), QueryTriggers::UseGlobal, &object(c.exclude)))
            found.push_back(r->gameObject().name());
        std::sort(found.begin(), found.end());
        auto expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
    }
}

TEST_F(PhysicsTest, StaticCollidersFollowTheirTransformAndLayerAtTheNextStep) {
    load("physics_queries.json");
    eng::GameObject& near = object("Near");
    eng::GameObject& holder = engine->createObject("Holder");
    near.transform().setParent(&holder.transform());
    engine->frame(0.02);
    struct Case {
        const char* what;
        std::function<void()> change;
        eng::Vec3 probe;
        LayerMask mask;
    };
    // The cases build on each other and must run in this order. Near goes to z = -4, then moving
    // its parent from z = 0 to 5 carries it to -4 + 5 = 1, where the last case changes only its
    // layer.
    const Case cases[] = {
        {"moved",
         [&] {
             near.transform().setPosition({0, 0.5f, -4});
         },
         {0, 0.5f, -4},
         LayerMask::all()},
        {"its parent moved",
         [&] {
             holder.transform().setPosition({0, 0, 5});
         },
         {0, 0.5f, 1},
         LayerMask::all()},
        {"re-layered", [&] { near.setLayer(7); }, {0, 0.5f, 1}, LayerMask::only(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // The step brings the change into the physics world; the query below is expected to see it
        // only after this.
        engine->frame(0.02);
        bool found = false;
        // Compares addresses, so another collider within the probe cannot pass for Near.
        for (const auto& r : world->overlapSphere(c.probe, 0.1f, c.mask)) found |= &r->gameObject() == &near;
        EXPECT_TRUE(found);
    }
}

}  // namespace
