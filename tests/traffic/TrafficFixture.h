/*
 * A test calls load(), fetches objects by name, sets up the car with startCar() and then steps
 * with tick(). Types are registered in SetUp() because they must be known before a scene that uses
 * them is loaded.
 */
#pragma once
// An engine with physics and the traffic classes, and the lane fixture.
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/TypeRegistry.h"
#include "platform/scene/SceneManager.h"
#include "support/TestSupport.h"
#include "traffic/TrafficTypes.h"
#include "traffic/Waypoints.h"

namespace test {

class TrafficTest : public ::testing::Test {
protected:
    // Tests call this again for each case of a table. The old engine is destroyed then, and
    // references to its objects with it.
    void SetUp() override {
        engine = makeEngine();
        eng::registerPhysicsTypes(engine->types());
        game::registerTrafficTypes(engine->types());
        eng::installPhysics(*engine);
    }
    // A failed ASSERT leaves only this function; the test goes on, and object() then throws for
    // the absent name.
    void load(const std::string& file = "traffic_lanes.json") { ASSERT_TRUE(engine->scenes().loadNow(file)) << file; }
    eng::GameObject& object(const std::string& name) {
        eng::GameObject* o = engine->find(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    /// The fixture's car, configured as the spawner does and then enabled.
    game::Waypoints& startCar(const std::string& lane0 = "LaneA", const std::string& lane1 = "LaneB",
                              int laneNumber = 0, bool leftSide = false, bool lookAhead = false) {
        auto& w = *object("Car").getComponent<game::Waypoints>();
        w._target = &object(lane0).transform();
        w._target1 = &object(lane1).transform();
        w.LaneNumber = laneNumber;
        w.IsLeftSide = leftSide;
        w.isLaneChanged = lookAhead;
        // Enabling comes last: the car's waypoint lists are expected to be filled from both lanes
        // by the time this method returns.
        w.setEnabled(true);
        return w;
    }
    /// A static box tagged as given, centred at p.
    eng::GameObject& box(const std::string& name, const std::string& tag, const eng::Vec3& p) {
        auto& o = engine->createObject(name);
        // The tag matters to the look-ahead: "Car" makes a car flip lanes, while another tag only
        // hides what is behind.
        o.setTag(tag);
        o.transform().setPosition(p);
        o.addComponent<eng::BoxCollider>();
        return o;
    }
    void tick() { engine->frame(0.02); }

    std::unique_ptr<eng::Engine> engine;
};

}  // namespace test
