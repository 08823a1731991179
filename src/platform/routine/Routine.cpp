/*
 * Runs coroutines from a once-per-frame pass. Start puts a routine in a shared state and runs it
 * to its first wait; the wait awaiter records in that state what must happen, and ResumeAll
 * resumes the routines whose wait is over. The state's current handle follows the innermost
 * coroutine, moving to a nested routine when it is awaited and back to its parent when it ends.
 */
#include "routine/Routine.h"

#include <algorithm>
#include <exception>

#include "log/Log.h"
#include "scene/Component.h"
#include "time/Time.h"

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // A nested routine hands control straight to its parent. The outermost one marks the state
    // done and returns to Resume, which then destroys the frame.
    if (p.continuation) {
        if (p.state) p.state->current = p.continuation;
        return p.continuation;
    }
    if (p.state) {
        p.state->done = true;
        p.state->current = nullptr;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // The exception is not passed on, so a parent awaiting this routine continues as if it had
    // returned normally.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine failed: {0}", e.what());
    } catch (...) {
        Log::Error("Routine failed with an unknown exception.");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) noexcept {
    RoutineState* s = parent.promise().state;
    // Sharing the parent's state makes a wait inside the child suspend the whole chain.
    child.promise().state = s;
    child.promise().continuation = parent;
    if (s) s->current = child;
    return child;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    if (!s) return;
    s->current = h;
    s->wait = kind;
    switch (kind) {
        // At time 10, a wait of 0.5 stores 10.5, the moment Ready compares with.
        case RoutineState::Wait::Seconds: s->until = Time::time() + amount; break;
        case RoutineState::Wait::UnscaledSeconds: s->until = Time::unscaledTime() + amount; break;
        case RoutineState::Wait::Frame: s->frame = Time::frameCount(); break;
        case RoutineState::Wait::Condition: s->condition = condition; break;
        case RoutineState::Wait::None: break;
    }
}

RoutineState::~RoutineState() {
    if (root) root.destroy();
}

void RoutineState::Resume() {
    if (done || !current) return;
    wait = Wait::None;
    condition = nullptr;
    // While this is set, Stop only marks the state done; destroying a frame whose body is still
    // executing would be undefined behaviour.
    running = true;
    current.resume();
    running = false;
    if (done && root) {
        root.destroy();
        root = nullptr;
        current = nullptr;
    }
}

void RoutineState::Stop() {
    done = true;
    if (running) return;  // Resume destroys the frame once the body yields
    if (root) {
        root.destroy();
        root = nullptr;
    }
    current = nullptr;
}

bool RoutineHandle::IsRunning() const {
    auto s = s_.lock();
    return s && !s->done;
}

void RoutineHandle::Stop() {
    if (auto s = s_.lock()) s->Stop();
}

RoutineScheduler& RoutineScheduler::Instance() {
    static RoutineScheduler s;
    return s;
}

std::shared_ptr<RoutineState> RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.Valid()) return nullptr;
    auto state = std::make_shared<RoutineState>();
    Routine::Handle h = routine.Release();
    h.promise().state = state.get();
    state->owner = owner;
    state->root = h;
    state->current = h;
    (inPass_ ? started_ : states_).push_back(state);
    state->Resume();
    return state;
}

namespace {
bool Ready(const RoutineState& s) {
    // Absorbs rounding in the clock: a wait until 10.5 is over at 10.4999995.
    constexpr double kEps = 1e-6;
    switch (s.wait) {
        case RoutineState::Wait::None: return true;
        case RoutineState::Wait::Seconds: return Time::time() + kEps >= s.until;
        case RoutineState::Wait::UnscaledSeconds: return Time::unscaledTime() + kEps >= s.until;
        case RoutineState::Wait::Frame: return Time::frameCount() > s.frame;
        case RoutineState::Wait::Condition: return !s.condition || s.condition();
    }
    return true;
}
}  // namespace

void RoutineScheduler::ResumeAll() {
    inPass_ = true;
    for (std::size_t i = 0; i < states_.size(); ++i) {
        // This copy keeps the state alive while its body runs, even if the body calls Clear.
        std::shared_ptr<RoutineState> s = states_[i];
        if (!s->done && Ready(*s)) s->Resume();
    }
    inPass_ = false;
    std::erase_if(states_, [](const std::shared_ptr<RoutineState>& s) { return s->done; });
    for (auto& s : started_)
        if (!s->done) states_.push_back(std::move(s));
    started_.clear();
}

void RoutineScheduler::Clear() {
    // Components may still share these states, so emptying the lists alone would not end the
    // routines.
    for (auto& s : states_) s->Stop();
    for (auto& s : started_) s->Stop();
    states_.clear();
    started_.clear();
}
