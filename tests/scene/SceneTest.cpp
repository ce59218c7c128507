#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/CoreProbe.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneManager.h"

using coretest::Probe;
using coretest::probe;
using coretest::take;
using Lines = std::vector<std::string>;

// The template is reached through the spawner's link, since it is not among the scene's objects.
// Creation and enabling must happen inside instantiate, while start waits for the next frame.
TEST(Copy, TemplateCopyRemapsInsideReferencesAndRunsCreationInsideTheCall) {
    auto e = coretest::probeEngine();
    ASSERT_TRUE(e->scenes().loadNow("core_copy.json"));
    e->frame(0.02);
    // Drops the lines of the load and the first frame, so the next take() holds only what
    // instantiate caused.
    take();
    const eng::GameObject& tmpl = probe(*e, "spawner").link.get();
    ASSERT_TRUE(tmpl.isTemplate());
    auto& copy = e->instantiate(tmpl, eng::Vec3(3, 0, 4), eng::Quat(1, 0, 0, 0));
    // The copy's wheel is disabled like the template's: created, not enabled.
    EXPECT_EQ(take(), (Lines{"car:create", "wheel:create", "car:enable"}));
    auto& car = copy.requireComponent<Probe>();
    auto& wheel = copy.transform().child(0).gameObject().requireComponent<Probe>();
    EXPECT_EQ(car.linkProbe.tryGet(), &wheel);
    EXPECT_EQ(car.linkTransform.tryGet(), &wheel.transform());
    EXPECT_EQ(wheel.link.tryGet(), &copy);
    EXPECT_FALSE(wheel.enabled());
    EXPECT_EQ(copy.transform().position(), eng::Vec3(3, 0, 4));
    // The root is placed at x = 3 without a turn, so 3.5 shows that the wheel kept its offset of
    // 0.5 from its parent.
    EXPECT_EQ(wheel.transform().position(), eng::Vec3(3.5f, 0, 4));
    EXPECT_EQ(e->findWithTag("Car"), &copy);
    // The template is untouched and stays out of the scene.
    EXPECT_NE(tmpl.requireComponent<Probe>().linkProbe.tryGet(), &wheel);
    for (const auto& o : e->objects()) EXPECT_NE(o.get(), &tmpl);
    e->frame(0.02);
    // Only the car starts: the wheel is still disabled, and a disabled component gets no start.
    EXPECT_EQ(take(), (Lines{"car:start"}));
}

TEST(Copy, SceneObjectCopyKeepsOutsideReferences) {
    auto e = coretest::probeEngine();
    ASSERT_TRUE(e->scenes().loadNow("core_copy.json"));
    auto& src = probe(*e, "src");
    auto& copy = e->instantiate(src.gameObject());
    auto& c = copy.requireComponent<Probe>();
    auto& inner = copy.transform().child(0).gameObject().requireComponent<Probe>();
    EXPECT_EQ(c.link.tryGet(), &probe(*e, "world").gameObject());  // outside: kept
    EXPECT_EQ(c.linkTransform.tryGet(), &inner.transform());       // inside: remapped
    EXPECT_EQ(c.linkProbe.tryGet(), &inner);
    EXPECT_EQ(inner.link.tryGet(), &copy);
    // The remapped links above would also hold if the copy shared the source's child, so this
    // makes sure the child is a new one.
    EXPECT_NE(&inner, &probe(*e, "inner"));
    // No position is passed to instantiate, so the copy stands where its source stands.
    EXPECT_EQ(copy.transform().position(), eng::Vec3(1, 0, 0));
}

TEST(SceneFiles, BadFilesAreReportedAndLeaveTheRunningSceneUntouched) {
    const struct {
        const char* file;
        const char* message;
    } rows[] = {
        {"core_bad_field.json", "core_bad_field.json: object 'a' component 'Probe' field 'nosuch': unknown field"},
        {"core_bad_type.json",
         "core_bad_type.json: object 'a' component 'Probe' field 'ticks': wrong type: expected true or false, got a "
         "string"},
        {"core_bad_reference.json",
         "core_bad_reference.json: object 'a' component 'Probe' field 'link': dangling reference '#ghost'"},
        {"core_bad_range.json",
         "core_bad_range.json: object 'a' component 'Probe' field 'pings': number 3000000000 outside the range of the "
         "field"},
        {"core_bad_parent.json", "core_bad_parent.json: object 'a' field 'parent': dangling reference 'ghost'"},
        {"core_bad_template.json",
         "core_bad_template.json: object 'a' component 'Probe' field 'link': missing template "
         "'core_no_such_template.json'"},
        {"core_bad_duplicate.json", "core_bad_duplicate.json: object 'a': duplicate id 'a'"},
        {"core_bad_name.json",
         "core_bad_name.json: object 'a' field 'name': wrong type: expected a string, got an integer"},
        {"core_bad_component.json",
         "core_bad_component.json: object 'a' component 'Nope': unknown component type 'Nope'"},
        {"core_bad_json.json", "core_bad_json.json: malformed JSON: parse error at line 3, column 18"},
        {"core_missing.json", "core_missing.json: file not found"},
    };
    auto e = coretest::probeEngine();
    e->scenes().setBuildList({{"menu", "core_tags.json"}, {"next", "core_next.json"}});
    ASSERT_TRUE(e->scenes().loadNow("core_next.json"));
    EXPECT_EQ(e->scenes().currentIndex(), 1);  // a listed scene loaded by path keeps its index
    auto& n = probe(*e, "n");
    n.ticks = true;
    e->frame(0.02);
    const auto before = e->objects();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        eng::LogCapture log(e->log());
        EXPECT_FALSE(e->scenes().loadNow(r.file));
        ASSERT_FALSE(e->scenes().lastErrors().empty());
        EXPECT_EQ(e->scenes().lastErrors().front().rfind(r.message, 0), 0u) << e->scenes().lastErrors().front();
        EXPECT_TRUE(log.contains(r.message));
        // A load requested for the end of a frame fails the same way.
        e->scenes().loadScene(r.file);
        take();
        e->frame(0.02);
        EXPECT_EQ(take(), (Lines{"n:early", "n:physics", "n:frame", "n:late"}));
        EXPECT_EQ(e->objects(), before);
        EXPECT_EQ(e->scenes().currentPath(), "core_next.json");
    }
    EXPECT_EQ(e->scenes().loadCount(), 1);
}

