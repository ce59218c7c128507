#include "platform/render/GraphicsDevice.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <memory>

// A page's WebGL calls itself "WebKit WebGL"; the browser's own renderer (SwiftShader, a GPU)
// is named behind an extension, when the browser tells. A malloc'd string, or null.
EM_JS(char*, pageGlRenderer, (), {
    var info = GLctx && GLctx.getExtension("WEBGL_debug_renderer_info");
    var name = info ? GLctx.getParameter(info.UNMASKED_RENDERER_WEBGL) : "";
    if (!name) return 0;
    var n = lengthBytesUTF8(name) + 1;
    var p = _malloc(n);
    stringToUTF8(name, p, n);
    return p;
});
#endif

namespace eng {

namespace {
std::weak_ptr<GraphicsDevice>& shared() {
    static std::weak_ptr<GraphicsDevice> device;
    return device;
}
}  // namespace

bool GraphicsDevice::noDisplay() {
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
    return false;
#else
    auto set = [](const char* v) {
        const char* s = std::getenv(v);
        return s && *s;
    };
    return !set("DISPLAY") && !set("WAYLAND_DISPLAY");
#endif
}

std::shared_ptr<GraphicsDevice> GraphicsDevice::acquire(bool headless) {
    if (auto d = shared().lock()) return d;
    std::shared_ptr<GraphicsDevice> d;
    if (!headless && !noDisplay()) {
        try {
            d = std::make_shared<GraphicsDevice>(false, 720, 1280);
        } catch (const std::exception&) {
            d.reset();  // a display that cannot be opened: draw offscreen instead
        }
    }
    // The hidden surface has the default picture size: code that asks SDL for "the window" sees a phone screen.
    if (!d) d = std::make_shared<GraphicsDevice>(true, 720, 1280);
    shared() = d;
    return d;
}

GraphicsDevice::GraphicsDevice(bool headless, int width, int height) : headless_(headless) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // With no display SDL would try Wayland and X11 first; the offscreen driver needs neither.
        if (headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            throw std::runtime_error(std::string("no video: ") + SDL_GetError());
    }
    // Keeps the GL driver loaded for the life of the process: drivers keep process-wide state,
    // and unloading them between engines (tests make many) would hide where their memory went.
    static const bool driverLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    if (!driverLoaded) throw std::runtime_error(std::string("no GL driver: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // scenes draw into their own framebuffer
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (headless) {
        flags |= SDL_WINDOW_HIDDEN;
    } else {
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        // A portrait window that fits the desktop, keeping the phone's aspect.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && height > usable.h - 40) {
            float s = static_cast<float>(usable.h - 40) / static_cast<float>(height);
            width = std::max(90, static_cast<int>(static_cast<float>(width) * s));
            height = std::max(160, static_cast<int>(static_cast<float>(height) * s));
        }
    }
    window_ = SDL_CreateWindow("race", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!window_) {
        std::string why = SDL_GetError();
        throw std::runtime_error("no window: " + why);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        throw std::runtime_error("no OpenGL ES 3 context: " + why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Windowed runs follow the display's refresh rate.
    if (!headless) SDL_GL_SetSwapInterval(1);
}

GraphicsDevice::~GraphicsDevice() {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    // The video subsystem stays up with the driver (see the constructor).
}

void GraphicsDevice::drawableSize(int& width, int& height) const { SDL_GL_GetDrawableSize(window_, &width, &height); }

void GraphicsDevice::present() {
    if (!headless_) SDL_GL_SwapWindow(window_);
}

std::string GraphicsDevice::description() const {
    auto str = [](GLenum e) {
        const auto* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VERSION) + " (" + str(GL_RENDERER) + ")";
}

bool GraphicsDevice::software() const {
#ifdef __EMSCRIPTEN__
    const std::unique_ptr<char, decltype(&std::free)> s(pageGlRenderer(), &std::free);
#else
    const auto* s = glGetString(GL_RENDERER);
#endif
    if (!s) return false;
    const std::string name(reinterpret_cast<const char*>(&*s));
    for (const char* cpu : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

}  // namespace eng
