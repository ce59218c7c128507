// Content as a hostile disk hands it to the program's engine: every bad file is a load error that
// names file, object, component and field, and the running scene (objects, gravity, lighting)
// stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneManager.h"
#include "support/GameEngine.h"

namespace {

namespace fs = std::filesystem;

// The scene that is running while a bad one is tried. Its gravity and sky colour are checked again
// after every refused load, so a change to either number here has to be repeated in the last
// checks of the first test.
const char* kGood = R"({"settings": {"physics": {"gravity": [0, -5, 0]}, "ambientSkyColor": [0.1, 0.2, 0.3]},
  "objects": [{"id": "g", "name": "Good", "components": [{"type": "Text"}]}]})";
// Default build list of every ContentFolder. A test reaches the good scene by the name "good"; a
// bad scene can be loaded by its path, without an entry of its own.
const char* kBuildList = R"({"scenes": [{"name": "good", "path": "good.json"}, {"name": "2", "path": "bad.json"}]})";

// Makes the parent folders first, so a nested name such as "templates/broken.json" needs no
// set-up. Binary mode puts the bytes on disk exactly as given.
void write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before an engine opens it.
    std::ofstream(path, std::ios::binary) << text;
}

/// A content folder with the build list, the good scene and these files; removed at the end.
class ContentFolder {
public:
    // The given files are written after the two defaults, so an entry named "build.json" or
    // "good.json" replaces the default. The build list test relies on this order.
    explicit ContentFolder(const std::map<std::string, std::string>& files) : dir_(test::makeTempDir("bad-content")) {
        write(dir_ + "/build.json", kBuildList);
        write(dir_ + "/good.json", kGood);
        for (const auto& [path, text] : files) write(dir_ + "/" + path, text);
    }
    // Removes the whole tree, including what a test adds to the folder by itself, such as the fifo
    // and the sparse file.
    ~ContentFolder() { fs::remove_all(dir_); }
    // Each object owns its folder on disk: the destructor of a copy would delete it while the
    // other one still uses it.
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

// The list is pasted in unparsed, so broken JSON can be passed on purpose: {"id": "a" turns into
// {"objects": [{"id": "a"]}, which is malformed at the closing bracket.
std::string objects(const std::string& list) { return R"({"objects": [)" + list + "]}"; }
// Takes any JSON value, so "[]" can stand where an object is expected. The empty object list
// leaves the settings as the one thing to complain about.
std::string settings(const std::string& s) { return R"({"settings": )" + s + R"(, "objects": []})"; }
// Puts the fields into the InputField of object 'a', which also has a Text. So "#a:InputField"
// names a component that exists but has the wrong type, while "#a:Camera" names one that does not
// exist.
std::string text(const std::string& fields) {
    return objects(R"({"id": "a", "components": [{"type": "Text"}, {"type": "InputField", )" + fields + "}]}");
}

}  // namespace