TEST(SceneFiles, KeptObjectsSurviveASceneLoad) {
    auto e = coretest::probeEngine();
    ASSERT_TRUE(e->scenes().loadNow("core_copy.json"));
    auto& world = probe(*e, "world");
    auto& inner = probe(*e, "inner");
    e->keepAlive(inner.gameObject());  // keeps its whole hierarchy, from the root
    // Both objects get the same repeat; only the one on the kept object may outlive the scene
    // change.
    world.invokeRepeating("Ping", 0, 0.1);
    inner.invokeRepeating("Ping", 0, 0.1);
    e->frame(0.02);
    take();
    e->scenes().loadScene("core_next.json");
    e->frame(0.02);
    auto lines = take();
    // src is the parent of inner, so keeping inner alive must spare it too, while world, outside
    // that hierarchy, is destroyed once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "src:destroy"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "world:destroy"), 1);
    ASSERT_NE(e->find("Source"), nullptr);
    EXPECT_EQ(e->find("Inner"), &inner.gameObject());
    EXPECT_EQ(e->find("World"), nullptr);
    EXPECT_NE(e->find("N"), nullptr);
    e->runFrames(10, 0.02);
    // Twelve frames of 0.02 s follow the invokeRepeating call, 0.24 s in all, so the ping due at
    // 0.3 is not reached.
    EXPECT_EQ(inner.pings, 3);  // 0, 0.1, 0.2: its repeat goes on in the new scene
}

TEST(SceneFiles, AReloadReadsNoFileAndBuildsTheSceneTheFileDescribes) {
    auto e = coretest::probeEngine();
    std::map<std::string, int> reads;
    e->assets().setFileReader([&](const std::string& full) -> std::optional<std::string> {
        // Counts by bare file name, so the result does not depend on the content folder. A path
        // without a slash also works: npos + 1 wraps to 0 and keeps the whole string.
        ++reads[full.substr(full.rfind('/') + 1)];
        std::ifstream in(full, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    });
    ASSERT_TRUE(e->scenes().loadNow("core_copy.json"));
    const Lines firstLoad = take();
    // The race changes everything a scene file sets; none of it may reach the next load.
    auto& src = probe(*e, "src");
    // The id is saved because the object will be gone, and a new object could get the same
    // address, so pointers would prove nothing.
    const uint64_t oldSource = src.gameObject().instanceId();
    src.pings = 7;
    src.link = nullptr;
    src.transform().setLocalPosition(eng::Vec3(9, 9, 9));
    src.gameObject().setTag("Car");
    probe(*e, "inner").setEnabled(false);
    e->destroy(probe(*e, "world").gameObject());
    e->frame(0.02);
    take();

    e->scenes().loadScene("core_copy.json");
    e->frame(0.02);
    const Lines reload = take();
    // The old scene's removal, then the same creation and enable steps as the first load.
    ASSERT_GT(reload.size(), firstLoad.size());
    // Only the tail is compared, as the removal lines come first. The size check above keeps the
    // start iterator from falling before begin().
    EXPECT_EQ(Lines(reload.end() - static_cast<std::ptrdiff_t>(firstLoad.size()), reload.end()), firstLoad);
    auto& fresh = probe(*e, "src");
    auto& inner = probe(*e, "inner");
    EXPECT_NE(fresh.gameObject().instanceId(), oldSource);
    EXPECT_EQ(fresh.pings, 0);
    EXPECT_EQ(fresh.transform().localPosition(), eng::Vec3(1, 0, 0));
    EXPECT_EQ(fresh.gameObject().tag(), "Untagged");
    // Neither the tag set on the old source nor the loaded car template may show up in the new
    // scene's tag search.
    EXPECT_EQ(e->findWithTag("Car"), nullptr);
    EXPECT_TRUE(inner.enabled());
    // References inside the scene point to the new objects, templates stay the loaded ones.
    EXPECT_EQ(fresh.link.tryGet(), &probe(*e, "world").gameObject());
    EXPECT_EQ(fresh.linkProbe.tryGet(), &inner);
    EXPECT_EQ(fresh.linkTransform.tryGet(), &inner.transform());
    EXPECT_EQ(inner.link.tryGet(), &fresh.gameObject());
    EXPECT_EQ(inner.transform().parent(), &fresh.transform());
    // The parent is back at (1, 0, 0), so the child's world position also shows that the (9, 9, 9)
    // set above is gone.
    EXPECT_EQ(inner.transform().position(), eng::Vec3(1, 0, 2));
    const eng::GameObject& car = probe(*e, "spawner").link.get();
    EXPECT_TRUE(car.isTemplate());
    e->scenes().reload();
    e->frame(0.02);
    EXPECT_EQ(&probe(*e, "spawner").link.get(), &car);
    // loadNow, loadScene and reload count one each.
    EXPECT_EQ(e->scenes().loadCount(), 3);
    // Read once each: the scene at its first load, the template when the scene first named it.
    EXPECT_EQ(reads, (std::map<std::string, int>{{"core_car.json", 1}, {"core_copy.json", 1}}));
}
