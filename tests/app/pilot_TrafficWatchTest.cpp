// What the autopilot sees of a car's footprint as its parts change between looks: colliders
// switched off, parts deactivated, added or destroyed. The footprint is read back from the time at
// which a runner walking straight at the standing car first touches it.
#include <gtest/gtest.h>

#include <functional>

#include "app/TrafficWatch.h"
#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "support/GameEngine.h"

namespace {

struct Car {
    eng::GameObject* root;
    eng::GameObject* trailer;
};

// A car at z = 10 of a 4-long body and a 4-long trailer behind it (z 8 to 16: 6 ahead of its origin).
Car makeCar(eng::Engine& e) {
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

// A runner at the origin walking +z at 1 unit/s meets the car when it reaches the car's near edge.
double touchTime(const app::TrafficWatch& w) { return w.firstConflict({0, 0, 0}, {0, 0, 1}, 100, {0, 0}); }

TEST(TrafficWatch, TheFootprintFollowsTheCarsPartsFromLookToLook) {
    const struct {
        const char* change;
        std::function<void(eng::Engine&, const Car&)> apply;
        double touch;  // 10 less the footprint's half-length along z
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
        ASSERT_NEAR(touchTime(watch), 4, 1e-4);
        r.apply(*engine, car);
        engine->frame(0.02);
        watch.observe(*engine, 0.4);
        EXPECT_NEAR(touchTime(watch), r.touch, 1e-4);
        EXPECT_EQ(watch.size(), 1u);
    }
}

}  // namespace
