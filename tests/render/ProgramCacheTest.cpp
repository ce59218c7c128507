// Shader programs kept in the data folder between runs: a later engine draws the same picture from
// them without compiling, and an entry that is damaged or refused is compiled and written again.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/ProgramCache.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiTypes.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct Drawn {
    eng::RgbaImage image;
    int loaded = 0, refused = 0;
    bool enabled = false;
};

// One engine on `dataDir` draws a few frames of the effects scene (lit meshes, trails, particles,
// text and UI: every program the renderer has).
Drawn draw(const std::string& dataDir) {
    eng::EngineConfig cfg;
    cfg.contentDir = test::fixturesDir();
    cfg.dataDir = dataDir;
    cfg.logToStderr = false;
    eng::Engine engine(cfg);
    eng::registerUiTypes(engine.types());
    eng::registerRenderTypes(engine.types());
    eng::Renderer& r = eng::installRenderer(engine, true, false);
    r.setResolution(72, 128);
    r.setSamples(0);
    r.setRenderScale(1);
    EXPECT_TRUE(engine.scenes().loadNow("render_scene_effects.json"));
    for (int i = 0; i < 10; ++i) engine.frame(1.0 / 60);
    Drawn run;
    run.image = r.readPixels();
    if (const eng::ProgramCache* c = r.programCache()) {
        run.enabled = c->enabled();
        run.loaded = c->loaded();
        run.refused = c->refused();
    }
    return run;
}

std::vector<fs::path> entries(const std::string& folder) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".bin") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ProgramCache, ALaterRunDrawsFromTheKeptProgramsAndDamagedOnesAreCompiledAgain) {
    const std::string data = test::makeTempDir("program_cache");
    const Drawn first = draw(data);
    if (!first.enabled) GTEST_SKIP() << "the GL driver offers no program binaries";
    EXPECT_EQ(first.loaded, 0);
    const std::string folder = data + "/shader-programs";
    const auto kept = entries(folder);
    ASSERT_GE(kept.size(), 3u) << "the lit, sprite and shadow programs at least";

    const Drawn second = draw(data);
    EXPECT_EQ(second.loaded, static_cast<int>(kept.size()));
    EXPECT_EQ(second.refused, 0);
    EXPECT_EQ(second.image.pixels, first.image.pixels);

    // Cut short, a flipped byte of the binary, and a whole entry whose binary the driver refuses
    // (a format it does not have, with a checksum that matches).
    const std::string whole = bytesOf(kept[0]);
    writeBytes(kept[0], whole.substr(0, whole.size() / 2));
    std::string flipped = bytesOf(kept[1]);
    flipped.back() = static_cast<char>(flipped.back() ^ 0x5a);
    writeBytes(kept[1], flipped);
    std::string foreign = bytesOf(kept[2]);
    foreign[8] = static_cast<char>(foreign[8] ^ 0x7f);  // the binary's format
    writeBytes(kept[2], foreign);
    const Drawn damaged = draw(data);
    EXPECT_EQ(damaged.refused, 3);
    EXPECT_EQ(damaged.loaded, static_cast<int>(kept.size()) - 3);
    EXPECT_EQ(damaged.image.pixels, first.image.pixels);

    // Compiled again, the three are kept again.
    const Drawn after = draw(data);
    EXPECT_EQ(after.loaded, static_cast<int>(kept.size()));
    EXPECT_EQ(after.refused, 0);
    EXPECT_EQ(entries(folder).size(), kept.size());
    fs::remove_all(data);
}

}  // namespace
