// The renderer frees what it makes: many frames with objects coming and going leave no GL
// objects behind, and materials and meshes load from content with clear errors.
#include <GLES3/gl3.h>

#include <ostream>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/AssetStore.h"
#include "render/RenderFixture.h"

namespace {

// Live GL objects of each kind: every name handed out so far that still names an object.
struct LiveObjects {
    int buffers = 0, textures = 0, vertexArrays = 0, framebuffers = 0;
    // Needs a current GL context, so call it after a renderer that draws has been installed. One
    // new name of each kind serves as an exclusive upper bound: with a top of 8, names 1 to 7 are
    // probed. The glIs calls return 1 or 0, so adding them up counts the live ones.
    static LiveObjects count() {
        GLuint top[4];
        glGenBuffers(1, &top[0]);
        glGenTextures(1, &top[1]);
        glGenVertexArrays(1, &top[2]);
        glGenFramebuffers(1, &top[3]);
        LiveObjects n;
        for (GLuint i = 1; i < top[0]; ++i) n.buffers += glIsBuffer(i);
        for (GLuint i = 1; i < top[1]; ++i) n.textures += glIsTexture(i);
        for (GLuint i = 1; i < top[2]; ++i) n.vertexArrays += glIsVertexArray(i);
        for (GLuint i = 1; i < top[3]; ++i) n.framebuffers += glIsFramebuffer(i);
        // The probe names are given back so that counting does not use up names itself.
        glDeleteBuffers(1, &top[0]);
        glDeleteTextures(1, &top[1]);
        glDeleteVertexArrays(1, &top[2]);
        glDeleteFramebuffers(1, &top[3]);
        return n;
    }
    bool operator==(const LiveObjects&) const = default;
};

// Lets EXPECT_EQ print the four counts when a comparison fails.
std::ostream& operator<<(std::ostream& o, const LiveObjects& n) {
    return o << n.buffers << " buffers, " << n.textures << " textures, " << n.vertexArrays << " vertex arrays, "
             << n.framebuffers << " framebuffers";
}

TEST(RenderResources, ObjectsComingAndGoingLeakNoGlObjects) {
    test::RenderedScene s("render_scene_effects.json", 36, 64);
    // Draw a few frames before the baseline, so that what the scene creates on first use is
    // already part of it.
    s.frame(3);
    const LiveObjects before = LiveObjects::count();
    for (int i = 0; i < 600; ++i) {
        auto& o = s.engine->createObject("Spawned");
        // Spreads the objects over x from -2 to 2 in turn: i = 7 gives 7 % 5 - 2 = 0.
        o.transform().setPosition({static_cast<float>(i % 5) - 2, 0, 6});
        auto& mr = o.addComponent<eng::MeshRenderer>();
        // A mesh and a texture of its own for every object, freed when it goes.
        auto mesh = eng::Mesh::sphere(8, 6);
        mr.mesh = eng::Asset<eng::Mesh>(mesh);
        auto mat = std::make_shared<eng::Material>();
        mat->setTexture("_MainTex", eng::Asset<eng::Texture>(eng::Texture::solid(4, 4, 255, 0, 0)));
        mr.setSharedMaterials({eng::Asset<eng::Material>(mat)});
        o.addComponent<eng::TextMesh>().text = "x" + std::to_string(i);
        o.addComponent<eng::TrailRenderer>();
        // The delay of 0.05 equals three ticks of 1/60, so several spawned objects are alive at
        // once while others go.
        s.engine->destroy(o, 0.05);
        s.engine->frame(1.0 / 60);
    }
    s.frame(130);  // past the renderer's periodic sweep of freed meshes and textures
    EXPECT_EQ(LiveObjects::count(), before);
    // Resizing the picture replaces its framebuffers, it does not add to them.
    s.renderer->setResolution(40, 70);
    s.frame();
    // Back to the size at which the baseline was taken, so that the two counts compare like with
    // like.
    s.renderer->setResolution(36, 64);
    s.frame();
    EXPECT_EQ(LiveObjects::count(), before);
}

TEST(RenderResources, MaterialPropertiesAndErrors) {
    auto e = test::makeEngine();
    eng::registerRenderTypes(e->types());
    // Installed with noRender set, as this test looks at loaded data and reads no pixels.
    eng::installRenderer(*e, true, true);
    auto glass = e->assets().load<eng::Material>("render_mat_glass.json");
    EXPECT_EQ(glass->shader, "Unlit");
    EXPECT_TRUE(glass->transparent);
    EXPECT_EQ(glass->color(), (eng::Color{1, 1, 1, 0.5f}));
    // Compares addresses, not contents: a second load has to return the same object.
    EXPECT_EQ(&glass.get(), &e->assets().load<eng::Material>("render_mat_glass.json").get()) << "loaded once, shared";
    glass->setMatrix("_WorldToProjector", eng::math::ortho(-1, 1, -1, 1, -1, 1));
    // For this projection the entry is -2 / (far - near) = -2 / (1 - -1) = -1, which shows that
    // the matrix comes back as it was set.
    EXPECT_EQ(glass->getMatrix("_WorldToProjector")[2][2], -1.0f);
    EXPECT_FALSE(glass->hasProperty("_Missing"));
    EXPECT_THROW(e->assets().load<eng::Material>("render_mat_bad.json"), std::runtime_error);
    // A mask with one bit per layer: 1u << 8 is 256, layer 8 alone. The glass material below names
    // no layer and stays at 0.
    EXPECT_EQ(e->assets().load<eng::Material>("render_mat_projector_ignore.json")->ignoreLayers, 1u << 8);
    EXPECT_EQ(glass->ignoreLayers, 0u);
    EXPECT_THROW(e->assets().load<eng::Material>("render_mat_bad_layers.json"), std::runtime_error);
    EXPECT_THROW(e->assets().load<eng::Material>("render_mat_none.json"), std::runtime_error);
    EXPECT_EQ(e->assets().load<eng::Mesh>("capsule")->name, "capsule");
    EXPECT_THROW(e->assets().load<eng::Mesh>("render_none.json"), std::runtime_error);
}

TEST(RenderResources, ParticlesRepeatUnderASeedWithOrWithoutDrawing) {
    // Builds a separate engine for each call, so the two runs share no state and differ in
    // noRender alone.
    auto run = [](bool noRender) {
        test::RenderedScene s("render_scene_effects.json", 36, 64, noRender);
        auto* ps = s.engine->find("Sparks")->getComponent<eng::ParticleSystem>();
        ps->startSpeed = 3;
        ps->speedVariation = 0.5f;
        ps->gravityModifier = 1;
        ps->rateOverTime = 30;
        // Without looping, emission would stop after the 0.5 s duration and little or nothing
        // would be left at the end. The 90 frames last 1.5 s, three times the duration, and a rate
        // of 30 with a lifetime of 1 s keeps about 30 particles alive.
        ps->loop = true;
        ps->duration = 0.5f;
        ps->startLifetime = 1;
        s.frame(90);
        std::vector<float> xs;
        // Folds a position into one number. The unequal weights tell the axes apart: (1, 0, 0)
        // gives 1 but (0, 1, 0) gives 7.
        for (const auto& p : ps->particles()) xs.push_back(p.position.x + p.position.y * 7 + p.position.z * 13);
        return xs;
    };
    auto a = run(false), b = run(true);
    // Two empty lists would compare equal, so make sure there is something to compare.
    EXPECT_GT(a.size(), 20u);
    // Exact float equality, with no tolerance: both runs have to draw the same random numbers in
    // the same order.
    EXPECT_EQ(a, b);
}

}  // namespace
