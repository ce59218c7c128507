#include "platform/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/GlObjects.h"
#include "platform/render/GpuResources.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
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

constexpr int kShadowSize = 1024;

Vec4 toVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Vec3 toVec3(const Color& c) { return {c.r, c.g, c.b}; }

Color lerpColor(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The six planes of a view-projection (normal pointing inwards).
struct Frustum {
    std::array<Vec4, 6> planes;
    explicit Frustum(const Mat4& m) {
        Mat4 t = glm::transpose(m);
        planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    bool sees(const Vec3& c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

struct SceneLists {
    std::vector<Camera*> cameras;
    Light* light = nullptr;
    std::vector<MeshRenderer*> meshes;
    std::vector<TrailRenderer*> trails;
    std::vector<ParticleSystem*> particles;
    std::vector<TextMesh*> texts;
};

// One mesh part to draw with one material.
struct DrawItem {
    const Material* material;
    const Mesh* mesh;
    const std::shared_ptr<Mesh>* meshRef;
    int subMesh;
    bool receiveShadows;
    const Mat4* model;
    float distance;
};

}  // namespace

struct Renderer::Gpu {
    ShaderProgram lit{"lit", shaders::kLitVertex, shaders::kLitFragment};
    ShaderProgram depth{"depth", shaders::kDepthVertex, shaders::kDepthFragment};
    ShaderProgram projector{"projector", shaders::kProjectorVertex, shaders::kProjectorFragment};
    SpriteBatch sprites;
    GpuResources resources;
    gl::Buffer instances = gl::makeBuffer();
    std::vector<Mat4> instanceData;

    int width = 0, height = 0, samples = -1;
    gl::Framebuffer drawFbo;
    gl::Renderbuffer msColor, msDepth;
    gl::Framebuffer resolveFbo;
    gl::Texture resolveColor;
    gl::Renderbuffer resolveDepth;
    gl::Framebuffer depthFbo;
    gl::Texture depthTexture;

    gl::Framebuffer shadowFbo;
    gl::Texture shadowMap;
    Mat4 lightViewProj{1.0f};
    bool shadowsOn = false;

    std::shared_ptr<Font> regular, bold;
    std::unordered_map<std::string, std::shared_ptr<Texture>> uiTextures;
    std::vector<Font::Quad> glyphs;
    std::vector<Mat4> models;  // world matrices of this frame's mesh renderers

    GLuint target() const { return samples > 1 ? drawFbo.id() : resolveFbo.id(); }

    Gpu() {
        shadowMap = gl::makeTexture();
        glBindTexture(GL_TEXTURE_2D, shadowMap.id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        shadowFbo = gl::makeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap.id(), 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        lit.use();
        lit.set("uMainTex", 0);
        lit.set("uShadowMap", 1);
        projector.use();
        projector.set("uDepth", 2);
    }

    void ensureTarget(int w, int h, int s) {
        if (w == width && h == height && s == samples) return;
        width = w;
        height = h;
        samples = s;
        resolveFbo = gl::makeFramebuffer();
        resolveColor = gl::makeTexture();
        glBindTexture(GL_TEXTURE_2D, resolveColor.id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        resolveDepth = gl::makeRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, resolveDepth.id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveColor.id(), 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, resolveDepth.id());
        if (s > 1) {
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
        depthFbo = gl::makeFramebuffer();
        depthTexture = gl::makeTexture();
        glBindTexture(GL_TEXTURE_2D, depthTexture.id());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, w, h, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, depthFbo.id());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthTexture.id(), 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Instance matrices of a run of items, then one instanced draw.
    void drawRun(const std::vector<DrawItem>& items, size_t begin, size_t end, GLsizei firstInstance, int& drawCalls) {
        const DrawItem& it = items[begin];
        auto& g = resources.mesh(*it.meshRef, instances.id());
        glBindVertexArray(g.vao.id());
        glBindBuffer(GL_ARRAY_BUFFER, instances.id());
        for (GLuint i = 0; i < 4; ++i)
            glVertexAttribPointer(
                3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                reinterpret_cast<void*>(static_cast<uintptr_t>(firstInstance) * sizeof(Mat4) + i * sizeof(Vec4)));
        SubMesh sm = it.mesh->subMesh(it.subMesh);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(sm.firstIndex) * sizeof(uint32_t)),
                                static_cast<GLsizei>(end - begin));
        ++drawCalls;
    }

    void upload(const std::vector<DrawItem>& items) {
        instanceData.clear();
        for (const auto& it : items) instanceData.push_back(*it.model);
        glBindBuffer(GL_ARRAY_BUFFER, instances.id());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData.size() * sizeof(Mat4)), instanceData.data(),
                     GL_STREAM_DRAW);
    }

    GLuint uiTexture(Engine& e, const std::string& path) {
        auto it = uiTextures.find(path);
        if (it == uiTextures.end()) {
            std::shared_ptr<Texture> t;
            try {
                t = e.assets().load<Texture>(path).shared();
            } catch (const std::exception& ex) {
                e.log().error(std::string("UI texture: ") + ex.what());
            }
            it = uiTextures.emplace(path, t).first;
        }
        return it->second ? resources.texture(it->second) : 0;
    }
};

Renderer::Renderer(Engine& engine, bool headless, bool noRender) : engine_(engine) {
    if (noRender) return;
    try {
        device_ = GraphicsDevice::acquire(headless);
        gpu_ = std::make_unique<Gpu>();
        std::string dir = engine.config().contentDir;
        gpu_->regular = Font::dejaVu(false, dir);
        gpu_->bold = Font::dejaVu(true, dir);
        engine.log().info("renderer: " + device_->description() +
                          (device_->headless() ? ", offscreen" : ", in a window"));
        // Multisampling costs the software renderer about as much as the rest of the frame;
        // headless runs ask for it only for the frames they keep.
        samples_ = device_->headless() ? 0 : 4;
    } catch (const std::exception& ex) {
        engine.log().error(std::string("renderer: nothing will be drawn: ") + ex.what());
        gpu_.reset();
        device_.reset();
    }
}

Renderer::~Renderer() = default;

bool Renderer::windowed() const { return device_ && !device_->headless(); }
SDL_Window* Renderer::window() const { return windowed() ? device_->window() : nullptr; }

void Renderer::setResolution(int width, int height) {
    if (windowed()) return;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void Renderer::setSamples(int samples) { samples_ = std::clamp(samples, 0, 8); }

Vec2 Renderer::windowToPixels(Vec2 w) const {
    Vec2 win{static_cast<float>(width_), static_cast<float>(height_)};
    if (windowed()) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(device_->window(), &ww, &wh);
        win = {static_cast<float>(std::max(ww, 1)), static_cast<float>(std::max(wh, 1))};
    } else if (auto* ui = engine_.findSubsystem<UiSystem>()) {
        win = ui->screenSize();
    }
    return {w.x * static_cast<float>(width_) / win.x,
            static_cast<float>(height_) - w.y * static_cast<float>(height_) / win.y};
}

void Renderer::onSceneLoaded(Engine&, const nlohmann::json& s) {
    auto color = [&](const char* key, Color& out) {
        if (s.is_object() && s.contains(key) && s[key].is_array() && s[key].size() >= 3)
            out = {s[key][0].get<float>(), s[key][1].get<float>(), s[key][2].get<float>(),
                   s[key].size() > 3 ? s[key][3].get<float>() : 1.0f};
    };
    auto number = [&](const char* key, float& out) {
        if (s.is_object() && s.contains(key) && s[key].is_number()) out = s[key].get<float>();
    };
    ambientSky = {0.62f, 0.68f, 0.78f, 1};
    ambientGround = {0.36f, 0.33f, 0.30f, 1};
    fogStart = fogEnd = 0;
    color("ambientSkyColor", ambientSky);
    color("ambientGroundColor", ambientGround);
    color("fogColor", fogColor);
    number("fogStart", fogStart);
    number("fogEnd", fogEnd);
}

RgbaImage Renderer::readPixels() const {
    RgbaImage img;
    if (!gpu_ || framesDrawn_ == 0) return img;
    img.width = gpu_->width;
    img.height = gpu_->height;
    img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu_->resolveFbo.id());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; images run top-down.
    const size_t row = static_cast<size_t>(img.width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < img.height / 2; ++y) {
        uint8_t* a = img.pixels.data() + static_cast<size_t>(y) * row;
        uint8_t* b = img.pixels.data() + static_cast<size_t>(img.height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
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
    if (!img.savePng(path)) {
        engine_.log().error("screenshot '" + path + "' cannot be written");
        return false;
    }
    engine_.log().info("screenshot " + path);
    return true;
}

namespace {

SceneLists collect(Engine& e) {
    SceneLists s;
    for (Component* c : e.components()) {
        if (!c->isActiveAndEnabled() || c->destroyed()) continue;
        const std::type_info& t = typeid(*c);
        if (t == typeid(MeshRenderer)) s.meshes.push_back(static_cast<MeshRenderer*>(c));
        else if (t == typeid(Camera)) s.cameras.push_back(static_cast<Camera*>(c));
        else if (t == typeid(Light)) {
            if (!s.light) s.light = static_cast<Light*>(c);
        } else if (t == typeid(TrailRenderer)) s.trails.push_back(static_cast<TrailRenderer*>(c));
        else if (t == typeid(ParticleSystem)) s.particles.push_back(static_cast<ParticleSystem*>(c));
        else if (t == typeid(TextMesh)) s.texts.push_back(static_cast<TextMesh*>(c));
    }
    std::stable_sort(s.cameras.begin(), s.cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return s;
}

float boundingRadius(const Mesh& m, const Transform& t) {
    Vec3 s = glm::abs(t.lossyScale());
    return glm::length(m.bounds().extents * s) + 1e-3f;
}

}  // namespace

void Renderer::onRender(Engine& e) {
    if (!gpu_) return;
#if defined(__ANDROID__)
    if (e.paused()) return;  // the surface is gone while the app is in the background
#endif
    Gpu& g = *gpu_;
    if (windowed()) {
        device_->drawableSize(width_, height_);
        width_ = std::max(width_, 1);
        height_ = std::max(height_, 1);
        if (auto* ui = e.findSubsystem<UiSystem>()) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(device_->window(), &ww, &wh);
            if (ww > 0 && wh > 0) ui->setScreenSize({static_cast<float>(ww), static_cast<float>(wh)});
        }
    }
    g.ensureTarget(width_, height_, samples_);
    stats_ = {};
    SceneLists scene = collect(e);

    // World matrices and bounds, once per frame for every camera and the shadow pass.
    g.models.resize(scene.meshes.size());
    for (size_t i = 0; i < scene.meshes.size(); ++i) g.models[i] = scene.meshes[i]->transform().localToWorldMatrix();

    glBindFramebuffer(GL_FRAMEBUFFER, g.target());
    glViewport(0, 0, width_, height_);
    glDepthMask(GL_TRUE);
    if (scene.cameras.empty()) {
        glClearColor(0.08f, 0.09f, 0.11f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    const double now = e.time().time();
    for (Camera* cam : scene.cameras) {
        const Mat4 view = cam->worldToCameraMatrix();
        const Mat4 proj = cam->projectionMatrix();
        const Mat4 vp = proj * view;
        const Vec3 camPos = cam->transform().position();
        const Quat camRot = cam->transform().rotation();
        const Frustum frustum(vp);

        std::vector<DrawItem> opaque, blended, projectors;
        for (size_t i = 0; i < scene.meshes.size(); ++i) {
            MeshRenderer* r = scene.meshes[i];
            const auto& meshRef = r->mesh.shared();
            if (!meshRef) continue;
            const Mat4& model = g.models[i];
            Vec3 centre = Vec3(model * Vec4(meshRef->bounds().center, 1));
            if (!frustum.sees(centre, boundingRadius(*meshRef, r->transform()))) {
                ++stats_.culled;
                continue;
            }
            ++stats_.meshesDrawn;
            const auto& mats = r->drawnMaterials();
            for (size_t m = 0; m < mats.size(); ++m) {
                const Material* mat = mats[m].tryGet();
                if (!mat) continue;
                DrawItem item{mat,
                              meshRef.get(),
                              &meshRef,
                              std::min(static_cast<int>(m), meshRef->subMeshCount() - 1),
                              r->receiveShadows,
                              &model,
                              glm::dot(centre - camPos, camRot * math::kForward)};
                if (mat->shader == "Projector") projectors.push_back(item);
                else if (mat->transparent) blended.push_back(item);
                else opaque.push_back(item);
            }
        }

        // Shadow map from the light, fitted around where the camera looks.
        g.shadowsOn = false;
        Vec3 lightDir{0.3f, -0.8f, 0.5f};
        Vec3 lightColor{0.9f, 0.9f, 0.9f};
        float shadowStrength = 0;
        if (scene.light) {
            lightDir = math::normalized(scene.light->direction());
            if (lightDir == Vec3(0)) lightDir = {0, -1, 0};
            lightColor = toVec3(scene.light->color) * scene.light->intensity;
            shadowStrength = std::clamp(scene.light->shadowStrength, 0.0f, 1.0f);
        }
        lightDir = glm::normalize(lightDir);
        if (scene.light && scene.light->shadows && shadowStrength > 0) {
            float radius = std::max(1.0f, scene.light->shadowDistance * 0.5f);
            Vec3 fwd = camRot * math::kForward;
            Vec3 focus = camPos + fwd * radius;
            if (fwd.y < -0.05f) focus = camPos + fwd * std::min(-camPos.y / fwd.y, radius * 2.0f);
            Vec3 up = std::abs(lightDir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
            Mat4 lightView = glm::lookAt(Vec3(0), lightDir, up);
            // Snap the focus to whole shadow texels so the shadows do not shimmer as the camera moves.
            float texel = 2 * radius / static_cast<float>(kShadowSize);
            Vec3 f = Vec3(lightView * Vec4(focus, 1));
            f.x = std::floor(f.x / texel) * texel;
            f.y = std::floor(f.y / texel) * texel;
            Mat4 lightProj = glm::ortho(f.x - radius, f.x + radius, f.y - radius, f.y + radius, -f.z - radius * 4,
                                        -f.z + radius * 4);
            g.lightViewProj = lightProj * lightView;
            const Frustum lightFrustum(g.lightViewProj);
            std::vector<DrawItem> casters;
            for (size_t i = 0; i < scene.meshes.size(); ++i) {
                MeshRenderer* r = scene.meshes[i];
                const auto& meshRef = r->mesh.shared();
                if (!meshRef || !r->castShadows) continue;
                bool solid = false;
                for (const auto& m : r->drawnMaterials())
                    if (const Material* mat = m.tryGet(); mat && !mat->transparent && mat->shader != "Projector")
                        solid = true;
                if (!solid) continue;
                Vec3 centre = Vec3(g.models[i] * Vec4(meshRef->bounds().center, 1));
                if (!lightFrustum.sees(centre, boundingRadius(*meshRef, r->transform()))) continue;
                casters.push_back({nullptr, meshRef.get(), &meshRef, 0, false, &g.models[i], 0});
            }
            std::sort(casters.begin(), casters.end(),
                      [](const DrawItem& a, const DrawItem& b) { return a.mesh < b.mesh; });
            glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo.id());
            glViewport(0, 0, kShadowSize, kShadowSize);
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 3.0f);
            g.depth.use();
            g.depth.set("uLightViewProj", g.lightViewProj);
            g.upload(casters);
            for (size_t b = 0; b < casters.size();) {
                size_t end = b;
                while (end < casters.size() && casters[end].mesh == casters[b].mesh) ++end;
                g.drawRun(casters, b, end, static_cast<GLsizei>(b), stats_.drawCalls);
                b = end;
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            g.shadowsOn = true;
            glBindFramebuffer(GL_FRAMEBUFFER, g.target());
            glViewport(0, 0, width_, height_);
        }

        glClearColor(cam->clearColor.r, cam->clearColor.g, cam->clearColor.b, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        ShaderProgram& lit = g.lit;
        lit.use();
        lit.set("uViewProj", vp);
        lit.set("uLightViewProj", g.lightViewProj);
        lit.set("uLightDir", lightDir);
        lit.set("uLightColor", lightColor);
        lit.set("uAmbientSky", toVec3(ambientSky));
        lit.set("uAmbientGround", toVec3(ambientGround));
        lit.set("uShadowStrength", g.shadowsOn ? shadowStrength : 0.0f);
        lit.set("uCameraPos", camPos);
        lit.set("uFogColor", toVec3(fogColor));
        lit.set("uFog", Vec2(fogStart, fogEnd));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, g.shadowMap.id());

        auto bindMaterial = [&](const DrawItem& it) {
            const Material& m = *it.material;
            Color c = m.color();
            lit.set("uColor", toVec4(c));
            lit.set("uUnlit", m.shader == "Unlit" ? 1 : 0);
            lit.set("uGloss", m.getFloat("_Glossiness"));
            lit.set("uReceiveShadows", it.receiveShadows && g.shadowsOn ? 1 : 0);
            auto tex = m.mainTexture();
            glActiveTexture(GL_TEXTURE0);
            if (tex) {
                glBindTexture(GL_TEXTURE_2D, g.resources.texture(tex.shared()));
                lit.set("uHasTex", 1);
            } else {
                glBindTexture(GL_TEXTURE_2D, 0);
                lit.set("uHasTex", 0);
            }
        };

        // Opaque: batched by material, mesh and part, each batch one instanced draw.
        std::sort(opaque.begin(), opaque.end(), [](const DrawItem& a, const DrawItem& b) {
            if (a.material != b.material) return a.material < b.material;
            if (a.mesh != b.mesh) return a.mesh < b.mesh;
            if (a.subMesh != b.subMesh) return a.subMesh < b.subMesh;
            return a.receiveShadows < b.receiveShadows;
        });
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        g.upload(opaque);
        for (size_t b = 0; b < opaque.size();) {
            size_t end = b;
            while (end < opaque.size() && opaque[end].material == opaque[b].material &&
                   opaque[end].mesh == opaque[b].mesh && opaque[end].subMesh == opaque[b].subMesh &&
                   opaque[end].receiveShadows == opaque[b].receiveShadows)
                ++end;
            bindMaterial(opaque[b]);
            g.drawRun(opaque, b, end, static_cast<GLsizei>(b), stats_.drawCalls);
            b = end;
        }

        // The scene depth for shaders that read it (projectors).
        const bool depthTexture = (cam->depthTextureMode & Camera::Depth) != 0;
        if (depthTexture) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, g.target());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.depthFbo.id());
            glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, g.target());
        }
        if (depthTexture && !projectors.empty()) {
            g.projector.use();
            g.projector.set("uViewProj", vp);
            g.projector.set("uInvViewProj", glm::inverse(vp));
            g.projector.set("uScreen", Vec2(static_cast<float>(width_), static_cast<float>(height_)));
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, g.depthTexture.id());
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            glDisable(GL_DEPTH_TEST);
            glCullFace(GL_FRONT);  // back faces still cover the box when the camera is inside it
            g.upload(projectors);
            for (size_t i = 0; i < projectors.size(); ++i) {
                g.projector.set("uWorldToProjector", projectors[i].material->getMatrix("_WorldToProjector"));
                Color c = projectors[i].material->hasProperty("_Color") ? projectors[i].material->getColor("_Color")
                                                                        : Color{0, 0, 0, 0.5f};
                g.projector.set("uColor", toVec4(c));
                g.drawRun(projectors, i, i + 1, static_cast<GLsizei>(i), stats_.drawCalls);
            }
            glCullFace(GL_BACK);
            glEnable(GL_DEPTH_TEST);
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, 0);
        }

        // Blended meshes, back to front.
        if (!blended.empty()) {
            std::stable_sort(blended.begin(), blended.end(),
                             [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
            lit.use();
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            g.upload(blended);
            for (size_t i = 0; i < blended.size(); ++i) {
                bindMaterial(blended[i]);
                g.drawRun(blended, i, i + 1, static_cast<GLsizei>(i), stats_.drawCalls);
            }
        }
        glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);

        // Trails, particles and 3D text.
        SpriteBatch& sb = g.sprites;
        sb.begin(vp, true);
        const Vec3 camRight = camRot * math::kRight, camUp = camRot * math::kUp;
        auto vtx = [](Vec3 p, Vec2 uv, const Color& c) { return SpriteBatch::Vertex{p, uv, toVec4(c), Vec4(0)}; };
        for (TrailRenderer* t : scene.trails) {
            std::vector<TrailRenderer::Point> pts = t->points();
            Vec3 head = t->transform().position();
            if (t->emitting && (pts.empty() || math::distance(pts.back().position, head) > 1e-4f))
                pts.push_back({head, now});
            if (pts.size() < 2) continue;
            const float life = std::max(t->time, 1e-4f);
            auto side = [&](size_t i) {
                Vec3 tangent = pts[std::min(i + 1, pts.size() - 1)].position - pts[i > 0 ? i - 1 : 0].position;
                Vec3 s = glm::cross(tangent, camPos - pts[i].position);
                float age = std::clamp(static_cast<float>(now - pts[i].time) / life, 0.0f, 1.0f);
                float w = t->startWidth + (t->endWidth - t->startWidth) * age;
                return math::normalized(s) * (w * 0.5f);
            };
            auto colorAt = [&](size_t i) {
                float age = std::clamp(static_cast<float>(now - pts[i].time) / life, 0.0f, 1.0f);
                return lerpColor(t->startColor, t->endColor, age);
            };
            Vec3 s0 = side(0);
            Color c0 = colorAt(0);
            for (size_t i = 1; i < pts.size(); ++i) {
                Vec3 s1 = side(i);
                Color c1 = colorAt(i);
                sb.quad(vtx(pts[i - 1].position - s0, {0, 0}, c0), vtx(pts[i - 1].position + s0, {0, 1}, c0),
                        vtx(pts[i].position + s1, {1, 1}, c1), vtx(pts[i].position - s1, {1, 0}, c1), 0,
                        SpriteBatch::Plain);
                s0 = s1;
                c0 = c1;
            }
        }
        for (ParticleSystem* ps : scene.particles) {
            for (const auto& p : ps->particles()) {
                Color c = p.color;
                float life = p.age / p.lifetime;
                if (ps->fadeOut && life > 0.7f) c.a *= std::max(0.0f, 1 - (life - 0.7f) / 0.3f);
                float a = glm::radians(p.angle);
                Vec3 r = (camRight * std::cos(a) + camUp * std::sin(a)) * p.size * 0.5f;
                Vec3 u = (camUp * std::cos(a) - camRight * std::sin(a)) * p.size * 0.5f;
                if (ps->confetti) {
                    r *= 0.35f + 0.65f * std::abs(std::cos(a * 1.7f));  // a piece of paper flipping over
                    u *= 0.6f;
                    sb.quad(vtx(p.position - r - u, {0, 0}, c), vtx(p.position - r + u, {0, 1}, c),
                            vtx(p.position + r + u, {1, 1}, c), vtx(p.position + r - u, {1, 0}, c), 0,
                            SpriteBatch::Plain);
                } else {
                    sb.quad(vtx(p.position - r - u, {0, 0}, c), vtx(p.position - r + u, {0, 1}, c),
                            vtx(p.position + r + u, {1, 1}, c), vtx(p.position + r - u, {1, 0}, c), 0,
                            SpriteBatch::Dot);
                }
            }
        }
        for (TextMesh* tm : scene.texts) {
            if (tm->text.empty() || tm->color.a <= 0) continue;
            const Font& font = tm->bold ? *g.bold : *g.regular;
            GLuint tex = g.resources.alphaTexture(&font, font.atlasWidth(), font.atlasHeight(), font.atlas().data());
            const Transform& tr = tm->transform();
            Mat4 model = tm->faceCamera ? glm::translate(Mat4(1.0f), tr.position()) * glm::mat4_cast(camRot) *
                                              glm::scale(Mat4(1.0f), tr.lossyScale())
                                        : tr.localToWorldMatrix();
            g.glyphs.clear();
            float alignX = tm->alignment == TextAlign::Left ? 0.0f : tm->alignment == TextAlign::Right ? 1.0f : 0.5f;
            font.layout(tm->text, tm->size, alignX, g.glyphs);
            auto at = [&](float x, float y) { return Vec3(model * Vec4(x, y, 0, 1)); };
            for (const auto& q : g.glyphs) {
                sb.quad(vtx(at(q.min.x, q.min.y), q.uvMin, tm->color),
                        vtx(at(q.min.x, q.max.y), {q.uvMin.x, q.uvMax.y}, tm->color),
                        vtx(at(q.max.x, q.max.y), q.uvMax, tm->color),
                        vtx(at(q.max.x, q.min.y), {q.uvMax.x, q.uvMin.y}, tm->color), tex, SpriteBatch::Glyphs);
            }
        }
        sb.end();
        stats_.drawCalls += sb.drawCalls();
    }

    // The UI canvas on top: canvas pixels (y down) spread over the whole picture.
    UiFrame ui = buildUiFrame(e);
    if (!ui.items.empty()) {
        SpriteBatch& sb = g.sprites;
        sb.begin(glm::ortho(0.0f, ui.canvasSize.x, ui.canvasSize.y, 0.0f, -1.0f, 1.0f), false);
        auto vtx = [](float x, float y, Vec2 uv, const Color& c) {
            return SpriteBatch::Vertex{{x, y, 0}, uv, toVec4(c), Vec4(0)};
        };
        for (const UiDrawItem& it : ui.items) {
            const CanvasRect& r = it.rect;
            if (it.kind == UiDrawKind::Image) {
                float fill = std::clamp(it.fill, 0.0f, 1.0f);
                if (fill <= 0 || it.color.a <= 0 || r.w <= 0 || r.h <= 0) continue;
                float x0 = r.x, x1 = r.x + r.w * fill, u0 = 0, u1 = fill;
                if (it.fillOrigin == FillOrigin::Right)
                    x0 = r.x + r.w * (1 - fill), x1 = r.x + r.w, u0 = 1 - fill, u1 = 1;
                GLuint tex = it.texture.empty() ? 0 : g.uiTexture(e, it.texture);
                auto mode = tex ? SpriteBatch::Textured : SpriteBatch::Plain;
                // Texture rows run from the top, as canvas rows do.
                sb.quad(vtx(x0, r.y, {u0, 0}, it.color), vtx(x1, r.y, {u1, 0}, it.color),
                        vtx(x1, r.y + r.h, {u1, 1}, it.color), vtx(x0, r.y + r.h, {u0, 1}, it.color), tex, mode);
            } else {
                if (it.text.empty() || it.color.a <= 0 || it.fontSize <= 0) continue;
                const Font& font = *g.bold;
                GLuint tex =
                    g.resources.alphaTexture(&font, font.atlasWidth(), font.atlasHeight(), font.atlas().data());
                g.glyphs.clear();
                float alignX = it.alignment == TextAlign::Left ? 0.0f : it.alignment == TextAlign::Right ? 1.0f : 0.5f;
                font.layout(it.text, it.fontSize, alignX, g.glyphs);
                float ox = r.x + r.w * alignX, oy = r.y + r.h * 0.5f;
                auto glyphs = [&](float dx, float dy, const Color& c) {
                    for (const auto& q : g.glyphs) {
                        float x0 = ox + dx + q.min.x, x1 = ox + dx + q.max.x, y0 = oy + dy - q.max.y,
                              y1 = oy + dy - q.min.y;
                        sb.quad(vtx(x0, y0, {q.uvMin.x, q.uvMax.y}, c), vtx(x1, y0, q.uvMax, c),
                                vtx(x1, y1, {q.uvMax.x, q.uvMin.y}, c), vtx(x0, y1, q.uvMin, c), tex,
                                SpriteBatch::Glyphs);
                    }
                };
                // Light labels get a soft drop shadow so they read over the 3D scene.
                float luminance = 0.3f * it.color.r + 0.59f * it.color.g + 0.11f * it.color.b;
                if (luminance > 0.6f) glyphs(0, it.fontSize * 0.06f, Color{0, 0, 0, 0.35f * it.color.a});
                glyphs(0, 0, it.color);
            }
        }
        sb.end();
        stats_.drawCalls += sb.drawCalls();
    }

    glDepthMask(GL_TRUE);
    if (g.samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.drawFbo.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo.id());
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (windowed()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo.id());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        device_->present();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ++framesDrawn_;
    if (framesDrawn_ % 120 == 0) g.resources.collect();
}

}  // namespace eng
