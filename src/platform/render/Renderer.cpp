/*
 * Draws a frame from the engine's active components. onRender collects them once, then for each
 * camera culls the meshes, fills the shadow map and runs the opaque, projector, blended, glow and
 * effects passes; the scaled scene, the UI and the copy to the window follow. Gpu owns the GL
 * objects and the state the passes share, so their order counts: the lit passes use what
 * shadowPass left, and projectors read the depth and stencil of the opaque pass. When setup fails
 * or noRender is set, gpu_ stays null and onRender does nothing. The GL context must be current on
 * the calling thread.
 */
#include "platform/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/reflect/FieldTraits.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/GlObjects.h"
#include "platform/render/GpuResources.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProgramCache.h"
#include "platform/render/ShaderProgram.h"
#include "platform/render/Shaders.h"
#include "platform/render/SpriteBatch.h"
#include "platform/render/TextMesh.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/AssetStore.h"
#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiSystem.h"

namespace eng {

namespace {

// Bounds for the resolution a light asks for: a request of 0 gives a 64-texel map, one of 10000
// gives 4096.
constexpr int kMinShadowSize = 64;
constexpr int kMaxShadowSize = 4096;

Vec4 toVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Vec3 toVec3(const Color& c) { return {c.r, c.g, c.b}; }

// Does not clamp t: 0 gives a, 1 gives b, and values outside overshoot. The trail code passes an
// age already clamped to 0..1.
Color lerpColor(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The six planes of a view-projection (normal pointing inwards).
struct Frustum {
    std::array<Vec4, 6> planes;
    explicit Frustum(const Mat4& m) {
        // After the transpose, t[i] is row i of the matrix. A point is inside the left plane when
        // -w <= x in clip space, which is (row 3 + row 0) · p >= 0; the other five follow the same
        // way.
        Mat4 t = glm::transpose(m);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        // With normals of unit length, the dot product in sees is a distance in world units and
        // can be compared with a radius.
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    // False only when the sphere lies wholly behind one plane. With r = 2, a centre 1.5 behind a
    // plane is kept and one 2.5 behind is dropped. A sphere just outside a corner may pass, which
    // costs a draw but loses nothing visible.
    bool sees(const Vec3& c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

// Where a bounding sphere lies in the light's clip space: the light's projection is
// orthographic, so the sphere stays a circle, scaled per axis.
struct LightRect {
    // Lower and upper corner in clip units, where the whole map spans -1 to 1 on both axes.
    Vec2 lo, hi;
};
LightRect lightRect(const Mat4& lightViewProj, Vec3 centre, float radius) {
    const Mat4& m = lightViewProj;
    // No divide by w: under an orthographic projection it stays 1.
    const Vec2 c = Vec2(m * Vec4(centre, 1));
    // The length of a matrix row's xyz part tells how far a unit sphere reaches along that clip
    // axis. If the map covers 40 units to each side, the length is 1/40, and a radius of 2 reaches
    // 0.05.
    const Vec2 r =
        radius * Vec2(glm::length(Vec3(m[0][0], m[1][0], m[2][0])), glm::length(Vec3(m[0][1], m[1][1], m[2][1])));
    return {c - r, c + r};
}

// One mesh part to draw with one material.
struct DrawItem {
    // Null for shadow casters, which the depth program draws without a material. The pointers in
    // an item are borrowed from components, from the Frame's models or from Gpu's blob data, so
    // items must not outlive the frame they were made for.
    const Material* material;
    const Mesh* mesh;
    const std::shared_ptr<Mesh>* meshRef;
    int subMesh;
    bool receiveShadows;
    const Mat4* model;
    // Measured along the camera's forward axis to the centre of the bounds, not as a straight
    // line. The blended pass sorts by it; casters leave it 0.
    float distance;
    float radius;     // of its bounding sphere
    uint8_t stencil;  // the stencil bit of its object's layer when a projector ignores that layer
};

SpriteBatch::Vertex vertex(Vec3 p, Vec2 uv, const Color& c) { return {p, uv, toVec4(c), Vec4(0)}; }

// The fraction of a width at which text is anchored: 0 left, 1 right, 0.5 for the rest. The UI
// pass uses the same number for the layout and for the anchor inside the rectangle, so the two
// must agree.
float alignmentX(TextAlign a) { return a == TextAlign::Left ? 0.0f : a == TextAlign::Right ? 1.0f : 0.5f; }

}  // namespace

// The GL side of the renderer, built after the device so that a context exists. It keeps the
// targets, programs and scratch lists from frame to frame, and the passes talk to each other
// through its fields.
struct Renderer::Gpu {
    // Declared first: every program below is made through it.
    ProgramCache programs;
    // The lit program with each feature compiled in or out, made when first drawn with.
    enum LitFeature : unsigned { Textured = 1, Shadows = 2, Fog = 4, Gradient = 8, Specular = 16, Unlit = 32 };
    struct LitVariant {
        std::unique_ptr<ShaderProgram> program;
        // Starts at 0 like litView.serial, so useLit has to raise the serial before a variant is
        // first used, or the variant would count as up to date with no uniforms set.
        uint64_t view = 0;  // the view whose uniforms it holds
    };
    // Indexed by the feature mask itself: six flags give 64 combinations. A seventh flag needs 128
    // entries.
    std::array<LitVariant, 64> litVariants;
    // The uniforms every variant shares within one view (set on a variant when it is first used).
    struct LitView {
        // Filled by useLit once per lit pass; litProgram copies it to a variant only when that
        // variant is drawn with.
        Mat4 viewProj{1.0f}, lightViewProj{1.0f};
        Vec3 lightDir{0.0f}, lightColor{0.0f}, ambientSky{0.0f}, ambientGround{0.0f}, cameraPos{0.0f}, fogColor{0.0f};
        Vec2 fog{0.0f};
        float shadowStrength = 0;
        bool fogOn = false;
        uint64_t serial = 0;
    } litView;
    ShaderProgram depth{"depth", shaders::kPositionVertex, shaders::kDepthFragment, &programs};
    ShaderProgram projector{"projector", shaders::kPositionVertex, shaders::kProjectorFragment, &programs};
    ShaderProgram blob{"blob", shaders::kBlobVertex, shaders::kBlobFragment, &programs};
    // Made when a scene first shows a glow (most frames of most scenes have none).
    std::unique_ptr<ShaderProgram> glow;
    // The quad a blob lies on (the 10 x 10 plane, scaled to each box's footprint).
    std::shared_ptr<Mesh> blobPlane = Mesh::plane();
    // World matrices of the blob quads. Draw items point into this list, so it gets its full size
    // before an address is taken.
    std::vector<Mat4> blobModels;
    SpriteBatch sprites{programs};
    GpuResources resources;
    // One buffer of instance matrices for the mesh passes. Each pass refills it through upload
    // before it draws, so nothing in it carries over from one pass to the next.
    gl::Buffer instances = gl::makeBuffer();
    std::vector<Mat4> instanceData;

    // setSamples keeps the count within 0..8, so -1 can match no request and the first
    // ensureTarget always builds.
    int width = 0, height = 0, samples = -1;
    // drawFbo is the multisampled picture, present only at full scale with more than one sample.
    // resolveFbo is the single-sampled picture, which readPixels and the window copy read.
    // depthFbo receives a copy of the scene depth for the projectors.
    gl::Framebuffer drawFbo;
    gl::Renderbuffer msColor, msDepth;
    gl::Framebuffer resolveFbo;
    gl::Texture resolveColor;
    gl::Renderbuffer resolveDepth;
    gl::Framebuffer depthFbo;
    gl::Texture depthTexture;

    gl::Framebuffer shadowFbo;
    gl::Texture shadowMap;
    // 0 means no map yet; requests are at least kMinShadowSize, so the first one always builds it.
    int shadowSize = 0;
    Mat4 lightViewProj{1.0f};
    Vec4 shadowBox{0.0f};  // where the casters lie in the light's clip space (min x, min y, max x, max y)
    bool shadowsOn = false;

    std::shared_ptr<Font> regular, bold;
    // Keyed by path. A null value records a load that failed.
    std::unordered_map<std::string, std::shared_ptr<Texture>> uiTextures;
    std::vector<Font::Quad> glyphs;

    // The scene's own target when it is drawn smaller than the picture (multisampled when asked,
    // then resolved into sceneResolveFbo), stretched over the picture before the UI.
    int sceneWidth = 0, sceneHeight = 0;
    gl::Framebuffer sceneFbo, sceneResolveFbo;
    gl::Renderbuffer sceneColor, sceneDepth, sceneResolveColor;

    bool scaled() const { return sceneWidth != width || sceneHeight != height; }
    // The picture: the UI's target, and the scene's when it is drawn at full size.
    GLuint target() const { return samples > 1 && !scaled() ? drawFbo.id() : resolveFbo.id(); }
    // Three cases: at full scale with 4 samples, scene and UI both go to drawFbo; at full scale
    // with 0 or 1, both go to resolveFbo; at a reduced scale the scene goes to sceneFbo and the UI
    // to resolveFbo, so only the scene is multisampled.
    GLuint sceneTarget() const { return scaled() ? sceneFbo.id() : target(); }

    explicit Gpu(std::string programFolder) : programs(std::move(programFolder)) {
        projector.use();
        // A sampler uniform stays with its program, so the unit is set once. It must match the
        // GL_TEXTURE2 that projectorPass binds the depth copy to.
        projector.set("uDepth", 2);
    }

    // The shadow map and its framebuffer, made again when the light asks for another size.
    void ensureShadowMap(int size) {
        if (size == shadowSize) return;
        // Set ahead of the GL calls, so the next request for this size returns early and the map
        // is built once per change of size.
        shadowSize = size;
        shadowMap = gl::makeTexture();
        glBindTexture(GL_TEXTURE_2D, shadowMap.id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Sampling now returns the result of a depth comparison instead of the depth. With the
        // linear filter set above, neighbouring results are blended, which softens shadow edges;
        // in OpenGL ES 3 a depth texture with a linear filter is incomplete without this mode.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        shadowFbo = gl::makeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap.id(), 0);
        GLenum none = GL_NONE;
        // There is no colour attachment, so colour writes and reads are switched off for this
        // framebuffer.
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void ensureTarget(int w, int h, int sw, int sh, int s) {
        // Called every frame. w and h are the picture's size, sw and sh the scene's, s the sample
        // count; a change in one of them rebuilds the whole set, so attachments never differ in
        // size or samples from the fields.
        if (w == width && h == height && sw == sceneWidth && sh == sceneHeight && s == samples) return;
        width = w;
        height = h;
        sceneWidth = sw;
        sceneHeight = sh;
        samples = s;
        resolveFbo = gl::makeFramebuffer();
        resolveColor = gl::makeTexture();
        glBindTexture(GL_TEXTURE_2D, resolveColor.id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // The default minifying filter expects mipmaps, and this texture has a single level, so
        // without this line it would be incomplete for sampling.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        resolveDepth = gl::makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth.id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor.id(), 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, resolveDepth.id());
        // Multisampling belongs to whichever target the scene is drawn into. A scaled scene gets
        // its samples in makeScene, so the full-size multisampled buffers are dropped then, as
        // they are when s is 0 or 1.
        if (s > 1 && !scaled()) {
            drawFbo = gl::makeFramebuffer();
            msColor = gl::makeRenderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, msColor.id());
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
            msDepth = gl::makeRenderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, msDepth.id());
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH24_STENCIL8, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, drawFbo.id());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor.id());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth.id());
        } else {
            drawFbo.reset();
            msColor.reset();
            msDepth.reset();
        }
        // Relies on the size fields set above, as scaled() compares them.
        makeScene(s);
        depthFbo = gl::makeFramebuffer();
        depthTexture = gl::makeTexture();
        glBindTexture(GL_TEXTURE_2D, depthTexture.id());
        // Same size and same depth-stencil format as the scene's buffer: a depth blit, above all
        // one from a multisampled source, needs both to match.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, sw, sh, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
        // Blending the depths of two surfaces would give a point on neither, so texels are read
        // unfiltered.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, depthFbo.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthTexture.id(), 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void makeScene(int s) {
        // Everything goes first, so a return to full scale leaves no scene buffers behind.
        sceneFbo.reset();
        sceneColor.reset();
        sceneDepth.reset();
        sceneResolveFbo.reset();
        sceneResolveColor.reset();
        if (!scaled()) return;
        // Allocates for the renderbuffer bound at that moment, so each call must follow its bind.
        auto storage = [&](GLenum format) {
            if (s > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, sceneWidth, sceneHeight);
            else glRenderbufferStorage(GL_RENDERBUFFER, format, sceneWidth, sceneHeight);
        };
        sceneColor = gl::makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor.id());
        storage(GL_RGBA8);
        sceneDepth = gl::makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth.id());
        storage(GL_DEPTH24_STENCIL8);
        sceneFbo = gl::makeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo.id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor.id());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth.id());
        // A multisampled blit may not change the size, so a smaller scene is first resolved here
        // at its own size and then stretched.
        if (s > 1) {
            sceneResolveColor = gl::makeRenderbuffer();
            glBindRenderbuffer(GL_RENDERBUFFER, sceneResolveColor.id());
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sceneWidth, sceneHeight);
            sceneResolveFbo = gl::makeFramebuffer();
            glBindFramebuffer(GL_FRAMEBUFFER, sceneResolveFbo.id());
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneResolveColor.id());
        }
    }

    // Instance matrices of a run of items, then one instanced draw.
    void drawRun(const std::vector<DrawItem>& items, size_t begin, size_t end, GLsizei firstInstance, int& drawCalls) {
        // Only the first item is read for the mesh and part, so the items in [begin, end) must
        // share both. upload must have run on the same list in its present order, since
        // firstInstance is an index into that buffer.
        const DrawItem& it = items[begin];
        auto& g = resources.mesh(*it.meshRef, instances.id());
        glBindVertexArray(g.vao.id());
        // glVertexAttribPointer records the buffer bound at the time of the call, so this bind has
        // to come first.
        glBindBuffer(GL_ARRAY_BUFFER, instances.id());
        // A Mat4 fills four attribute slots, 3 to 6, one column each. The start of the run is put
        // into the byte offset, as OpenGL ES 3.0 draws have no first-instance argument: for
        // instance 5, column 2 begins at 5 * 64 + 2 * 16 = 352.
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(
                3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                reinterpret_cast<void*>(static_cast<uintptr_t>(firstInstance) * sizeof(Mat4) + i * sizeof(Vec4)));
        SubMesh sm = it.mesh->subMesh(it.subMesh);
        // The index offset is in bytes: a part that starts at index 36 begins at byte 144.
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(sm.firstIndex) * sizeof(uint32_t)),
                                static_cast<GLsizei>(end - begin));
        ++drawCalls;
    }

    void upload(const std::vector<DrawItem>& items) {
        // Item i of the list becomes matrix i of the buffer, so a list must be sorted before this
        // call and not after it. glBufferData replaces the whole store; draws already issued still
        // see the old contents.
        instanceData.clear();
        for (const auto& it : items) instanceData.push_back(*it.model);
        glBindBuffer(GL_ARRAY_BUFFER, instances.id());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(Mat4)), instanceData.data(),
                     GL_STREAM_DRAW);
    }

    // Whether an item's bounds reach where the casters lie in the shadow map.
    bool underCasters(const DrawItem& it) const {
        // Compares rectangles in the light's clip space and ignores depth, so it may say yes for
        // an object between the light and the casters but does not miss one that is shadowed. It
        // uses the box of the latest shadowPass and means something only while shadowsOn is true.
        const LightRect r = lightRect(lightViewProj, Vec3(*it.model * Vec4(it.mesh->bounds().center, 1)), it.radius);
        return r.hi.x >= shadowBox.x && r.hi.y >= shadowBox.y && r.lo.x <= shadowBox.z && r.lo.y <= shadowBox.w;
    }

    ShaderProgram& litProgram(unsigned features) {
        LitVariant& v = litVariants[features];
        // A combination is compiled the first time something needs it. A mask of 5 is Textured |
        // Fog, so its sources get the defines TEXTURED and FOG.
        if (!v.program) {
            std::string defines;
            for (const auto& [bit, name] :
                 {std::pair{Textured, "TEXTURED"}, std::pair{Shadows, "SHADOWS"}, std::pair{Fog, "FOG"},
                  std::pair{Gradient, "GRADIENT"}, std::pair{Specular, "SPECULAR"}, std::pair{Unlit, "UNLIT"}})
                if (features & bit) defines += std::string("#define ") + name + "\n";
            v.program =
                std::make_unique<ShaderProgram>("lit", shaders::withDefines(shaders::kLitVertex, defines),
                                                shaders::withDefines(shaders::kLitFragment, defines), &programs);
            v.program->use();
            // Texture units are fixed per program: 0 is filled by bindMaterial, 1 by useLit.
            v.program->set("uMainTex", 0);
            v.program->set("uShadowMap", 1);
        }
        ShaderProgram& p = *v.program;
        p.use();
        // The shared uniforms are sent once per lit pass and variant. Ten batches on one variant
        // set them once; after useLit raises the serial, the next use sends them again.
        if (v.view != litView.serial) {
            v.view = litView.serial;
            const LitView& l = litView;
            p.set("uViewProj", l.viewProj);
            p.set("uLightViewProj", l.lightViewProj);
            p.set("uLightDir", l.lightDir);
            p.set("uLightColor", l.lightColor);
            p.set("uAmbientSky", l.ambientSky);
            p.set("uAmbientGround", l.ambientGround);
            p.set("uShadowStrength", l.shadowStrength);
            p.set("uCameraPos", l.cameraPos);
            p.set("uFogColor", l.fogColor);
            p.set("uFog", l.fog);
        }
        return p;
    }

    // A material's colour and texture on the lit program made for what it uses.
    void bindMaterial(const DrawItem& it) {
        const Material& m = *it.material;
        // Picks the smallest feature set the item needs, then sets the uniforms for that variant.
        // A uniform tied to a feature is set only when the feature is compiled in.
        const bool unlit = m.shader == "Unlit";
        const float gloss = m.getFloat("_Glossiness");
        const bool gradient = m.hasProperty("_ColorTop");
        auto tex = m.mainTexture();
        unsigned features = 0;
        if (tex) features |= Textured;
        if (gradient) features |= Gradient;
        // Fog applies unless the material opts out: without a "_Fog" property it is on, with the
        // value 0 it is off.
        if (litView.fogOn && (!m.hasProperty("_Fog") || m.getFloat("_Fog") > 0)) features |= Fog;
        // An unlit material gets neither shadows nor highlights, whatever its gloss or the item's
        // receiveShadows say.
        if (unlit) features |= Unlit;
        else {
            // shadowsOn is asked again here because blended items arrive with the renderer's own
            // flag, while the opaque pass has already narrowed its items.
            if (it.receiveShadows && shadowsOn) features |= Shadows;
            if (gloss != 0) features |= Specular;
        }
        ShaderProgram& lit = litProgram(features);
        lit.set("uColor", toVec4(m.color()));
        if (features & Specular) lit.set("uGloss", gloss);
        if (gradient) {
            lit.set("uColorTop", toVec4(m.getColor("_ColorTop")));
            lit.set("uGradientY", Vec2(m.getFloat("_GradientBottom"), m.getFloat("_GradientTop")));
        }
        glActiveTexture(GL_TEXTURE0);
        // Binds 0 when the material has no texture, so the one from the batch before does not
        // linger on the unit.
        glBindTexture(GL_TEXTURE_2D, tex ? resources.texture(tex.shared()) : 0);
    }

    GLuint atlas(const Font& font) {
        return resources.alphaTexture(&font, font.atlasWidth(), font.atlasHeight(), font.atlas().data());
    }

    // Text in the world: in its object's x-y plane, or turned to face the camera.
    void addText(const TextMesh& tm, const Quat& camRot) {
        // Empty or fully transparent text leaves before the font atlas is touched.
        if (tm.text.empty() || tm.color.a <= 0) return;
        const Font& font = tm.bold ? *bold : *regular;
        const GLuint tex = atlas(font);
        const Transform& tr = tm.transform();
        // Text that faces the camera takes the camera's rotation in place of the object's, but
        // keeps the object's position and scale.
        const Mat4 model = tm.faceCamera ? glm::translate(Mat4(1.0f), tr.position()) * glm::mat4_cast(camRot) *
                                               glm::scale(Mat4(1.0f), tr.lossyScale())
                                         : tr.localToWorldMatrix();
        // A scratch list shared with the UI pass, so old quads must go before the layout fills it.
        glyphs.clear();
        font.layout(tm.text, tm.size, alignmentX(tm.alignment), glyphs);
        auto at = [&](float x, float y) { return Vec3(model * Vec4(x, y, 0, 1)); };
        const Color& c = tm.color;
        for (const auto& q : glyphs)
            sprites.quad(vertex(at(q.min.x, q.min.y), q.uvMin, c),
                         vertex(at(q.min.x, q.max.y), {q.uvMin.x, q.uvMax.y}, c),
                         vertex(at(q.max.x, q.max.y), q.uvMax, c),
                         vertex(at(q.max.x, q.min.y), {q.uvMax.x, q.uvMin.y}, c), tex, SpriteBatch::Glyphs);
    }

    // Loads a UI picture on first use and remembers the outcome under its path.
    GLuint uiTexture(Engine& e, const std::string& path) {
        auto it = uiTextures.find(path);
        if (it == uiTextures.end()) {
            std::shared_ptr<Texture> t;
            try {
                t = e.assets().load<Texture>(path).shared();
            } catch (const std::exception& ex) {
                // The null stored below keeps a broken path from being loaded and logged again on
                // every frame. The 0 returned for it makes addUiImage draw the rectangle in plain
                // colour.
                e.log().error(std::string("UI texture: ") + ex.what());
            }
            it = uiTextures.emplace(path, t).first;
        }
        return it->second ? resources.texture(it->second) : 0;
    }
};

