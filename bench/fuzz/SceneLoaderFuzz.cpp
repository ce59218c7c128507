// libFuzzer target for the scene and template loader. Each input is one content file: it is loaded
// as a scene, then as a template that is copied, in a fresh engine wired like `race --headless
// --no-render`, over the game's content (its templates, materials and clips are the real ones).
// Load errors are the expected outcome; a crash, a hang, a sanitizer report or a leak is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/Options.h"
#include "app/Registration.h"
#include "platform/core/Engine.h"
#include "platform/scene/AssetStore.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneManager.h"

namespace {

const std::string kInputPath = "fuzz/input.json";

std::string contentDir() {
    const char* env = std::getenv("RACE_CONTENT_DIR");
    return env && *env ? env : RACE_DEFAULT_CONTENT_DIR;
}

std::unique_ptr<eng::Engine> makeEngine(const std::string& input) {
    static const std::string dir = contentDir();
    eng::EngineConfig cfg;
    cfg.contentDir = dir;
    cfg.logToStderr = false;
    auto e = std::make_unique<eng::Engine>(cfg);
    app::Options options;
    options.headless = true;
    options.noRender = true;
    app::registerAllTypes(e->types());
    app::installSubsystems(*e, options);
    // The input stands in for one file; every other path reads the real content.
    const std::string inputFull = e->assets().resolve(kInputPath);
    e->assets().setFileReader([input, inputFull](const std::string& full) -> std::optional<std::string> {
        if (full == inputFull) return input;
        std::ifstream in(full, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    });
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    auto e = makeEngine(input);
    e->scenes().loadNow(kInputPath);
    try {
        eng::GameObject& root = e->assets().templateRoot(kInputPath);
        e->instantiate(root);
    } catch (const eng::SceneLoadError&) {
        // A file with problems: reported, nothing built.
    }
    return 0;
}
