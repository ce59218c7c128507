// What the autopilot sees of a car: its footprint as its parts change between looks (colliders
// switched off, parts deactivated, added or destroyed), its velocity when it moves in physics
// steps that do not fall on the looks, and only the cars that the picture and its warnings show.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/TrafficWatch.h"
#include "camera/CameraPicture.h"
#include "camera/TrafficWarning.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "support/GameEngine.h"

namespace {

struct Car {
    eng::GameObject* root;
    eng::GameObject* trailer;
};

// A car at z = 10 of a 4-long body and a 4-long trailer behind it (z 8 to 16: 6 ahead of its origin),
// and a camera far back with a wide view, whose picture holds it from x = -29 to 29.
Car makeCar(eng::Engine& e) {
    eng::GameObject& camera = e.createObject("Camera");
    camera.setTag("MainCamera");
    camera.transform().setPosition({0, 0, -20});
    camera.addComponent<eng::Camera>().fieldOfView = 120;
    eng::GameObject& root = e.createObject("Car");
    root.setTag("Car");
    root.transform().setPosition({0, 0, 10});
    eng::GameObject& body = e.createObject("Body", &root.transform());
    body.addComponent<eng::BoxCollider>().size = {2, 1, 4};
    eng::GameObject& trailer = e.createObject("Trailer", &root.transform());
    trailer.transform().setLocalPosition({0, 0, 4});
    trailer.addComponent<eng::BoxCollider>().size = {2, 1, 4};
    return {&root, &trailer};
}

// Where the car's footprint begins along z, seen from the origin: 10 less its half-length.
double nearEdge(const app::TrafficWatch& w) {
    EXPECT_EQ(w.measured().size(), 1u);
    return w.measured().empty() ? 0 : 10 - w.measured().front().extents.z;
}

TEST(TrafficWatch, TheFootprintFollowsTheCarsPartsFromLookToLook) {
    const struct {
        const char* change;
        std::function<void(eng::Engine&, const Car&)> apply;
        double touch;  // where the footprint begins: 10 less its half-length along z
    } rows[] = {
        {"nothing", [](eng::Engine&, const Car&) {}, 4},
        {"trailer's collider off",
         [](eng::Engine&, const Car& c) { c.trailer->getComponent<eng::BoxCollider>()->setEnabled(false); }, 8},
        {"trailer deactivated", [](eng::Engine&, const Car& c) { c.trailer->setActive(false); }, 8},
        {"trailer destroyed", [](eng::Engine& e, const Car& c) { e.destroy(*c.trailer); }, 8},
        {"collider added to the trailer",
         [](eng::Engine&, const Car& c) {
             auto& hitch = c.trailer->addComponent<eng::BoxCollider>();
             hitch.size = {1, 1, 1};
             hitch.center = {0, 0, 2.5f};  // reaches 7 beyond the car's origin
         },
         3},
        {"part added under the body",
         [](eng::Engine& e, const Car& c) {
             eng::GameObject& bumper = e.createObject("Bumper", &c.root->transform().child(0));  // the body
             bumper.transform().setLocalPosition({0, 0, 7});
             bumper.addComponent<eng::BoxCollider>().size = {1, 1, 2};  // reaches 8 beyond
         },
         2},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.change);
        auto engine = test::makeGameEngine(test::fixturesDir());
        const Car car = makeCar(*engine);
        app::TrafficWatch watch;
        engine->frame(0.02);
        watch.observe(*engine, 0);
        watch.observe(*engine, 0.2);  // measured standing
        ASSERT_NEAR(nearEdge(watch), 4, 1e-4);
        r.apply(*engine, car);
        engine->frame(0.02);
        watch.observe(*engine, 0.4);
        EXPECT_NEAR(nearEdge(watch), r.touch, 1e-4);
        EXPECT_EQ(watch.size(), 1u);
    }
}

