/*
 * Pins down how objects and components end, how they are found and called, and that a fault in one
 * callback leaves the rest running. Scenes are built in code or loaded from JSON, frames are run
 * by hand, and the outcome is read from the probe journal, the engine's log and direct queries.
 * Destruction has two steps: destroy() makes references and lookups treat the object as gone at
 * once, and the end of the next frame runs its last callbacks and removes it. A plain C++
 * reference to a destroyed probe must therefore not be used after that frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/CoreProbe.h"
#include "platform/scene/SceneManager.h"

using coretest::Probe;
using coretest::probe;
using coretest::take;
using Lines = std::vector<std::string>;

namespace {

Probe& make(eng::Engine& e, const char* label, eng::Transform* parent = nullptr) {
    auto& p = e.createObject(label, parent).addComponent<Probe>();
    p.label = label;
    p.ticks = true;
    return p;
}

}  // namespace

TEST(Objects, DestructionHappensAtTheEndOfTheFrame) {
    auto e = coretest::probeEngine();
    auto& parent = make(*e, "parent");
    auto& child = make(*e, "child", &parent.transform());
    auto& other = make(*e, "other");
    e->frame(0.02);
    take();
    eng::Ref<Probe> childRef = &child;
    // Marks the whole subtree: the child's reference dies too, although only the parent is named.
    e->destroy(parent.gameObject());
    EXPECT_FALSE(childRef.alive());  // dead for game code at once
    EXPECT_THROW(childRef->Ping(), eng::NullReference);
    EXPECT_EQ(e->objects().size(), 3u);  // still there until the frame ends
    e->frame(0.02);
    // Neither marked object ticks in its last frame. Both disables come before the first destroy,
    // with the parent ahead of the child in each round.
    EXPECT_EQ(take(), (Lines{"other:early", "other:physics", "other:frame", "other:late", "parent:disable",
                             "child:disable", "parent:destroy", "child:destroy"}));
    EXPECT_EQ(e->objects().size(), 1u);
    EXPECT_EQ(other.gameObject().transform().childCount(), 0);

    // A component alone: its object stays.
    e->destroy(other);
    e->frame(0.02);
    EXPECT_EQ(take(), (Lines{"other:disable", "other:destroy"}));
    EXPECT_EQ(e->objects().size(), 1u);
    // Asked through the engine, because the component behind the variable other has just been
    // removed.
    EXPECT_TRUE(e->objects()[0]->components().empty());
}

TEST(Objects, FindByTagSkipsInactiveAndDestroyedObjects) {
    auto e = coretest::probeEngine();
    ASSERT_TRUE(e->scenes().loadNow("core_tags.json"));
    auto names = [&](const char* tag) {
        std::vector<std::string> out;
        for (auto* o : e->findGameObjectsWithTag(tag)) out.push_back(o->name());
        return out;
    };
    EXPECT_EQ(names("Car"), (Lines{"A", "E"}));
    EXPECT_EQ(e->findWithTag("Car")->name(), "A");
    EXPECT_EQ(e->findWithTag("Nobody"), nullptr);
    e->find("F")->setTag("Car");
    e->find("A")->setActive(false);
    EXPECT_EQ(names("Car"), (Lines{"E", "F"}));
    // No frame runs after this, so E has to drop out of the tag lookup while it is still in the
    // scene.
    e->destroy(*e->find("E"));
    EXPECT_EQ(names("Car"), (Lines{"F"}));
    EXPECT_TRUE(names("Player").empty());
}

TEST(Objects, MessagesCallTheMethodByNameOrLogThatNobodyAnswers) {
    auto e = coretest::probeEngine();
    auto& p = make(*e, "p");
    e->createObject("Empty");
    eng::LogCapture log(e->log());
    p.gameObject().sendMessage("Ping");
    p.gameObject().sendMessage("Add", 5);
    // One from Ping and five from Add.
    EXPECT_EQ(p.pings, 6);
    EXPECT_TRUE(log.lines().empty());
    e->find("Empty")->sendMessage("Ping");
    p.gameObject().sendMessage("Nothing");
    EXPECT_EQ(log.texts(eng::LogLevel::Error),
              (Lines{"message 'Ping' to 'Empty' has no receiver", "message 'Nothing' to 'p' has no receiver"}));
    log.clear();
    // Add exists but takes an int, so this is logged as a fault of Probe.Add and not as a missing
    // receiver; the count stays at 6.
    p.gameObject().sendMessage("Add", std::string("five"));
    EXPECT_EQ(log.count("Probe.Add on 'p'"), 1);
    EXPECT_EQ(p.pings, 6);
}

TEST(Objects, AFaultEndsOneCallbackOnlyAndIsLoggedOnce) {
    // The first name is what Probe journals and compares with throwIn, the second is what the
    // engine writes in its log.
    const struct {
        const char* journalName;
        const char* callback;
    } rows[] = {{"create", "onCreate"},   {"enable", "onEnable"}, {"start", "onStart"}, {"physics", "onPhysicsTick"},
                {"frame", "onFrameTick"}, {"late", "onLateTick"}, {"Ping", "Ping"},     {"disable", "onDisable"},
                {"destroy", "onDestroy"}};
    const std::string dir = test::makeTempDir("faults");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.callback);
        // The row's name is spliced between two raw strings. The stream is a temporary, so the
        // file is closed at the end of this statement, before the scene is loaded from it.
        std::ofstream(dir + "/faults.json") << R"({"objects": [
            {"id": "f1", "name": "F1", "components": [{"type": "Probe", "label": "f1", "ticks": true, "throwIn": ")"
                                            << r.journalName << R"("}]},
            {"id": "f2", "name": "F2", "components": [{"type": "Probe", "label": "f2", "ticks": true}]}]})";
        // The scene lies in the temporary folder, so probeEngine() does not fit; its registration
        // and journal clearing are repeated here for each row.
        auto e = test::makeEngine(dir);
        e->types().add<Probe>("Probe");
        coretest::journal().clear();
        eng::LogCapture log(e->log());
        ASSERT_TRUE(e->scenes().loadNow("faults.json"));
        probe(*e, "f1").invoke("Ping", 0);
        probe(*e, "f2").invoke("Ping", 0);
        e->frame(0.02);
        // Both objects are marked before the second frame, so they do not tick again: the faulty
        // tick is journaled once, and the second frame only adds disable and destroy.
        e->destroy(*e->find("F1"));
        e->destroy(*e->find("F2"));
        e->frame(0.02);
        auto lines = take();
        // Gives lines.size() for a line that is absent.
        auto at = [&](const std::string& s) { return std::find(lines.begin(), lines.end(), s) - lines.begin(); };
        // The effect before the fault stays (the journal line), and the neighbour still runs.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("f1:") + r.journalName), 1);
        EXPECT_LT(at(std::string("f1:") + r.journalName), at(std::string("f2:") + r.journalName));
        // The comparison above would also hold if f2's line were missing, since its position would
        // then be the list's size; this rules that out.
        EXPECT_NE(at(std::string("f2:") + r.journalName), static_cast<long>(lines.size()));
        ASSERT_EQ(log.texts(eng::LogLevel::Error).size(), 1u);
        // The log names the object, F1, and not the probe's label f1. For the start row the text
        // is "Probe.onStart on 'F1': boom in start".
        EXPECT_EQ(log.texts(eng::LogLevel::Error)[0],
                  std::string("Probe.") + r.callback + " on 'F1': boom in " + r.journalName);
    }
    std::filesystem::remove_all(dir);
}

TEST(Objects, UsingADeadReferenceIsAContainedFault) {
    auto e = coretest::probeEngine();
    auto& a = make(*e, "a");
    auto& b = make(*e, "b");
    // The reference stays set when b dies, so onStart gets past its raw() check and the fault
    // comes from the call through the reference.
    a.enableOnStart = &b;
    e->destroy(b.gameObject());
    eng::LogCapture log(e->log());
    e->frame(0.02);  // a's start uses the reference to b, which died before it
    EXPECT_EQ(log.count("Probe.onStart on 'a': reference to a destroyed object"), 1);
    e->frame(0.02);
    // A start that failed is not tried again, so the second frame adds no line.
    EXPECT_EQ(log.lines().size(), 1u);
    // The object holds a single component, so index 3 is out of range.
    EXPECT_THROW(eng::at(a.gameObject().components(), 3), std::out_of_range);
}

namespace {

// Loads another scene at once from inside its frame tick, as a test or a tool may.
class LoadsAtOnce : public eng::Component {
public:
    void onFrameTick() override { engine().scenes().loadNow("core_next.json"); }
    // Lengthens the object's component list while the engine is disabling the components in it.
    void onDisable() override { gameObject().addComponent<Probe>().label = "late"; }
};

}  // namespace

TEST(Objects, CallbacksMayChangeTheSceneUnderTheEngine) {
    auto e = coretest::probeEngine();
    make(*e, "before");
    e->createObject("loader").addComponent<LoadsAtOnce>();
    for (int i = 0; i < 5; ++i) make(*e, "after");
    e->frame(0.02);
    take();
    e->frame(0.02);  // the scene goes away in the middle of the frame ticks
    auto lines = take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "after:frame"), 0);
    EXPECT_NE(e->find("N"), nullptr);
    e->frame(0.02);

    // A when-disabled step that adds a component to the object being deactivated.
    auto& o = e->createObject("adds");
    o.addComponent<LoadsAtOnce>();
    for (int i = 0; i < 8; ++i) o.addComponent<Probe>().label = "x";
    o.setActive(false);
    // One loader, eight probes and the one added by the loader's onDisable; a second run of that
    // step would make eleven.
    EXPECT_EQ(o.components().size(), 10u);
}

namespace {

// An interface a lower library declares and a scene component provides.
class Scoreboard {
public:
    // Ends the text of the fault that provided() throws when there is no provider.
    static constexpr std::string_view kProvidedName = "the scoreboard";
    virtual int score() const = 0;

protected:
    // Protected and not virtual: nobody can delete a provider through the interface.
    ~Scoreboard() = default;
};

class Board : public eng::Component, public Scoreboard {
public:
    int points = 0;
    // Runs inside addComponent, so the board is provided before a test sets its points; score()
    // reads the field at each call.
    void onCreate() override { engine().provide<Scoreboard>(*this); }
    int score() const override { return points; }
};

}  // namespace

TEST(Objects, AProvidedInterfaceLastsAsLongAsItsProviderAndCanBeAskedForWithoutAFault) {
    auto e = coretest::probeEngine();
    EXPECT_EQ(e->findProvided<Scoreboard>(), nullptr);
    try {
        e->provided<Scoreboard>();
        // Reached only if provided() did not throw, which would otherwise pass unnoticed.
        ADD_FAILURE() << "provided() of nothing returned";
    } catch (const eng::NullReference& fault) {
        EXPECT_STREQ(fault.what(), "nothing in the scene provides the scoreboard");
    }

    auto& first = e->createObject("first").addComponent<Board>();
    first.points = 1;
    // The comparison converts &first to its Scoreboard base, which need not have the same address
    // as the component.
    ASSERT_EQ(e->findProvided<Scoreboard>(), &first);
    EXPECT_EQ(e->provided<Scoreboard>().score(), 1);

    // The last provider wins; once it is gone nothing provides the interface, not the earlier one.
    auto& second = e->createObject("second").addComponent<Board>();
    EXPECT_EQ(e->findProvided<Scoreboard>(), &second);
    e->destroy(second.gameObject());
    e->frame(0.02);
    EXPECT_EQ(e->findProvided<Scoreboard>(), nullptr);
    EXPECT_THROW(e->provided<Scoreboard>(), eng::NullReference);
}