// Loads each bad scene over the running good one, then checks the refusal, the first error, the
// log and finally that the objects, scene name, gravity and sky colour are those of the good
// scene.
TEST(BadContent, EveryBadSceneIsALoadErrorAndTheRunningSceneStays) {
    // Several values are picked to slip past a careless check. 4294967304 is 2^32 + 8 and would
    // become the valid layer 8 if cut to 32 bits before the range check. 1e39 fits a double but
    // not a float, whose largest value is about 3.4e38. With layer 3 and then 40 under one key,
    // only the second is out of range, so the error proves which one counted. In the layer pairs,
    // "element 1" is [3, 40], counted from zero.
    const struct {
        const char* what;
        std::string bad;
        const char* message;
    } rows[] = {
        {"name of the wrong type", objects(R"({"id": "a", "name": {"x": 1}})"),
         "bad.json: object 'a' field 'name': wrong type: expected a string, got an object"},
        {"number beyond a double", objects(R"({"id": "a", "position": [1e400, 0, 0]})"),
         "bad.json: malformed JSON: number overflow parsing '1e400'"},
        {"number beyond a float", objects(R"({"id": "a", "scale": [1, 1e39, 1]})"),
         "bad.json: object 'a' field 'scale': number 1e+39 outside the range of a float"},
        {"layer that wraps to 8", objects(R"({"id": "a", "layer": 4294967304})"),
         "bad.json: object 'a' field 'layer': layer 4294967304 outside 0..31"},
        {"negative layer", objects(R"({"id": "a", "layer": -1})"),
         "bad.json: object 'a' field 'layer': layer -1 outside 0..31"},
        {"a key given twice: the last one counts", objects(R"({"id": "a", "layer": 3, "layer": 40})"),
         "bad.json: object 'a' field 'layer': layer 40 outside 0..31"},
        {"integer beyond 64 bits", objects(R"({"id": "a", "layer": 123456789012345678901234567890})"),
         "bad.json: object 'a' field 'layer': wrong type: expected a layer 0..31, got a number"},
        {"gravity of the wrong type", settings(R"({"physics": {"gravity": ["down", 0, 0]}})"),
         "bad.json: field 'settings.physics.gravity': wrong type: expected a number, got a string"},
        {"infinite gravity", settings(R"({"physics": {"gravity": [0, -1e300, 0]}})"),
         "bad.json: field 'settings.physics.gravity': number -1e+300 outside the range of a float"},
        {"layer pair outside 0..31", settings(R"({"physics": {"ignoreLayerCollisions": [[1, 2], [3, 40]]}})"),
         "bad.json: field 'settings.physics.ignoreLayerCollisions': element 1: layer 40 outside 0..31"},
        {"negative rest substep rate", settings(R"({"physics": {"restSubstepRate": -50}})"),
         "bad.json: field 'settings.physics.restSubstepRate': wrong type: expected a rate in Hz, 0 or more, got an "
         "integer"},
        {"physics settings not an object", settings(R"({"physics": 3})"),
         "bad.json: field 'settings.physics': wrong type: expected an object, got an integer"},
        {"sky colour of the wrong type", settings(R"({"ambientSkyColor": [true, 0, 0]})"),
         "bad.json: field 'settings.ambientSkyColor': wrong type: expected a number, got a boolean"},
        {"ground colour of the wrong type", settings(R"({"ambientGroundColor": "blue"})"),
         "bad.json: field 'settings.ambientGroundColor': wrong type: expected a colour"},
        {"fog colour of the wrong type", settings(R"({"fogColor": [0, 0, {}]})"),
         "bad.json: field 'settings.fogColor': wrong type: expected a number, got an object"},
        {"sdk setting not a text", settings(R"({"sdk": {"AnalyticsKey": 7}})"),
         "bad.json: field 'settings.sdk.AnalyticsKey': wrong type: expected a string, got an integer"},
        {"settings not an object", settings("[]"),
         "bad.json: field 'settings': wrong type: expected an object, got a list"},
        {"object reference to a component that is not there", text(R"("placeholder": "#a:Camera")"),
         "bad.json: object 'a' component 'InputField' field 'placeholder': '#a:Camera': the object has no component "
         "Camera"},
        {"component reference of another type", text(R"("textComponent": "#a:InputField")"),
         "bad.json: object 'a' component 'InputField' field 'textComponent': '#a:InputField' has no component of the "
         "field's type InputField"},
        {"reference with an empty type", text(R"("placeholder": "#a:")"),
         "bad.json: object 'a' component 'InputField' field 'placeholder': reference '#a:' names no component type"},
        {"nesting deeper than the limit", std::string(100000, '['),
         "bad.json: malformed JSON: nested deeper than 64 levels"},
        {"truncated file", objects(R"({"id": "a")"), "bad.json: malformed JSON: parse error at line 1"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Folder and engine are new for each row, so nothing from one refused load reaches the
        // next. The folder is declared first and is therefore destroyed after the engine that
        // reads from it.
        ContentFolder content({{"bad.json", r.bad}});
        auto e = test::makeGameEngine(content.dir());
        // Needed for the load by name on the next line; the bad scene is loaded by its path.
        e->scenes().loadBuildList();
        ASSERT_TRUE(e->scenes().loadNow("good"));
        // Taken between the two loads. A plain auto drops a reference, so this is a value of its
        // own to compare with the list after the refused load.
        const auto before = e->objects();
        // Opened only after the good scene is in, because the message looked for below has to come
        // from the bad load.
        eng::LogCapture log(e->log());
        EXPECT_FALSE(e->scenes().loadNow("bad.json"));
        // An ASSERT, as front() on an empty list is undefined; the row's checks must stop here if
        // no error was recorded.
        ASSERT_FALSE(e->scenes().lastErrors().empty());
        // A backward search that starts at position 0 can match only there, so a result of 0 means
        // that the error begins with the message.
        EXPECT_EQ(e->scenes().lastErrors().front().rfind(r.message, 0), 0u) << e->scenes().lastErrors().front();
        EXPECT_TRUE(log.contains(r.message));
        EXPECT_EQ(e->objects(), before);
        EXPECT_EQ(e->scenes().currentName(), "good");
        // These are the numbers of kGood. A load that cleared the world's settings before it found
        // the mistake would show up here. The colour's alpha of 1 is not in kGood, which gives
        // three numbers.
        EXPECT_EQ(e->subsystem<eng::PhysicsWorld>().gravity(), eng::Vec3(0, -5, 0));
        EXPECT_EQ(e->subsystem<eng::Renderer>().ambientSky, eng::Color(0.1f, 0.2f, 0.3f, 1));
    }
}

TEST(BadContent, FilesThatAreNotPlainOrTooLargeAreRefusedWithoutReading) {
    ContentFolder content({});
    // Opening a fifo for reading blocks until there is a writer, and this one has none. A loader
    // that opened the file before looking at its kind would hang here instead of failing.
    ASSERT_EQ(::mkfifo((content.dir() + "/fifo.json").c_str(), 0600), 0);
    // Sparse: the size is past the limit, the disk holds nothing.
    write(content.dir() + "/big.json", "");
    // One byte past the limit is the smallest size that must be refused. The expected message
    // spells the limit out as 64 MB and has to follow if the constant changes.
    fs::resize_file(content.dir() + "/big.json", eng::AssetStore::kMaxFileBytes + 1);
    fs::create_directory(content.dir() + "/folder.json");
    const struct {
        const char* file;
        const char* message;
    } rows[] = {
        {"fifo.json", "fifo.json: not a regular file"},
        {"big.json", "big.json: larger than the limit of 64 MB"},
        {"folder.json", "folder.json: not a regular file"},
    };
    // One engine serves all three rows, so the check for exactly one error also shows that a new
    // load replaces the errors of the one before.
    auto e = test::makeGameEngine(content.dir());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        EXPECT_FALSE(e->scenes().loadNow(r.file));
        ASSERT_EQ(e->scenes().lastErrors().size(), 1u);
        EXPECT_EQ(e->scenes().lastErrors().front(), r.message);
    }
}

// 544 objects refer to the same broken template. A load has to read it once and report it once,
// naming the first user, 'o0'.
TEST(BadContent, ABrokenTemplateIsReadAndReportedOncePerLoad) {
    std::string refs;
    for (int i = 0; i < 544; ++i)
        refs += std::string(i ? ", " : "") + R"({"id": "o)" + std::to_string(i) +
                R"(", "components": [{"type": "InputField", "placeholder": "templates/broken.json"}]})";
    // The template's id is the number 5 and not a string, so the error can name the object only by
    // its position, '#0'.
    ContentFolder content({{"bad.json", objects(refs)}, {"templates/broken.json", objects(R"({"id": 5})")}});
    auto e = test::makeGameEngine(content.dir());
    int reads = 0;
    // Stands in for the engine's file reading to count how often the template is opened; other
    // files pass through uncounted. An empty optional reports a file that can't be opened.
    e->assets().setFileReader([&](const std::string& full) -> std::optional<std::string> {
        if (full.ends_with("broken.json")) ++reads;
        std::ifstream in(full, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    });
    // The count has to equal the load number: 1 after the first load, 2 after the second. A
    // failure is thus remembered within a load but not beyond it, and a corrected file would be
    // read by the next load.
    for (int load = 1; load <= 2; ++load) {
        EXPECT_FALSE(e->scenes().loadNow("bad.json"));
        EXPECT_EQ(reads, load);
        ASSERT_EQ(e->scenes().lastErrors().size(), 1u);
        EXPECT_EQ(e->scenes().lastErrors().front(),
                  "templates/broken.json: object '#0': missing string \"id\" (used by bad.json: object 'o0' component "
                  "'InputField' field 'placeholder')");
    }
}

// A mistake inside a file that a scene uses (a controller's clip, a material's texture, the
// texture itself) is named by the file that holds it, with the chain of files that led to it, and
// said once however many objects use that file.
TEST(BadContent, AMistakeInAFileASceneUsesIsNamedByThatFile) {
    // The start of one chain: scene, controller, clip. The material below starts the other: scene,
    // material, texture.
    const std::string controller =
        R"({"parameters": {"Running": false}, "states": [{"name": "Run", "clip": "anim/clip.json"}]})";
    const std::string material = R"({"shader": "Lit", "properties": {"_MainTex": "tex/t.png"}})";
    // Each file has two users: 'a' and 'b' share the controller, 'c' and 'd' the material. The
    // errors name only 'a' and 'c', the first of each pair.
    const std::string users = objects(R"({"id": "a", "components": [{"type": "Animator", "controller": "anim/c.json"}]},
                  {"id": "b", "components": [{"type": "Animator", "controller": "anim/c.json"}]},
                  {"id": "c", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["m.json"]}]},
                  {"id": "d", "components": [{"type": "MeshRenderer", "mesh": "box", "materials": ["m.json"]}]})");
    // A clip that loads without complaint, for the rows whose only mistake is on the texture side.
    const std::string clip = R"({"length": 1, "bones": {}})";
    const struct {
        const char* what;
        std::map<std::string, std::string> files;
        // The complete list of errors in order, compared whole. The "used by" chain runs from the
        // faulty file outwards to the scene. In the last row the controller's error comes before
        // the material's, as their users do in the scene.
        std::vector<std::string> errors;
    } rows[] = {
        {"a clip the controller names is not there",
         {{"anim/c.json", controller}, {"m.json", R"({"shader": "Lit"})"}},
         {"anim/c.json: state 'Run': clip anim/clip.json: file not found (used by bad.json: object 'a' component "
          "'Animator' field 'controller')"}},
        {"the clip is not JSON",
         {{"anim/c.json", controller}, {"anim/clip.json", "{"}, {"m.json", R"({"shader": "Lit"})"}},
         {"anim/clip.json: malformed JSON: parse error at line 1, column 2: syntax error while parsing object key - "
          "unexpected end of input; expected string literal (used by anim/c.json, used by bad.json: object 'a' "
          "component 'Animator' field 'controller')"}},
        {"a texture the material names is not there",
         {{"anim/c.json", controller}, {"anim/clip.json", clip}, {"m.json", material}},
         {"m.json: property '_MainTex': texture tex/t.png: file not found (used by bad.json: object 'c' component "
          "'MeshRenderer' field 'materials')"}},
        {"the texture is no image",
         {{"anim/c.json", controller}, {"anim/clip.json", clip}, {"m.json", material}, {"tex/t.png", "GIF89a"}},
         {"tex/t.png: not an image: unknown code (used by m.json, used by bad.json: object 'c' component "
          "'MeshRenderer' field 'materials')"}},
        {"a material and a controller with mistakes of their own",
         {{"anim/c.json", R"({"states": []})"}, {"m.json", R"({"shader": "Shiny"})"}},
         {"anim/c.json: \"states\" must be a non-empty list (used by bad.json: object 'a' component 'Animator' field "
          "'controller')",
          "m.json: unknown shader 'Shiny' (used by bad.json: object 'c' component 'MeshRenderer' field 'materials')"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        auto files = r.files;
        // The scene is the same for every row, so it is added here, to a copy because the rows are
        // const.
        files["bad.json"] = users;
        ContentFolder content(files);
        auto e = test::makeGameEngine(content.dir());
        // The second load must give the same list again: a file that failed once may neither pass
        // as loaded nor be reported twice.
        for (int load = 1; load <= 2; ++load) {
            EXPECT_FALSE(e->scenes().loadNow("bad.json"));
            EXPECT_EQ(e->scenes().lastErrors(), r.errors);
        }
    }
}

TEST(BadContent, EveryBadBuildListIsNamedByItsOwnName) {
    const struct {
        const char* what;
        std::string list;
        const char* message;
    } rows[] = {
        {"number beyond a double", R"({"scenes": [{"name": "2", "path": "good.json", "x": 1e400}]})",
         "build.json: malformed JSON: number overflow parsing '1e400'"},
        {"path out of the content folder", R"({"scenes": [{"name": "2", "path": "../good.json"}]})",
         "build.json: scene '2': content path '../good.json' leaves the content folder"},
        {"absolute path", R"({"scenes": [{"name": "2", "path": "/etc/passwd"}]})",
         "build.json: scene '2': content path '/etc/passwd' must be relative to the content folder"},
        {"path of no file", R"({"scenes": [{"name": "2", "path": "nosuch.json"}]})",
         "nosuch.json: file not found (scene '2' of build.json)"},
        {"no scene \"2\"", R"({"scenes": [{"name": "menu", "path": "good.json"}]})", "build.json: no scene named '2'"},
        {"entry without a path", R"({"scenes": [{"name": "2"}]})",
         "build.json: every scene needs a string \"name\" and \"path\""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Replaces the default build list; good.json is still written, so rows that point to it
        // fail for their own reason only.
        ContentFolder content({{"build.json", r.list}});
        auto e = test::makeGameEngine(content.dir());
        // Stays empty if both calls succeed, which then fails the comparison below, since no
        // expected message is empty.
        std::string error;
        try {
            // A bad list may show itself as an exception or as a refused load. Both routes end in
            // the same string, so the test fixes the wording and not the step that finds the
            // mistake.
            e->scenes().loadBuildList();
            if (!e->scenes().loadNow("2")) error = e->scenes().lastErrors().front();
        } catch (const std::runtime_error& ex) {
            error = ex.what();
        }
        EXPECT_EQ(error, r.message);
    }
}