Renderer::Renderer(Engine& engine, bool headless, bool noRender) : engine_(engine) {
    // Leaves device_ and gpu_ null, the state the other methods test for.
    if (noRender) return;
    try {
        // The device comes first because building Gpu already compiles programs and makes GL
        // objects, which needs a context.
        device_ = GraphicsDevice::acquire(headless);
        // No data folder (tests' engines), no kept programs.
        const std::string& data = engine.config().dataDir;
        gpu_ = std::make_unique<Gpu>(data.empty() ? std::string() : data + "/shader-programs");
        std::string dir = engine.config().contentDir;
        gpu_->regular = Font::dejaVu(false, dir);
        gpu_->bold = Font::dejaVu(true, dir);
        engine.log().info("renderer: " + device_->description() +
                          (device_->headless() ? ", offscreen" : ", in a window"));
        // Multisampling costs a software renderer about as much as the rest of the frame, so
        // offscreen pictures and CPU renderers go without it unless setSamples asks for it.
        samples_ = device_->headless() || device_->software() ? 0 : 4;
    } catch (const std::exception& ex) {
        engine.log().error(std::string("renderer: nothing will be drawn: ") + ex.what());
        // GL objects have to be released while their context exists, so gpu_ goes before device_.
        // A half-built renderer is thereby reduced to the same state as noRender.
        gpu_.reset();
        device_.reset();
    }
}

