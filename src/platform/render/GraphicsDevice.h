#pragma once
// The process's one window (or hidden offscreen surface) and its OpenGL ES 3.0 context. Every
// renderer of the process shares it; it goes when the last renderer lets go.
#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

class GraphicsDevice {
public:
    /// The shared device, made on first use: a resizable portrait window when `headless` is false
    /// and a display is there, else a hidden surface on SDL's offscreen driver. Throws
    /// std::runtime_error when no GLES 3 context can be had.
    static std::shared_ptr<GraphicsDevice> acquire(bool headless);
    /// True when no window can be shown (no display variable on a desktop).
    static bool noDisplay();

    GraphicsDevice(bool headless, int width, int height);
    ~GraphicsDevice();
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    bool headless() const { return headless_; }
    SDL_Window* window() const { return window_; }
    /// Size of the window's drawable in pixels (high-DPI aware).
    void drawableSize(int& width, int& height) const;
    /// Shows the default framebuffer (windowed only).
    void present();
    /// "OpenGL ES 3.2 Mesa ..." and the like, for logs.
    std::string description() const;
    /// Whether the GL renderer draws on the CPU (Mesa's llvmpipe or softpipe, SwiftShader).
    bool software() const;

private:
    bool headless_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace eng
