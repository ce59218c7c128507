#pragma once
// Timed sequences as C++20 coroutines. A component method returning Sequence may co_await
// waitSeconds(s) (game-clock seconds, scaled by the time scale) or nextFrame(). A sequence is started
// on a component, belongs to it and is never resumed after that component's object is deactivated
// or destroyed, nor after the component whose method it is has gone.
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

namespace eng {

class Component;
class Scheduler;
std::weak_ptr<Component> refWeak(Component* c);

class Sequence {
public:
    struct promise_type {
        promise_type() = default;
        /// Member coroutines of components remember their object, so they never resume into it once dead.
        /// (A lambda's closure is still incomplete here and is never a component: it is skipped
        /// before the base test, which would be ill-formed for it.)
        template <class C, class... A>
        requires(requires { sizeof(std::remove_cvref_t<C>); } &&
                 std::derived_from<std::remove_cvref_t<C>, Component>) explicit promise_type(C& self, A&&...)
            : bodyOwner(refWeak(&self)), hasBodyOwner(true) {}

        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::weak_ptr<Component> bodyOwner;
        bool hasBodyOwner = false;
        std::exception_ptr error;
        Scheduler* scheduler = nullptr;
        int64_t wakeUs = 0;    // resume once the game clock reaches this
        int64_t minFrame = 0;  // and not before this frame
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    /// Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle release() { return std::exchange(h_, {}); }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

/// Awaitable: suspend for game-clock seconds (at least until the next frame).
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

/// Awaitable: suspend until the next frame's sequence step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(double s) { return WaitSeconds{s}; }
inline NextFrame nextFrame() { return NextFrame{}; }

}  // namespace eng
