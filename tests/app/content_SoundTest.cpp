// The game's sounds as content: every clip is played by some scene or template, only music loops,
// and every button of every scene of the build list clicks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/DemoDriver.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "support/GameEngine.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

/// Every scene and template file of the content, parsed.
std::map<std::string, Json> contentFiles() {
    // Keyed by the path inside the content folder, such as "scenes/race.json", which is how a test
    // picks out a single file.
    std::map<std::string, Json> out;
    for (const char* dir : {"scenes", "templates"})
        for (const auto& f : fs::directory_iterator(test::contentDir() + "/" + dir)) {
            // Each directory entry is parsed, whatever its extension; one that is not valid JSON
            // throws and fails the test that asked.
            std::ifstream in(f.path());
            out[std::string(dir) + "/" + f.path().filename().string()] = Json::parse(in);
        }
    return out;
}

// Depth first, calling f on every object that has a "type" key, at any depth. The key alone
// decides, so f has to check which type it was given. The walk goes on into a matched object's own
// fields.
void eachComponent(const Json& j, const std::function<void(const Json&)>& f) {
    if (j.is_object()) {
        if (j.contains("type")) f(j);
        for (const auto& [k, v] : j.items()) eachComponent(v, f);
    } else if (j.is_array()) {
        for (const auto& v : j) eachComponent(v, f);
    }
}

// Visits values only, not the keys of objects: iterating over a JSON object yields its values.
void eachString(const Json& j, const std::function<void(const std::string&)>& f) {
    if (j.is_string()) f(j.get<std::string>());
    if (j.is_structured())
        for (const auto& v : j) eachString(v, f);
}

bool isMusic(const std::string& clip) { return clip.rfind("audio/music", 0) == 0; }

TEST(GameSounds, EveryClipIsPlayedSomewhereAndOnlyMusicLoops) {
    std::set<std::string> used;
    for (const auto& [file, doc] : contentFiles()) {
        // Any string that starts with "audio/" counts as a use, whichever field holds it, so clips
        // named outside an AudioSource are found too.
        eachString(doc, [&](const std::string& s) {
            if (s.rfind("audio/", 0) == 0) used.insert(s);
        });
        eachComponent(doc, [&](const Json& c) {
            // The type is tested first because value() throws when a key holds another kind of
            // value, and "loop" might mean something else in another component. A missing "loop"
            // counts as false.
            if (c.value("type", "") != "AudioSource" || !c.value("loop", false)) return;
            EXPECT_TRUE(isMusic(c.value("clip", ""))) << file << ": a looping source plays " << c;
        });
    }
    for (const auto& f : fs::directory_iterator(test::contentDir() + "/audio"))
        EXPECT_EQ(used.count("audio/" + f.path().filename().string()), 1u) << f.path() << " is played by nothing";
}

TEST(GameSounds, TheRaceEndsMusicPlaysOnceOnASourceOfItsOwn) {
    // Cheering and booing go over the race music, not in its place, and do not repeat.
    const Json race = contentFiles().at("scenes/race.json");
    // By object id, so a second AudioSource on the same object would replace the first.
    std::map<std::string, Json> sources;
    std::string bgm;
    for (const Json& o : race.at("objects"))
        for (const Json& c : o.value("components", Json::array())) {
            if (c.at("type") == "AudioSource") sources[o.at("id")] = c;
            // The field is a reference such as "#id"; dropping the first character leaves the bare
            // id, the key of the map above.
            if (c.at("type") == "GameManager") bgm = c.at("Bgm_src").get<std::string>().substr(1);
        }
    // Has to stop the test on failure, since at() below throws for an unknown id.
    ASSERT_TRUE(sources.count(bgm)) << bgm;
    EXPECT_FALSE(sources.at(bgm).value("loop", false));
    EXPECT_FALSE(sources.at(bgm).value("playOnAwake", false));
    bool music = false;
    for (const auto& [id, c] : sources) music |= id != bgm && c.value("loop", false) && c.value("playOnAwake", false);
    EXPECT_TRUE(music) << "the race has music of its own beside the race end's source";
}

TEST(GameSounds, EveryButtonOfEverySceneClicks) {
    auto probe = test::makeGameEngine(test::contentDir());
    probe->scenes().loadBuildList();
    // A copy, because the engine that read the list is destroyed on the next line.
    const std::vector<eng::BuildEntry> scenes = probe->scenes().buildList();
    probe.reset();
    int buttons = 0;
    for (const eng::BuildEntry& scene : scenes) {
        // A fresh scene for each button: a click may start another scene or end the race.
        for (size_t i = 0;; ++i) {
            auto engine = test::makeGameEngine(test::contentDir());
            app::registerAppTypes(engine->types());  // the demo scene's driver
            engine->scenes().loadBuildList();
            ASSERT_TRUE(engine->scenes().loadNow(scene.name)) << scene.name;
            engine->frame(1.0 / 60);
            std::vector<eng::Button*> all;
            for (const auto& o : engine->objects())
                if (auto* b = o->getComponent<eng::Button>()) all.push_back(b);
            // Button i is looked up anew in each fresh scene, so the order must be the same on
            // every load. A scene with two buttons is loaded three times, the last time only to
            // find that none is left.
            if (i >= all.size()) break;
            eng::Button& button = *all[i];
            button.click();
            bool clicked = false;
            // No frame runs between the click and this search, so the sound must start within
            // click() itself. All objects are searched because the source need not sit on the
            // button.
            for (const auto& o : engine->objects())
                for (auto* s : o->getComponents<eng::AudioSource>())
                    clicked |= s->isPlaying() && s->clip && s->clip.path() == "audio/click.wav";
            EXPECT_TRUE(clicked) << scene.name << ": " << button.gameObject().name();
            ++buttons;
        }
    }
    // Without a lower bound the test would pass even if it found no buttons at all.
    EXPECT_GE(buttons, 7) << "menu 2, race 2, demo 2, dismount 2";
}

}  // namespace