Renderer::~Renderer() = default;

// Null when nothing is drawn.
const ProgramCache* Renderer::programCache() const { return gpu_ ? &gpu_->programs : nullptr; }

bool Renderer::windowed() const { return device_ && !device_->headless(); }
SDL_Window* Renderer::window() const { return windowed() ? device_->window() : nullptr; }

void Renderer::setResolution(int width, int height) {
    // In a window the size follows the drawable, read afresh each frame, so a request counts only
    // offscreen. Zero and negative sizes become 1.
    if (windowed()) return;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// 0 and 1 both mean no multisampling, as the target code asks for more than 1. The change takes
// effect when the next frame calls ensureTarget.
void Renderer::setSamples(int samples) { samples_ = std::clamp(samples, 0, 8); }

// The lower bound keeps at least a quarter of the width and height; the upper one keeps the scene
// from being drawn larger than the picture.
void Renderer::setRenderScale(float scale) { renderScale_ = std::clamp(scale, 0.25f, 1.0f); }

Vec2 Renderer::windowToPixels(Vec2 w) const {
    // Starts from the picture's own size, which applies offscreen when there is no UI either; the
    // mapping then only flips y.
    Vec2 win{static_cast<float>(width_), static_cast<float>(height_)};
    if (windowed()) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(device_->window(), &ww, &wh);
        // At least 1, since both are divisors below.
        win = {static_cast<float>(std::max(ww, 1)), static_cast<float>(std::max(wh, 1))};
    } else if (auto* ui = engine_.findSubsystem<UiSystem>()) {
        win = ui->screenSize();
    }
    // Window points have y down, pixels y up. With a window of 800 x 600 and a picture of 1600 x
    // 1200, the point (200, 150) becomes (400, 1200 - 300) = (400, 900).
    return {w.x * static_cast<float>(width_) / win.x,
            static_cast<float>(height_) - w.y * static_cast<float>(height_) / win.y};
}

