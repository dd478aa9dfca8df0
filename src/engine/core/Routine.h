#pragma once
// Timed routines: coroutines owned by a behaviour that wait scaled seconds,
// unscaled seconds or one frame and then continue. A routine ends with its
// owner (destroyed, or its object switched off) and with its scene.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

// What a suspended routine waits for.
struct WaitState {
    enum class Kind { None, Frame, Scaled, Unscaled, Until } kind = Kind::None;
    double until = 0;                 // clock value to reach (Scaled / Unscaled)
    uint64_t startFrame = 0;          // a wait never ends in the frame it began
    std::function<bool()> condition;  // Until
};

class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle(h) {}
    Routine(Routine&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool Done() const { return !handle || handle.done(); }
    Handle GetHandle() const { return handle; }

private:
    void Destroy() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

// Awaitables. The clocks are read from the running engine's time.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

}  // namespace engine
