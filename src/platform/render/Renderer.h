#pragma once
// The renderer subsystem: in the frame's render step it draws every enabled camera (shadow map,
// opaque meshes batched by mesh and material and drawn instanced, the scene depth when a camera
// asks for it, projectors, blended meshes back to front, glows added on top, then trails,
// particles and 3D text) and
// then the UI canvas, into its own framebuffer; windowed runs show that framebuffer in the window.
// With no-render it draws nothing and touches no GL at all; drawing on request, it draws only the
// frames asked for and the others cost no GL work. A projector stays off the layers its
// material ignores: the opaque pass marks those layers' pixels in the stencil buffer.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/core/Subsystem.h"
#include "platform/render/RgbaImage.h"

struct SDL_Window;

namespace eng {

class ProgramCache;

class Camera;
class Engine;
class GraphicsDevice;

/// What the last frame cost the GPU side.
struct RenderStats {
    int drawCalls = 0;
    int meshesDrawn = 0;
    int culled = 0;
};

class Renderer : public Subsystem {
public:
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 1280;
    /// A 720 x 1280 picture's scene at 540 x 960: on a phone-sized screen it still looks sharp
    /// (edges soften by about a pixel, the UI's text is untouched), at a bit over half the
    /// pixels to shade.
    static constexpr float kDefaultRenderScale = 0.75f;

    /// headless: offscreen even with a display; noRender: no GL at all.
    Renderer(Engine& engine, bool headless, bool noRender);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void onRender(Engine& engine) override;
    void checkSceneSettings(const nlohmann::json& settings, std::vector<SettingProblem>& out) const override;
    void onSceneLoaded(Engine& engine, const nlohmann::json& settings) override;

    /// Whether frames can be drawn (false with no-render or when no GL context could be had).
    bool drawing() const { return gpu_ != nullptr; }
    /// The shader programs kept in the data folder (null without drawing).
    const ProgramCache* programCache() const;
    /// Whether there is a window on screen.
    bool windowed() const;
    SDL_Window* window() const;
    /// Size of the picture in pixels (the window's drawable, or the offscreen size).
    int width() const { return width_; }
    int height() const { return height_; }
    /// Offscreen picture size (headless only; a window follows its own size).
    void setResolution(int width, int height);
    /// Share of the picture's width and height that the 3D scene is drawn at before it is
    /// stretched over the picture; the UI is always drawn at the picture's own size. Clamped to
    /// [0.25, 1]; 1 draws the scene straight into the picture.
    void setRenderScale(float scale);
    float renderScale() const { return renderScale_; }
    /// Multisampling of the picture (0 or 1: none; default 4 in a window, none offscreen or on a
    /// software renderer).
    void setSamples(int samples);
    /// Window coordinates (y down) to picture pixels (y up), as cameras take them.
    Vec2 windowToPixels(Vec2 window) const;

    /// The last drawn frame (empty before the first one or without drawing).
    RgbaImage readPixels() const;
    /// Writes the last drawn frame as a PNG; false with a log line when it cannot.
    bool saveScreenshot(const std::string& path);
    int64_t framesDrawn() const { return framesDrawn_; }
    /// Draw only the frames asked for with drawNextFrame(); the others do no GL work at all. The
    /// renderer keeps nothing from frame to frame that a picture depends on (trails and particles
    /// advance in their own ticks), so a frame drawn alone equals the same frame of a run that
    /// draws them all.
    void setDrawOnRequest(bool onRequest) { onRequest_ = onRequest; }
    /// With draw on request: the coming frame is drawn.
    void drawNextFrame() { requested_ = true; }
    const RenderStats& stats() const { return stats_; }

    /// Scene lighting from the scene file's settings ("ambientSkyColor", "ambientGroundColor",
    /// "fogColor", "fogStart", "fogEnd", "glowStrength"); these are the values in force.
    Color ambientSky{0.62f, 0.68f, 0.78f, 1};
    Color ambientGround{0.36f, 0.33f, 0.30f, 1};
    Color fogColor{0.75f, 0.85f, 0.95f, 1};
    float fogStart = 0;
    float fogEnd = 0;
    /// Scales every "Glow" material; at 0 none is drawn.
    float glowStrength = 1;

private:
    struct Gpu;
    struct Frame;
    struct View;

    // The frame's passes in order; each sets the GL state it needs.
    static Frame collect(Engine& engine);
    void startPicture(Engine& engine, const Frame& frame);
    View cameraView(const Camera& camera, const Frame& frame);
    void shadowPass(const Frame& frame, const View& view);
    void opaquePass(const Frame& frame, View& view);
    void projectorPass(const Frame& frame, const View& view);
    void blendedPass(const Frame& frame, View& view);
    void glowPass(const View& view);
    void effectsPass(const Frame& frame, const View& view);
    void uiPass(Engine& engine);
    void finishScene();
    void present();
    void bindTarget();
    void bindPicture();
    void useLit(const Frame& frame, const View& view);

    Engine& engine_;
    std::shared_ptr<GraphicsDevice> device_;
    std::unique_ptr<Gpu> gpu_;
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    int samples_ = 0;
    float renderScale_ = kDefaultRenderScale;
    int64_t framesDrawn_ = 0;
    bool onRequest_ = false;
    bool requested_ = false;
    RenderStats stats_;
};

}  // namespace eng