namespace {

// The values used for settings a scene leaves out. Equal fogStart and fogEnd mean no fog, so fog
// is off by default. fogColor is optional so that a missing colour can be told from a given one.
struct SceneLighting {
    Color ambientSky{0.62f, 0.68f, 0.78f, 1};
    Color ambientGround{0.36f, 0.33f, 0.30f, 1};
    std::optional<Color> fogColor;
    float fogStart = 0;
    float fogEnd = 0;
    float glowStrength = 1;
};

// One reading for the check before a load and for applying after it.
SceneLighting readLighting(const nlohmann::json& s, std::vector<SettingProblem>* out) {
    SceneLighting l;
    // Settings that are not a JSON object, null included, give the defaults.
    if (!s.is_object()) return l;
    readSetting(s, "ambientSkyColor", "", out, [&](const Json& v) { l.ambientSky = readColor(v); });
    readSetting(s, "ambientGroundColor", "", out, [&](const Json& v) { l.ambientGround = readColor(v); });
    readSetting(s, "fogColor", "", out, [&](const Json& v) { l.fogColor = readColor(v); });
    readSetting(s, "fogStart", "", out, [&](const Json& v) { l.fogStart = readFloat(v); });
    readSetting(s, "fogEnd", "", out, [&](const Json& v) { l.fogEnd = readFloat(v); });
    readSetting(s, "glowStrength", "", out, [&](const Json& v) { l.glowStrength = readFloat(v); });
    return l;
}

}  // namespace

void Renderer::checkSceneSettings(const nlohmann::json& settings, std::vector<SettingProblem>& out) const {
    // The values are dropped; only the problems gathered in out matter here.
    readLighting(settings, &out);
}

void Renderer::onSceneLoaded(Engine&, const nlohmann::json& s) {
    const SceneLighting l = readLighting(s, nullptr);
    ambientSky = l.ambientSky;
    ambientGround = l.ambientGround;
    // Without a colour of its own, a scene keeps the renderer's present one. The other settings
    // are overwritten, so nothing else carries over from the scene before.
    if (l.fogColor) fogColor = *l.fogColor;
    fogStart = l.fogStart;
    fogEnd = l.fogEnd;
    glowStrength = l.glowStrength;
}

