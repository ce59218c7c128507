#include "physics/PhysicsFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"

namespace {

using test::PhysicsTest;
using test::Recorder;

int count(const std::vector<std::string>& v, const std::string& name) {
    return static_cast<int>(std::count(v.begin(), v.end(), name));
}

// The kinematic pusher sweeps into the resting crate: both sides hear of it, with the other
// party, the pre-solver relative velocity and a point on the touching faces.
TEST_F(PhysicsTest, KinematicBodyPushesDynamicOneAndBothHearOfIt) {
    load("physics_events.json");
    auto& pusher = object("Pusher");
    test::advance(*engine, 0.5);  // let the crate settle
    auto& crateRec = get<Recorder>("Crate");
    auto& pusherRec = get<Recorder>("Pusher");
    crateRec.contacts.clear();
    for (int i = 0; i < 60; ++i) {
        pusher.transform().translate({0.05f, 0, 0});  // 2.5 units/s
        engine->frame(0.02);
    }
    EXPECT_GT(object("Crate").transform().position().x, 0.5f);
    ASSERT_GE(count(crateRec.contactNames(), "Pusher"), 1);
    ASSERT_GE(count(pusherRec.contactNames(), "Crate"), 1);
    const eng::Contact* c = nullptr;
    for (const auto& x : crateRec.contacts)
        if (!c && x.gameObject->name() == "Pusher") c = &x;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->rigidbody.tryGet(), pusher.getComponent<eng::RigidBody>());
    EXPECT_EQ(c->collider.tryGet(), pusher.getComponent<eng::BoxCollider>());
    EXPECT_NEAR(c->relativeVelocity.x, 2.5f, 0.3f);  // the pusher's speed, the crate at rest
    ASSERT_FALSE(c->contacts.empty());
    EXPECT_NEAR(c->contacts[0].point.x, -0.5f, 0.1f);
    EXPECT_NEAR(c->contacts[0].normal.x, 1.0f, 0.05f);  // from the pusher towards the crate
    // A kinematic body never pairs with the static ground.
    EXPECT_EQ(count(get<Recorder>("Ground").contactNames(), "Pusher"), 0);
}

TEST_F(PhysicsTest, ContactBeganFiresOncePerPairUntilSeparation) {
    load("physics_drop.json");
    auto& crate = object("Crate");
    auto& rec = crate.addComponent<Recorder>();
    test::advance(*engine, 2.0);
    EXPECT_EQ(rec.contactNames(), std::vector<std::string>{"Ground"});
    // Lift it clear, let it fall again: a new contact.
    crate.transform().setPosition({0, 2, 0});
    test::advance(*engine, 2.0);
    EXPECT_EQ(rec.contactNames(), (std::vector<std::string>{"Ground", "Ground"}));
    // The falling crate hit the ground at about sqrt(2 g h) = 5.4 units/s (before the solver).
    EXPECT_NEAR(rec.contacts[1].relativeVelocity.y, 5.4f, 0.5f);
}

TEST_F(PhysicsTest, TriggerEntryReachesBothPartiesOnceAndNeverPushes) {
    load("physics_events.json");
    test::advance(*engine, 1.5);
    EXPECT_EQ(get<Recorder>("Zone").triggers, std::vector<std::string>{"Ball"});
    EXPECT_EQ(get<Recorder>("Ball").triggers, std::vector<std::string>{"Zone"});
    EXPECT_TRUE(get<Recorder>("Zone").contacts.empty());
    EXPECT_LT(object("Ball").transform().position().y, 0.3f);  // fell through onto the ground
    EXPECT_EQ(count(get<Recorder>("Ball").contactNames(), "Ground"), 1);
}

TEST_F(PhysicsTest, TriggerMessageByNameReachesTheHook) {
    load("physics_events.json");
    auto& zone = object("Zone");
    zone.sendMessage("OnTriggerEnter", static_cast<eng::Component*>(object("Crate").getComponent<eng::BoxCollider>()));
    EXPECT_EQ(get<Recorder>("Zone").triggers, std::vector<std::string>{"Crate"});
}

// Receivers may destroy or disable either party; the other party's callbacks and later steps
// never touch a removed collider.
TEST_F(PhysicsTest, DestroyingOrDisablingDuringACallbackIsSafe) {
    struct Case {
        const char* name;
        std::function<void(eng::Engine&, Recorder&, const eng::Contact&)> act;
        bool groundHears;
    };
    const Case cases[] = {
        {"destroy other", [](eng::Engine& e, Recorder&, const eng::Contact& c) { e.destroy(*c.gameObject); }, false},
        {"destroy self", [](eng::Engine& e, Recorder& r, const eng::Contact&) { e.destroy(r.gameObject()); }, false},
        {"disable own collider",
         [](eng::Engine&, Recorder& r, const eng::Contact&) { r.getComponent<eng::BoxCollider>()->setEnabled(false); },
         true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        load("physics_drop.json");
        auto& crate = object("Crate");
        auto& rec = crate.addComponent<Recorder>();
        auto& groundRec = object("Ground").addComponent<Recorder>();
        auto keep = rec.shared_from_this();  // the recorder outlives its destroyed object here
        auto keepGround = groundRec.shared_from_this();
        rec.onContact = [&, act = k.act](Recorder& r, const eng::Contact& c) { act(*engine, r, c); };
        eng::LogCapture log(engine->log());
        test::advance(*engine, 2.0);
        EXPECT_EQ(rec.contacts.size(), 1u);
        // Which party hears first is the simulation's order; a destroyed party hears nothing more.
        if (k.groundHears) EXPECT_EQ(groundRec.contacts.size(), 1u);
        else EXPECT_LE(groundRec.contacts.size(), 1u);
        EXPECT_TRUE(log.texts(eng::LogLevel::Error).empty());
    }
}

}  // namespace
