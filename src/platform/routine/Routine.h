#pragma once
// Timed routines as C++20 coroutines.
//
//   Routine Blink(Renderer* r) {
//       co_await Seconds(0.5f);                 // scaled game time
//       co_await Until([&] { return ready; });  // checked once per frame
//       co_await NextFrame();
//       co_await OtherRoutine();                // runs inline; its waits suspend us too
//       co_await someTween;                     // anything with IsDone(), see WaitFor
//   }
//   RoutineHandle h = component->StartRoutine(Blink(r));
//
// A routine runs at once up to its first wait. Waiting routines resume once per frame, after
// every component's Update and before tweens advance, in the order they were started. Every
// wait suspends until at least the next resume pass. A routine ends when its body returns, when
// its component is disabled or destroyed, or when stopped by its handle; ending destroys the
// coroutine frame with everything it awaits. An exception escaping a routine is logged as an
// error and ends that routine only.
//
// GCC 12: a lambda temporary written inside a co_await expression that captures a
// reference-counted object by value (a shared_ptr, a tween handle) can be destroyed twice
// when the routine is stopped while it waits. Capture such objects by reference to a local,
// or build the predicate in a named local before the co_await.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Component;
class Routine;

// Shared by the scheduler, the owning component and handles.
struct RoutineState {
    enum class Wait { None, Seconds, UnscaledSeconds, Frame, Condition };

    Component* owner = nullptr;
    std::coroutine_handle<> root;     // owned: destroyed with the state
    std::coroutine_handle<> current;  // innermost coroutine to resume
    Wait wait = Wait::None;
    double until = 0;
    std::uint64_t frame = 0;
    std::function<bool()> condition;
    bool done = false;
    bool running = false;  // inside resume(); destruction is deferred until it returns

    ~RoutineState();
    void Resume();
    void Stop();  // ends the routine now, or right after it yields if it is running
};

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(h_); }
    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

    // Awaiting a routine inside another runs it inline.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & noexcept { return Awaiter{h_}; }
    Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

private:
    Handle h_;
};

// Handle to a started routine. Copies share the same routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : s_(std::move(s)) {}
    bool IsRunning() const;
    void Stop();
    bool IsDone() const { return !IsRunning(); }
    explicit operator bool() const { return IsRunning(); }

private:
    std::weak_ptr<RoutineState> s_;
};

namespace detail {
struct WaitAwaiter {
    RoutineState::Wait kind;
    double amount = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `seconds` of scaled game time (a zero or negative wait lasts until the next pass).
inline detail::WaitAwaiter Seconds(float seconds) {
    return {RoutineState::Wait::Seconds, seconds, {}};
}
// Waits real (unscaled) seconds.
inline detail::WaitAwaiter RealSeconds(float seconds) {
    return {RoutineState::Wait::UnscaledSeconds, seconds, {}};
}
// Waits until `pred` is true, tested once per frame (first at the next pass).
inline detail::WaitAwaiter Until(std::function<bool()> pred) {
    return {RoutineState::Wait::Condition, 0, std::move(pred)};
}
inline detail::WaitAwaiter While(std::function<bool()> pred) {
    return {RoutineState::Wait::Condition, 0, [p = std::move(pred)] { return !p(); }};
}
inline detail::WaitAwaiter NextFrame() { return {RoutineState::Wait::Frame, 0, {}}; }
// Waits for anything that reports IsDone() (a tween, a routine handle). The object is copied.
template <class T>
detail::WaitAwaiter WaitFor(T thing) {
    return Until([t = std::move(thing)] { return t.IsDone(); });
}
inline detail::WaitAwaiter operator co_await(RoutineHandle h) { return WaitFor(std::move(h)); }

// Owns every running routine and resumes them once per frame.
class RoutineScheduler {
public:
    static RoutineScheduler& Instance();

    std::shared_ptr<RoutineState> Start(Component* owner, Routine routine);
    void ResumeAll();  // one pass; called by the frame loop
    std::size_t RunningCount() const { return states_.size(); }
    void Clear();

private:
    std::vector<std::shared_ptr<RoutineState>> states_;
    std::vector<std::shared_ptr<RoutineState>> started_;  // started during a pass
    bool inPass_ = false;
};