RgbaImage Renderer::readPixels() const {
    RgbaImage img;
    // An image of width 0 is the sign for no picture, and saveScreenshot tests for it.
    if (!gpu_ || framesDrawn_ == 0) return img;
    // Takes the size of the buffers as last drawn, not width_ and height_, which setResolution may
    // have changed since.
    img.width = gpu_->width;
    img.height = gpu_->height;
    img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    // glReadPixels cannot read a multisampled framebuffer; present has already resolved the
    // picture into this one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->resolveFbo.id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; images run top-down.
    const size_t row = static_cast<size_t>(img.width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from both ends towards the middle. With a height of 5 it swaps 0 with 4 and 1
    // with 3, and row 2 stays.
    for (int y = 0; y < img.height / 2; ++y) {
        uint8_t* a = img.pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = img.pixels.data() + static_cast<size_t>(img.height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    // Blending can leave alpha below 255 in the target; the image is made fully opaque.
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

bool Renderer::saveScreenshot(const std::string& path) {
    if (!gpu_) {
        engine_.log().error("screenshot '" + path + "' not written: nothing is drawn");
        return false;
    }
    RgbaImage img = readPixels();
    if (img.width == 0) {
        engine_.log().error("screenshot '" + path + "' not written: no frame drawn yet");
        return false;
    }
    // savePng reports success with an empty string and otherwise gives the reason.
    if (const std::string why = img.savePng(path); !why.empty()) {
        engine_.log().error("screenshot '" + path + "' cannot be written: " + why);
        return false;
    }
    engine_.log().info("screenshot " + path);
    return true;
}

// What one frame draws, found once for every camera.
struct Renderer::Frame {
    // Lives for one onRender call and borrows its component pointers from the engine, so it must
    // not be kept. Cameras are sorted by depth.
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshes;
    // Parallel to meshes: models[i] belongs to meshes[i]. Draw items hold addresses into this
    // list, so it must not grow or move once collect has returned.
    std::vector<Mat4> models;  // the meshes' world matrices
    std::vector<TrailRenderer*> trails;
    std::vector<ParticleSystem*> particles;
    std::vector<TextMesh*> texts;
    const Light* light = nullptr;  // the first one
    // This direction and the colour below light a scene that has no Light.
    Vec3 lightDir{0.3f, -0.8f, 0.5f};
    Vec3 lightColor{0.9f, 0.9f, 0.9f};
    float shadowStrength = 0;
    bool shadows = false;
    double now = 0;
    // Layers that some projector ignores, each with a stencil bit of its own (the first eight;
    // an opaque object of such a layer marks its pixels with it, and the projector skips them).
    std::array<uint8_t, 32> layerStencil{};
    bool marksLayers = false;
    uint8_t stencilOf(uint32_t layers) const {
        // Joins the bits of the layers named in a mask. If layer 3 holds bit 1 and layer 5 holds
        // bit 2, a mask with both gives 3; a layer without a bit adds nothing.
        uint8_t bits = 0;
        for (int l = 0; l < 32; ++l)
            if (layers & (1u << l)) bits |= layerStencil[static_cast<size_t>(l)];
        return bits;
    }
};

// One camera's matrices and what it sees.
struct Renderer::View {
    // Made anew for each camera. The four lists are its own copies, so the passes may sort and
    // change them without touching the Frame.
    const Camera* camera = nullptr;
    Mat4 viewProj{1.0f};
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    std::vector<DrawItem> opaque, blended, projectors, glows;
};

namespace {

float boundingRadius(const Mesh& m, const Transform& t) {
    // abs covers mirrored objects, whose scale is negative. A plane with extents (5, 0, 5) at
    // scale 2 gives a radius of about 14.14; the small addition keeps a mesh without extent from
    // having a radius of 0.
    Vec3 s = glm::abs(t.lossyScale());
    return glm::length(m.bounds().extents * s) + 1e-3f;
}

// The light's view-projection for the shadow map, fitted around where the camera looks.
Mat4 shadowViewProj(Vec3 lightDir, float radius, Vec3 camPos, Vec3 fwd, int mapSize) {
    // By default the map is centred one radius ahead of the camera.
    Vec3 focus = camPos + fwd * radius;
    // A camera looking down is fitted around the point where its view meets the height y = 0
    // instead: from a height of 10 with fwd.y = -0.5 that is 20 units along the view, capped at
    // two radii. The threshold avoids dividing by nearly zero when the view is level.
    if (fwd.y < -0.05f) focus = camPos + fwd * std::min(-camPos.y / fwd.y, radius * 2.0f);
    // lookAt cannot build a frame from an up vector parallel to the view, so a nearly vertical
    // light uses z.
    Vec3 up = std::abs(lightDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    // Placed at the origin, so it only rotates. The texel grid then stays fixed in the world while
    // the camera moves, which the snapping below depends on.
    Mat4 lightView = glm::lookAt(Vec3(0), lightDir, up);
    // Snap the focus to whole shadow texels so the shadows do not shimmer as the camera moves.
    float texel = 2 * radius / static_cast<float>(mapSize);
    Vec3 f = Vec3(lightView * Vec4(focus, 1));
    // With a radius of 20 and 2048 texels, one texel is 40 / 2048, about 0.0195 units, and the
    // focus moves in steps of that.
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    // The light looks along negative z, so -f.z is the distance to the focus. Four radii before
    // and behind it take in casters that stand well outside the square but towards the light.
    Mat4 lightProj =
        glm::ortho(f.x - radius, f.x + radius, f.y - radius, f.y + radius, -f.z - radius * 4, -f.z + radius * 4);
    return lightProj * lightView;
}

// A ribbon facing the camera through the trail's points and the object's position now.
void addTrail(SpriteBatch& sb, const TrailRenderer& t, Vec3 camPos, double now) {
    // A copy, because the object's present position may be added to it.
    std::vector<TrailRenderer::Point> pts = t.points();
    Vec3 head = t.transform().position();
    // Joins the ribbon to the object while it emits. A head that has hardly moved is left out, as
    // two equal points have no direction between them.
    if (t.emitting && (pts.empty() || math::distance(pts.back().position, head) > 1e-4f)) pts.push_back({head, now});
    if (pts.size() < 2) return;
    // Keeps the division in ageAt defined when the trail's time is 0.
    const float life = std::max(t.time, 1e-4f);
    auto ageAt = [&](size_t i) { return std::clamp(static_cast<float>(now - pts[i].time) / life, 0.0f, 1.0f); };
    auto side = [&](size_t i) {
        // The direction at a point runs from its neighbour before to its neighbour after; at
        // either end the point itself stands in for the missing one.
        Vec3 tangent = pts[std::min(i + 1, pts.size() - 1)].position - pts[i > 0 ? i - 1 : 0].position;
        // At right angles to both the trail and the line to the camera, so the ribbon shows its
        // broad side. The result is half the width, laid off to both sides of the point.
        Vec3 s = glm::cross(tangent, camPos - pts[i].position);
        float w = t.startWidth + (t.endWidth - t.startWidth) * ageAt(i);
        return math::normalized(s) * (w * 0.5f);
    };
    auto colorAt = [&](size_t i) { return lerpColor(t.startColor, t.endColor, ageAt(i)); };
    Vec3 s0 = side(0);
    Color c0 = colorAt(0);
    for (size_t i = 1; i < pts.size(); ++i) {
        Vec3 s1 = side(i);
        Color c1 = colorAt(i);
        sb.quad(vertex(pts[i - 1].position - s0, {0, 0}, c0), vertex(pts[i - 1].position + s0, {0, 1}, c0),
                vertex(pts[i].position + s1, {1, 1}, c1), vertex(pts[i].position - s1, {1, 0}, c1), 0,
                SpriteBatch::Plain);
        // The far edge of this piece is the near edge of the next, so pieces meet without gaps and
        // each edge is worked out once.
        s0 = s1;
        c0 = c1;
    }
}

// Every particle as a quad facing the camera: a soft dot, or a piece of paper flipping over.
void addParticles(SpriteBatch& sb, const ParticleSystem& ps, Vec3 camRight, Vec3 camUp) {
    for (const auto& p : ps.particles()) {
        Color c = p.color;
        float life = p.age / p.lifetime;
        // Fading takes the last 30% of the life: at 0.85 the alpha is multiplied by 1 - 0.15 / 0.3
        // = 0.5, and at 1 it reaches 0.
        if (ps.fadeOut && life > 0.7f) c.a *= std::max(0.0f, 1 - (life - 0.7f) / 0.3f);
        float a = glm::radians(p.angle);
        // Turns the camera's right and up axes by the particle's angle within the picture plane;
        // each comes out half the particle's size long, measured from the centre.
        Vec3 r = (camRight * std::cos(a) + camUp * std::sin(a)) * p.size * 0.5f;
        Vec3 u = (camUp * std::cos(a) - camRight * std::sin(a)) * p.size * 0.5f;
        if (ps.confetti) {
            // The width swings between 35% and 100% as the angle grows, which looks like paper
            // tumbling although the quad still faces the camera. The factor 1.7 keeps the swing
            // out of step with the turn itself.
            r *= 0.35f + 0.65f * std::abs(std::cos(a * 1.7f));
            u *= 0.6f;
        }
        sb.quad(vertex(p.position - r - u, {0, 0}, c), vertex(p.position - r + u, {0, 1}, c),
                vertex(p.position + r + u, {1, 1}, c), vertex(p.position + r - u, {1, 0}, c), 0,
                ps.confetti ? SpriteBatch::Plain : SpriteBatch::Dot);
    }
}

// Canvas pixels (y down) for the UI pass.
SpriteBatch::Vertex canvasVertex(float x, float y, Vec2 uv, const Color& c) {
    return {{x, y, 0}, uv, toVec4(c), Vec4(0)};
}

// An image's visible part, its texture cut as its fill cuts it so that the texture is not squeezed.
void addUiImage(SpriteBatch& sb, const UiDrawItem& it, GLuint texture) {
    const CanvasRect& r = it.rect;
    float fill = std::clamp(it.fill, 0.0f, 1.0f);
    float x0 = r.x, x1 = r.x + r.w * fill, u0 = 0, u1 = fill;
    // Filled from the right, the left edge moves instead: at a fill of 0.25 the quad starts at r.x
    // + 0.75 * r.w and the texture at u = 0.75, so the visible quarter shows its own part of the
    // picture.
    if (it.fillOrigin == FillOrigin::Right) x0 = r.x + r.w * (1 - fill), x1 = r.x + r.w, u0 = 1 - fill, u1 = 1;
    auto mode = texture ? SpriteBatch::Textured : SpriteBatch::Plain;
    // Texture rows run from the top, as canvas rows do.
    sb.quad(canvasVertex(x0, r.y, {u0, 0}, it.color), canvasVertex(x1, r.y, {u1, 0}, it.color),
            canvasVertex(x1, r.y + r.h, {u1, 1}, it.color), canvasVertex(x0, r.y + r.h, {u0, 1}, it.color), texture,
            mode);
}

// Laid-out glyphs at a canvas point (the block's vertical middle, the line's alignment point).
void addUiGlyphs(SpriteBatch& sb, const std::vector<Font::Quad>& glyphs, GLuint atlas, Vec2 at, const Color& c) {
    for (const auto& q : glyphs) {
        // Layout has y up and the canvas y down, so the glyph's top gives the smaller canvas y: at
        // 100, a glyph from -2 to 10 covers 90 to 102. The v coordinates swap along with it.
        float x0 = at.x + q.min.x, x1 = at.x + q.max.x, y0 = at.y - q.max.y, y1 = at.y - q.min.y;
        sb.quad(canvasVertex(x0, y0, {q.uvMin.x, q.uvMax.y}, c), canvasVertex(x1, y0, q.uvMax, c),
                canvasVertex(x1, y1, {q.uvMax.x, q.uvMin.y}, c), canvasVertex(x0, y1, q.uvMin, c), atlas,
                SpriteBatch::Glyphs);
    }
}

}  // namespace

void Renderer::onRender(Engine& e) {
    if (!gpu_) return;
#if defined(__ANDROID__)
    if (e.paused()) return;  // the surface is gone while the app is in the background
#endif
    // In on-request mode each request buys one frame: exchange reads the flag and clears it.
    // Otherwise the test stops at onRequest_ and the flag is left alone.
    if (onRequest_ && !std::exchange(requested_, false)) return;
    // Cleared only once a frame is sure to be drawn, so a skipped call keeps the numbers of the
    // last one.
    stats_ = {};
    const Frame frame = collect(e);
    startPicture(e, frame);
    for (const Camera* cam : frame.cameras) {
        View view = cameraView(*cam, frame);
        // Has to run before the lit passes of the same camera, as the map is fitted to this view
        // and the next camera draws over it.
        shadowPass(frame, view);
        opaquePass(frame, view);
        projectorPass(frame, view);
        blendedPass(frame, view);
        glowPass(view);
        effectsPass(frame, view);
    }
    // Follows the last camera and precedes the UI, so the UI is drawn at the picture's full
    // resolution over the stretched scene.
    finishScene();
    uiPass(e);
    present();
}

Renderer::Frame Renderer::collect(Engine& e) {
    Frame f;
    for (Component* c : e.components()) {
        if (!c->isActiveAndEnabled() || c->destroyed()) continue;
        // Compares the exact class, so an object of a class derived from one of these is not
        // collected.
        const std::type_info& t = typeid(*c);
        if (t == typeid(MeshRenderer)) f.meshes.push_back(static_cast<MeshRenderer*>(c));
        else if (t == typeid(Camera)) f.cameras.push_back(static_cast<Camera*>(c));
        else if (t == typeid(Light)) {
            // The first active light found wins; further ones are ignored.
            if (!f.light) f.light = static_cast<Light*>(c);
        } else if (t == typeid(TrailRenderer)) f.trails.push_back(static_cast<TrailRenderer*>(c));
        else if (t == typeid(ParticleSystem)) f.particles.push_back(static_cast<ParticleSystem*>(c));
        else if (t == typeid(TextMesh)) f.texts.push_back(static_cast<TextMesh*>(c));
    }
    // Lower depth is drawn first; the stable sort leaves cameras of equal depth in component
    // order.
    std::stable_sort(f.cameras.begin(), f.cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // World matrices once per frame for every camera and the shadow pass.
    f.models.resize(f.meshes.size());
    for (size_t i = 0; i < f.meshes.size(); ++i) f.models[i] = f.meshes[i]->transform().localToWorldMatrix();
    if (const Light* l = f.light) {
        f.lightDir = math::normalized(l->direction());
        // A light without a usable direction shines straight down, since normalizing a zero vector
        // below would give NaN.
        if (f.lightDir == Vec3(0)) f.lightDir = {0, -1, 0};
        f.lightColor = toVec3(l->color) * l->intensity;
        f.shadowStrength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
        // Shadows of strength 0 would not show, so the whole shadow pass is skipped for them.
        f.shadows = l->shadows && f.shadowStrength > 0;
    }
    f.lightDir = glm::normalize(f.lightDir);
    f.now = e.time().time();
    // The union of the layers that the projector materials in use ignore, not just those one
    // camera sees, so the marks are the same for every camera.
    uint32_t ignored = 0;
    for (const MeshRenderer* r : f.meshes)
        for (const auto& m : r->drawnMaterials())
            if (const Material* mat = m.tryGet(); mat && mat->shader == "Projector") ignored |= mat->ignoreLayers;
    int bit = 0;
    // Bits go to ignored layers in rising order: if 2 and 9 are ignored, layer 2 gets bit 1 and
    // layer 9 gets bit 2. The stencil buffer has eight bits, which is where the limit comes from.
    for (int l = 0; l < 32 && bit < 8; ++l)
        if (ignored & (1u << l)) f.layerStencil[static_cast<size_t>(l)] = static_cast<uint8_t>(1u << bit++);
    f.marksLayers = bit > 0;
    return f;
}

void Renderer::startPicture(Engine& e, const Frame& frame) {
    if (windowed()) {
        // Read every frame, so a resized window is followed without an event. The lower bound of 1
        // keeps buffer sizes and divisions valid.
        device_->drawableSize(width_, height_);
        width_ = std::max(width_, 1);
        height_ = std::max(height_, 1);
        if (auto* ui = e.findSubsystem<UiSystem>()) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(device_->window(), &ww, &wh);
            // The UI is given the window's size in window units, which on a high-density display
            // differs from the pixel size above.
            if (ww > 0 && wh > 0) ui->setScreenSize({static_cast<float>(ww), static_cast<float>(wh)});
        }
    }
    auto scaledSize = [&](int n) {
        // Rounds to the nearest pixel: 1001 at scale 0.5 gives 501. Never 0, whatever the scale.
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(n) * renderScale_)));
    };
    gpu_->ensureTarget(width_, height_, scaledSize(width_), scaledSize(height_), samples_);
    bindPicture();
    if (frame.cameras.empty()) {
        glClearColor(0.08f, 0.09f, 0.11f, 1);
        // glClear obeys the depth mask, and the passes of an earlier frame may have left it off.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

void Renderer::bindTarget() {
    // Called at the start of each scene pass, because the shadow map and the depth copy change the
    // framebuffer and the viewport.
    glBindFramebuffer(GL_FRAMEBUFFER, gpu_->sceneTarget());
    glViewport(0, 0, gpu_->sceneWidth, gpu_->sceneHeight);
}

void Renderer::bindPicture() {
    // The full-size counterpart of bindTarget, used to start the frame and for the UI.
    glBindFramebuffer(GL_FRAMEBUFFER, gpu_->target());
    glViewport(0, 0, width_, height_);
}

void Renderer::finishScene() {
    Gpu& g = *gpu_;
    // At full scale the scene was drawn into the picture itself and there is nothing to move.
    if (!g.scaled()) return;
    GLuint scene = g.sceneFbo.id();
    // Samples are resolved at equal size first, then the result is stretched.
    if (g.samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.sceneResolveFbo.id());
        glBlitFramebuffer(0, 0, g.sceneWidth, g.sceneHeight, 0, 0, g.sceneWidth, g.sceneHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        scene = g.sceneResolveFbo.id();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo.id());
    // At scale 0.5 and 1600 x 900 this spreads 800 x 450 pixels over the picture with smoothing.
    // Only colour is copied, which the linear filter requires.
    glBlitFramebuffer(0, 0, g.sceneWidth, g.sceneHeight, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

Renderer::View Renderer::cameraView(const Camera& cam, const Frame& frame) {
    View v;
    v.camera = &cam;
    // Right to left: world to camera, then camera to clip space. The culling planes are taken from
    // this same matrix.
    v.viewProj = cam.projectionMatrix() * cam.worldToCameraMatrix();
    v.position = cam.transform().position();
    v.rotation = cam.transform().rotation();
    const Vec3 forward = v.rotation * math::kForward;
    const Frustum frustum(v.viewProj);
    for (size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshRenderer* r = frame.meshes[i];
        const auto& meshRef = r->mesh.shared();
        if (!meshRef) continue;
        const Mat4& model = frame.models[i];
        Vec3 centre = Vec3(model * Vec4(meshRef->bounds().center, 1));
        const float radius = boundingRadius(*meshRef, r->transform());
        // Tests the bounding sphere, so a mesh with several materials is culled or kept as a whole
        // and counted once.
        if (!frustum.sees(centre, radius)) {
            ++stats_.culled;
            continue;
        }
        ++stats_.meshesDrawn;
        const auto& mats = r->drawnMaterials();
        const int layer = r->gameObject().layer();
        // Layer numbers outside 0..31 have no slot in the table and leave no mark.
        const uint8_t stencil = layer >= 0 && layer < 32 ? frame.layerStencil[static_cast<size_t>(layer)] : 0;
        // Material m draws part m. When there are more materials than parts, the extra ones draw
        // the last part again: two parts and three materials give parts 0, 1, 1.
        for (size_t m = 0; m < mats.size(); ++m) {
            const Material* mat = mats[m].tryGet();
            if (!mat) continue;
            DrawItem item{mat,
                          meshRef.get(),
                          &meshRef,
                          std::min(static_cast<int>(m), meshRef->subMeshCount() - 1),
                          r->receiveShadows,
                          &model,
                          glm::dot(centre - v.position, forward),
                          radius,
                          stencil};
            // The shader's name decides before the transparent flag, so a glow marked transparent
            // still goes to the glow pass.
            if (mat->shader == "Projector") v.projectors.push_back(item);
            else if (mat->shader == "Glow") v.glows.push_back(item);
            else if (mat->transparent) v.blended.push_back(item);
            else v.opaque.push_back(item);
        }
    }
    return v;
}

void Renderer::shadowPass(const Frame& frame, const View& view) {
    Gpu& g = *gpu_;
    // Cleared first, so that each early return below leaves receivers without a map.
    g.shadowsOn = false;
    if (!frame.shadows) return;
    const Light& light = *frame.light;
    const int size = std::clamp(light.shadowResolution, kMinShadowSize, kMaxShadowSize);
    g.ensureShadowMap(size);
    // The map covers a square of half the shadow distance to each side of the focus, at least 1
    // unit.
    g.lightViewProj = shadowViewProj(frame.lightDir, std::max(1.0f, light.shadowDistance * 0.5f), view.position,
                                     view.rotation * math::kForward, size);

    const Frustum lightFrustum(g.lightViewProj);
    std::vector<DrawItem> casters;
    // An inside-out box: the first caster's rectangle replaces both corners, and later ones widen
    // it.
    Vec2 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < frame.meshes.size(); ++i) {
        const MeshRenderer* r = frame.meshes[i];
        const auto& meshRef = r->mesh.shared();
        if (!meshRef || !r->castShadows || !light.shadowCasters.contains(r->gameObject().layer())) continue;
        // One solid material is enough to cast. Objects made only of transparent, projector or
        // glow materials cast nothing.
        bool solid = false;
        for (const auto& m : r->drawnMaterials())
            if (const Material* mat = m.tryGet();
                mat && !mat->transparent && mat->shader != "Projector" && mat->shader != "Glow")
                solid = true;
        if (!solid) continue;
        Vec3 centre = Vec3(frame.models[i] * Vec4(meshRef->bounds().center, 1));
        const float radius = boundingRadius(*meshRef, r->transform());
        // Uses the light's frustum and not the camera's, so an object out of view can still throw
        // its shadow into it.
        if (!lightFrustum.sees(centre, radius)) continue;
        casters.push_back({nullptr, meshRef.get(), &meshRef, 0, false, &frame.models[i], 0, radius, 0});
        const LightRect rect = lightRect(g.lightViewProj, centre, radius);
        lo = glm::min(lo, rect.lo);
        hi = glm::max(hi, rect.hi);
    }
    if (casters.empty()) return;  // nothing to darken: receivers skip the map
    // A texel wider on each side for the filter.
    const float texel = 2.0f / static_cast<float>(size);
    // Clip space is 2 wide, so one texel is 2 / size: about 0.002 for a map of 1024.
    g.shadowBox = Vec4(lo - texel, hi + texel);
    // Puts equal meshes side by side, so that each mesh takes one instanced draw. The order by
    // address has no other meaning.
    std::sort(casters.begin(), casters.end(), [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });

    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo.id());
    glViewport(0, 0, size, size);
    // Depth writes must be on before the clear, or the old map would survive it.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Both sides of a surface cast, so an open or flat mesh still throws a shadow when the light
    // meets its back.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths a little away from the light, more on steep surfaces, so that lit
    // surfaces do not shadow themselves in stripes.
    glPolygonOffset(1.5f, 3.0f);
    g.depth.use();
    g.depth.set("uViewProj", g.lightViewProj);
    g.upload(casters);
    for (size_t b = 0; b < casters.size();) {
        size_t end = b;
        while (end < casters.size() && casters[end].mesh == casters[b].mesh) ++end;
        g.drawRun(casters, b, end, static_cast<GLsizei>(b), stats_.drawCalls);
        b = end;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Set last: from here on lightViewProj, shadowBox and the map agree, and the lit passes may
    // use them.
    g.shadowsOn = true;
}

void Renderer::useLit(const Frame& frame, const View& view) {
    // Gathers the uniforms for one lit pass. It must run after shadowPass and before the first
    // bindMaterial of the pass.
    Gpu& g = *gpu_;
    Gpu::LitView& l = g.litView;
    l.viewProj = view.viewProj;
    l.lightViewProj = g.lightViewProj;
    l.lightDir = frame.lightDir;
    l.lightColor = frame.lightColor;
    l.ambientSky = toVec3(ambientSky);
    l.ambientGround = toVec3(ambientGround);
    l.shadowStrength = g.shadowsOn ? frame.shadowStrength : 0.0f;
    l.cameraPos = view.position;
    l.fogColor = toVec3(fogColor);
    l.fog = Vec2(fogStart, fogEnd);
    // Fog needs a range: an end at or before the start turns it off, and with it the Fog feature
    // in bindMaterial.
    l.fogOn = fogEnd > fogStart;
    // Makes the uniforms held by every variant count as old.
    ++l.serial;
    glActiveTexture(GL_TEXTURE1);
    // Stays on unit 1 for the whole pass, because bindMaterial touches only unit 0.
    glBindTexture(GL_TEXTURE_2D, g.shadowMap.id());
}

void Renderer::opaquePass(const Frame& frame, View& view) {
    Gpu& g = *gpu_;
    bindTarget();
    const Color& clear = view.camera->clearColor;
    glClearColor(clear.r, clear.g, clear.b, 1);
    // The clear below obeys both masks. Depth writes may still be off from the frame or camera
    // before, so both are opened first.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Triangles that run clockwise on the screen are the front ones here; the default is the
    // reverse and would cull the visible sides.
    glFrontFace(GL_CW);
    // The nearest surface leaves its layer's stencil bit (0 for layers no projector ignores).
    if (frame.marksLayers) {
        glEnable(GL_STENCIL_TEST);
        // Writes only where the depth test passes, so after the pass each pixel holds the mark of
        // its nearest opaque surface, whatever the drawing order.
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    }
    useLit(frame, view);
    // Batched by material, mesh, part and layer mark, each batch one instanced draw.
    auto& items = view.opaque;
    // What lies outside every caster's shadow does not read the map.
    for (DrawItem& it : items)
        if (it.receiveShadows) it.receiveShadows = g.shadowsOn && g.underCasters(it);
    // Must compare the same keys as the sort below. A key missing there would scatter equal items
    // and split batches; a key missing here would draw items with the wrong state.
    auto sameBatch = [](const DrawItem& a, const DrawItem& b) {
        return a.material == b.material && a.mesh == b.mesh && a.subMesh == b.subMesh &&
               a.receiveShadows == b.receiveShadows && a.stencil == b.stencil;
    };
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
        if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
        return a.stencil < b.stencil;
    });
    // After the sort and before the batches are ordered: a batch keeps its begin index, which
    // still points at its matrices when the batches themselves change places.
    g.upload(items);
    // Small things first and the ground and sky last: a software renderer shades only the
    // pixels that pass the depth test, and the big surfaces lie behind the small ones.
    struct Batch {
        size_t begin, end;
        float radius;
    };
    std::vector<Batch> batches;
    for (size_t b = 0; b < items.size();) {
        Batch batch{b, b, 0};
        // Extends the batch to the end of its run and keeps the radius of its largest member for
        // the order below.
        while (batch.end < items.size() && sameBatch(items[batch.end], items[b]))
            batch.radius = std::max(batch.radius, items[batch.end++].radius);
        batches.push_back(batch);
        b = batch.end;
    }
    std::stable_sort(batches.begin(), batches.end(),
                     [](const Batch& a, const Batch& b) { return a.radius < b.radius; });
    for (const Batch& b : batches) {
        g.bindMaterial(items[b.begin]);
        // The bits to write: the reference value is what GL_REPLACE stores.
        if (frame.marksLayers) glStencilFunc(GL_ALWAYS, items[b.begin].stencil, 0xFF);
        g.drawRun(items, b.begin, b.end, static_cast<GLsizei>(b.begin), stats_.drawCalls);
    }
    glDisable(GL_STENCIL_TEST);
    glActiveTexture(GL_TEXTURE1);
    // The next camera's shadow pass draws into this texture, which must not be bound for sampling
    // at that time.
    glBindTexture(GL_TEXTURE_2D, 0);
}

namespace {

// A projector whose material names the height of the flat ground under its box draws its blob
// on a quad there: on flat ground it is the same picture, without the scene depth.
bool onFlatGround(const Material& m) { return m.hasProperty("_FlatGround"); }

// The quad under a projector box: the 10 x 10 plane moved to the ground and scaled to cover the
// box's footprint there.
Mat4 blobQuad(const Mat4& box, const Mesh& boxMesh, float ground) {
    const Bounds& b = boxMesh.bounds();
    Vec2 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the sides: i = 5 is binary 101 and gives the corner (1, -1,
        // 1).
        const Vec3 corner = b.center + b.extents * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const Vec3 w = Vec3(box * Vec4(corner, 1));
        // The footprint is the box seen from above, so x and z of the world corners count and y is
        // ignored. A turned box gets the upright rectangle around it.
        lo = glm::min(lo, Vec2(w.x, w.z));
        hi = glm::max(hi, Vec2(w.x, w.z));
    }
    const Vec2 mid = (lo + hi) * 0.5f, size = hi - lo;
    // The plane is 10 units wide, so a footprint 4 wide and 6 deep needs the scale (0.4, 1, 0.6).
    return glm::scale(glm::translate(Mat4(1.0f), Vec3(mid.x, ground, mid.y)), Vec3(size.x / 10, 1, size.y / 10));
}

}  // namespace

void Renderer::projectorPass(const Frame& frame, const View& view) {
    // Projectors appear only for a camera that asks for the depth texture.
    if ((view.camera->depthTextureMode & Camera::Depth) == 0) return;
    Gpu& g = *gpu_;
    const auto& items = view.projectors;
    const bool readsDepth =
        std::any_of(items.begin(), items.end(), [](const DrawItem& it) { return !onFlatGround(*it.material); });
    // The scene depth for the projectors that read it.
    if (readsDepth) {
        // A copy is needed because the scene's own depth buffer is still attached to the target
        // being drawn into. The blit also resolves a multisampled source; depth allows only the
        // nearest filter.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.sceneTarget());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.depthFbo.id());
        glBlitFramebuffer(0, 0, g.sceneWidth, g.sceneHeight, 0, 0, g.sceneWidth, g.sceneHeight, GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
    }
    bindTarget();
    if (items.empty()) return;
    // Projected colour lies on surfaces already drawn, so their depth has to stay as it is.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glFrontFace(GL_CW);
    g.projector.use();
    g.projector.set("uViewProj", view.viewProj);
    g.projector.set("uInvViewProj", glm::inverse(view.viewProj));
    g.projector.set("uScreen", Vec2(static_cast<float>(g.sceneWidth), static_cast<float>(g.sceneHeight)));
    g.blob.use();
    g.blob.set("uViewProj", view.viewProj);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, g.depthTexture.id());
    // Boxes as they are, blobs as their quads.
    std::vector<DrawItem> drawn = items;
    // Sized in full before the loop, as a later growth would move the matrices that drawn[i].model
    // points to.
    g.blobModels.resize(items.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Material& m = *drawn[i].material;
        if (!onFlatGround(m)) continue;
        // Reads the box's own matrix and mesh, so it must come before the lines that swap the item
        // over to the quad.
        g.blobModels[i] = blobQuad(*drawn[i].model, *drawn[i].mesh, m.getFloat("_FlatGround"));
        drawn[i].model = &g.blobModels[i];
        drawn[i].mesh = g.blobPlane.get();
        drawn[i].meshRef = &g.blobPlane;
        drawn[i].subMesh = 0;
    }
    g.upload(drawn);
    // One draw per projector, since each brings its own matrix and colour. Blob and box projectors
    // may alternate, so both branches set the depth, culling and offset state they need in full.
    for (size_t i = 0; i < drawn.size(); ++i) {
        const Material& m = *drawn[i].material;
        // A projector without a colour darkens by half: black at alpha 0.5.
        const Vec4 color = toVec4(m.hasProperty("_Color") ? m.getColor("_Color") : Color{0, 0, 0, 0.5f});
        if (onFlatGround(m)) {
            // On the ground, in front of it, behind whatever stands in front of it.
            g.blob.use();
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Pulls the quad slightly towards the camera, so that it wins the depth test against
            // the ground it lies on without flickering.
            glPolygonOffset(-1.0f, -4.0f);
            glDisable(GL_CULL_FACE);
            g.blob.set("uWorldToProjector", m.getMatrix("_WorldToProjector"));
            g.blob.set("uColor", color);
        } else {
            g.projector.use();
            // The box only marks which pixels to work on; the surface comes from the depth copy. A
            // test against the scene would drop the far faces, which mostly lie behind that
            // surface.
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);  // back faces still cover the box when the camera is inside it
            g.projector.set("uWorldToProjector", m.getMatrix("_WorldToProjector"));
            g.projector.set("uColor", color);
        }
        // Off the pixels whose nearest opaque surface belongs to a layer this projector ignores.
        if (const uint8_t skip = frame.stencilOf(m.ignoreLayers)) {
            glEnable(GL_STENCIL_TEST);
            // The marks are only read here. Without this the GL_REPLACE set in the opaque pass
            // would wipe them for the next projector.
            glStencilMask(0);
            // Passes where none of the skipped bits is set: with skip = 2, a pixel marked 2 is
            // left out and pixels marked 0 or 1 are drawn.
            glStencilFunc(GL_EQUAL, 0, skip);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
        g.drawRun(drawn, i, i + 1, static_cast<GLsizei>(i), stats_.drawCalls);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_STENCIL_TEST);
    // Opens the stencil again for writes; a closed mask would also stop clears.
    glStencilMask(0xFF);
    glCullFace(GL_BACK);
    glActiveTexture(GL_TEXTURE2);
    // Taken off the unit because the next camera's blit writes into this texture.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::blendedPass(const Frame& frame, View& view) {
    if (view.blended.empty()) return;
    Gpu& g = *gpu_;
    bindTarget();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Transparent surfaces are hidden by solid ones but write no depth, so they do not cut away
    // others behind them.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha gets factors of its own so that an opaque picture stays opaque: 0.25 over 1 gives 0.25
    // + 0.75 = 1, where the colour factors would give 0.0625 + 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // Needed again although the opaque pass ran it: that pass took the shadow map off unit 1 when
    // it ended.
    useLit(frame, view);
    // Back to front, one draw each.
    auto& items = view.blended;
    // The farthest comes first, so nearer surfaces blend over it. Equal distances keep the order
    // in which they were collected, which avoids flicker between frames.
    std::stable_sort(items.begin(), items.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
    g.upload(items);
    for (size_t i = 0; i < items.size(); ++i) {
        g.bindMaterial(items[i]);
        // Neighbours are not merged even when they share a material, as the order by distance has
        // to hold.
        g.drawRun(items, i, i + 1, static_cast<GLsizei>(i), stats_.drawCalls);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::glowPass(const View& view) {
    // Written as a negation so that NaN, too, skips the pass.
    if (view.glows.empty() || !(glowStrength > 0)) return;
    Gpu& g = *gpu_;
    if (!g.glow)
        g.glow = std::make_unique<ShaderProgram>("glow", shaders::kGlowVertex, shaders::kGlowFragment, &g.programs);
    bindTarget();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Adds to what is there, so a glow can brighten the picture but not darken it.
    glBlendFunc(GL_ONE, GL_ONE);
    // Lying on the ground, in front of it, behind whatever stands in front of it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    g.glow->use();
    g.glow->set("uViewProj", view.viewProj);
    // Additive light needs no order; items of one material go together.
    std::vector<DrawItem> items = view.glows;
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.material != b.material ? a.material < b.material : a.mesh < b.mesh;
    });
    g.upload(items);
    for (size_t b = 0; b < items.size();) {
        size_t end = b;
        while (end < items.size() && items[end].material == items[b].material && items[end].mesh == items[b].mesh)
            ++end;
        const Color c = items[b].material->color();
        g.glow->set("uColor", Vec4(c.r, c.g, c.b, c.a * glowStrength));
        g.drawRun(items, b, end, static_cast<GLsizei>(b), stats_.drawCalls);
        b = end;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    // Puts back ordinary blending, so the additive mode does not reach the passes that follow.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void Renderer::effectsPass(const Frame& frame, const View& view) {
    Gpu& g = *gpu_;
    bindTarget();
    glDepthFunc(GL_LEQUAL);
    SpriteBatch& sb = g.sprites;
    // Vertices are given in world space and the batch applies the view-projection. The same batch
    // object serves the UI pass later, so end must be called first.
    sb.begin(view.viewProj, true);  // blended, depth tested, no depth writes
    for (const TrailRenderer* t : frame.trails) addTrail(sb, *t, view.position, frame.now);
    for (const ParticleSystem* ps : frame.particles)
        addParticles(sb, *ps, view.rotation * math::kRight, view.rotation * math::kUp);
    for (const TextMesh* tm : frame.texts) g.addText(*tm, view.rotation);
    sb.end();
    stats_.drawCalls += sb.drawCalls();
}

void Renderer::uiPass(Engine& e) {
    // The UI canvas on top: canvas pixels (y down) spread over the whole picture.
    UiFrame ui = buildUiFrame(e);
    // An empty UI leaves the picture as the scene made it.
    if (ui.items.empty()) return;
    Gpu& g = *gpu_;
    // finishScene may have left separate read and draw framebuffers bound, so the target is bound
    // anew.
    bindPicture();
    SpriteBatch& sb = g.sprites;
    // Bottom and top are exchanged: y = 0 maps to the upper edge of the picture and canvasSize.y
    // to the lower.
    sb.begin(glm::ortho(0.0f, ui.canvasSize.x, ui.canvasSize.y, 0.0f, -1.0f, 1.0f), false);  // blended, no depth
    const Font& font = *g.bold;
    for (const UiDrawItem& it : ui.items) {
        const CanvasRect& r = it.rect;
        if (it.kind == UiDrawKind::Image) {
            // An image with nothing to show is skipped before its texture is looked up, so a
            // hidden image causes no load.
            if (it.fill <= 0 || it.color.a <= 0 || r.w <= 0 || r.h <= 0) continue;
            addUiImage(sb, it, it.texture.empty() ? 0 : g.uiTexture(e, it.texture));
            continue;
        }
        if (it.text.empty() || it.color.a <= 0 || it.fontSize <= 0) continue;
        GLuint atlas = g.atlas(font);
        const float alignX = alignmentX(it.alignment);
        g.glyphs.clear();
        font.layout(it.text, it.fontSize, alignX, g.glyphs);
        // For a rectangle at x = 100 that is 200 wide, right-aligned text is anchored at 300 and
        // centred text at 200; vertically it is the middle.
        const Vec2 at{r.x + r.w * alignX, r.y + r.h * 0.5f};
        // Light labels get a dark outline and drop shadow so they read over any part of the scene.
        float luminance = 0.3f * it.color.r + 0.59f * it.color.g + 0.11f * it.color.b;
        // The weights add up to 1, so white has luminance 1 and gets the outline, while pure red
        // has 0.3 and does not.
        if (luminance > 0.6f) {
            // 5% of the font size but at least 1.5: size 20 gives 1.5 and size 40 gives 2.
            const float w = std::max(1.5f, it.fontSize * 0.05f);
            // Drawing order makes the effect: the shadow lies lowest, the outline copies cover it,
            // and the label itself comes last.
            addUiGlyphs(sb, g.glyphs, atlas, at + Vec2(0, it.fontSize * 0.08f), Color{0, 0, 0, 0.45f * it.color.a});
            const Color edge{0.04f, 0.04f, 0.06f, 0.9f * it.color.a};
            // Eight shifted copies form the outline. The diagonals use 0.7 on both axes, a length
            // of about 0.99, so the outline is equally thick all round.
            for (const Vec2 d : {Vec2(1, 0), Vec2(-1, 0), Vec2(0, 1), Vec2(0, -1), Vec2(0.7f, 0.7f), Vec2(-0.7f, 0.7f),
                                 Vec2(0.7f, -0.7f), Vec2(-0.7f, -0.7f)})
                addUiGlyphs(sb, g.glyphs, atlas, at + d * w, edge);
        }
        addUiGlyphs(sb, g.glyphs, atlas, at, it.color);
    }
    sb.end();
    stats_.drawCalls += sb.drawCalls();
}

void Renderer::present() {
    Gpu& g = *gpu_;
    // Needed only when the picture itself is multisampled. With a scaled scene the picture is
    // already in resolveFbo, and drawFbo does not exist.
    if (g.samples > 1 && !g.scaled()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.drawFbo.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo.id());
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (windowed()) {
        // The window is filled from the resolved picture, so what it shows matches what readPixels
        // returns, and the size is the same on both sides.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        device_->present();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A count above 0 tells readPixels that resolveFbo holds a finished picture, so it rises only
    // after the resolve.
    ++framesDrawn_;
    if (framesDrawn_ % 120 == 0) g.resources.collect();
}

}  // namespace eng