TEST(TrafficWatch, ReadsASteadySpeedFromPhysicsStepsAndFollowsALaneChange) {
    // The car moves every 0.02 s and is looked at every 1/60 s, as in a race: two looks in three
    // see it move, so a velocity from few looks swings between too slow and too fast.
    auto engine = test::makeGameEngine(test::fixturesDir());
    const Car car = makeCar(*engine);
    app::TrafficWatch watch;
    constexpr double kStep = 0.02, kLook = 1.0 / 60.0;
    eng::Vec3 at{-20, 0, 10}, velocity{7, 0, 0};
    double stepped = 0;
    float slowest = 1e9f, fastest = 0;
    for (int look = 0; look < 180; ++look) {
        const double now = look * kLook;
        if (look == 120) velocity = {7, 0, 0.5f};  // a lane change: it drifts across as well
        while (stepped + kStep <= now + 1e-9) {
            stepped += kStep;
            at += velocity * static_cast<float>(kStep);
        }
        car.root->transform().setPosition(at);
        watch.observe(*engine, now);
        if (look < 60 || watch.measured().empty()) continue;  // a second in: about 50 steps measured
        const eng::Vec3 seen = watch.measured().front().velocity;
        if (look < 120) {
            slowest = std::min(slowest, seen.x);
            fastest = std::max(fastest, seen.x);
        } else if (look >= 120 + 18) {  // 0.3 s into the change
            EXPECT_NEAR(seen.z, 0.5f, 0.1f) << "look " << look;
            EXPECT_NEAR(seen.x, 7.0f, 0.5f) << "look " << look;
        }
    }
    EXPECT_LE(slowest, fastest) << "measured at all";
    EXPECT_GT(slowest, 7.0f * 0.98f);
    EXPECT_LT(fastest, 7.0f * 1.02f);
}

TEST(TrafficWatch, SeesTheCarsInThePictureAndOfTheOthersOnlyWhatTheMarkersShow) {
    // The race's camera over the course; one car comes in from the left along z = 0 at 6 units/s
    // and drives across, another drives off to the left out of sight.
    auto engine = test::makeGameEngine(test::fixturesDir());
    ASSERT_TRUE(engine->scenes().loadNow("present_traffic_warning.json"));
    eng::GameObject* coming = nullptr;
    for (const auto& o : engine->objects()) {
        if (o->name() == "FromLeft") coming = o.get();
        if (o->name() == "FromLeft" || o->name() == "Away") o->setActive(true);
    }
    ASSERT_TRUE(coming);
    const auto& warning = engine->find("TrafficWarning")->requireComponent<game::TrafficWarning>();
    const eng::Ref<eng::GameObject> car = coming;
    app::TrafficWatch watch;
    int unseen = 0, warned = 0, inSight = 0, gone = 0;
    for (int frame = 0; frame < 600 && car.alive(); ++frame) {
        const double now = engine->time().time();
        watch.observe(*engine, now);
        const auto& seen = watch.measured();
        const game::CameraPicture picture(*eng::Camera::main(*engine));
        const eng::Vec3 at = car->transform().position();
        if (picture.shows(car->requireComponent<eng::Collider>().bounds())) {
            // Seen where it is, driving in: at the usual speed until it is measured, then at its own.
            ++inSight;
            ASSERT_EQ(seen.size(), 1u) << frame;
            EXPECT_EQ(seen[0].position, at);
            EXPECT_GT(seen[0].velocity.x, 5.0f);
        } else if (!warning.shown().empty()) {
            // Only what the marker says: it comes in at the left edge of its lane when the marker
            // says, driving in at a car's usual speed; not where the car is, nor how fast.
            ++warned;
            ASSERT_EQ(seen.size(), 1u) << frame;
            const auto& shown = warning.shown()[0];
            EXPECT_EQ(seen[0].position.z, shown.laneZ);
            EXPECT_EQ(seen[0].velocity, eng::Vec3(app::TrafficWatch::kUsualSpeed, 0, 0));
            const float frontThen =
                seen[0].position.x + seen[0].velocity.x * shown.entersIn + app::TrafficWatch::kLargestCar.x;
            EXPECT_NEAR(frontThen, shown.edgeX, 1e-3f);
        } else if (at.x < 0) {
            ++unseen;
            EXPECT_TRUE(seen.empty()) << "a car off the picture and not warned of is not there, at frame " << frame;
        } else {
            ++gone;  // it has driven out of the picture on the right
            EXPECT_TRUE(seen.empty()) << frame;
        }
        engine->frame(test::kDt);
    }
    EXPECT_GT(unseen, 0);
    EXPECT_GT(warned, 100);
    EXPECT_GT(inSight, 30);
    EXPECT_GT(gone, 30);
}

}  // namespace
