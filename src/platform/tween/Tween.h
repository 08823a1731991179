#pragma once
// Handle to a running tween or sequence. Handles are cheap to copy; every copy controls the
// same tween. A default-constructed handle, or one whose tween finished (with auto-kill, the
// default) or was killed, reads as inactive and ignores every call, so game code may keep a
// handle around and call Kill() on it at any time.
//
//   Tween t = Tweens::DOMove(transform(), {0, 2, 0}, 0.4f)
//                 .SetEase(Ease::OutBack)
//                 .SetDelay(0.1f)
//                 .OnComplete([this] { Land(); });
//   co_await t;   // inside a Routine: waits until the tween completes or is killed
//
// Tweens advance once per frame after the timed routines (see scene/Engine.h), by the scaled
// frame time, or by the real frame time after SetUpdate(true). A tween created before a frame
// has run advances by that whole frame. Start values are read when a tween first plays, after
// its delay, not when it is created. At its end a tween sets its end value exactly.
//
// Callbacks may create, kill or complete any tween (their own included); once a tween is
// killed none of its callbacks runs again. A tween with a target dies silently (no OnKill)
// when the target is destroyed; transform tweens target their GameObject automatically.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "routine/Routine.h"
#include "tween/AnimationCurve.h"
#include "tween/Ease.h"

class Object;
class TweenCore;

// How a tween with several loops repeats: from the start again, back and forth, or each loop
// continuing from where the last one ended.
enum class LoopType { Restart, Yoyo, Incremental };

// Names for scene files, seen by the reflection registry before static initialisation (see
// the same for Ease in Ease.h).
extern const std::vector<std::string> kLoopTypeNames;
template <class E>
struct EnumNames;
template <>
struct EnumNames<LoopType> {
    static inline const std::vector<std::string>* names = &kLoopTypeNames;
    static inline const char* typeName = "LoopType";
};

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenCore> core) : core_(std::move(core)) {}

    // ---- settings (each returns the handle for chaining) ----
    Tween& SetEase(Ease ease);
    // Eases with a custom curve read at the linear progress.
    Tween& SetEase(const AnimationCurve& curve);
    // Seconds to wait before the first play; applies once, not to every loop.
    Tween& SetDelay(float seconds);
    // Total number of loops (1 = play once); -1 loops forever. Zero counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetId(std::string id);
    Tween& SetId(int id);  // stored as its decimal text: Kill(7) and Kill("7") match it
    // The tween dies with `target`. A Transform stands for its GameObject.
    Tween& SetTarget(Object* target);
    // The end value is an offset from the start value (added when the tween starts).
    Tween& SetRelative(bool relative = true);
    // With auto-kill off a completed tween stays alive (and can be rewound or played
    // backwards) until killed.
    Tween& SetAutoKill(bool autoKill);
    // true: advance by real time, ignoring the time scale.
    Tween& SetUpdate(bool unscaled);

    // ---- callbacks (each setter replaces that callback) ----
    Tween& OnStart(std::function<void()> fn);         // first play, after the delay
    Tween& OnPlay(std::function<void()> fn);          // Play() after a pause
    Tween& OnPause(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);        // every frame it moved
    Tween& OnStepComplete(std::function<void()> fn);  // end of every loop
    Tween& OnComplete(std::function<void()> fn);      // end of the last loop
    Tween& OnKill(std::function<void()> fn);          // killed, or auto-killed after completing
    Tween& OnRewind(std::function<void()> fn);        // rewound, or played backwards to the start

    // ---- control ----
    void Pause();
    void Play();
    void TogglePause();
    // Back to the start (replaying the delay unless told otherwise) and playing forwards.
    void Restart(bool includeDelay = true);
    // Back to the start values, paused.
    void Rewind();
    // Jumps to the end and sets the end values (not for infinite loops).
    void Complete(bool withCallbacks = true);
    // Kills the tween; with `complete` it first jumps to its end.
    void Kill(bool complete = false);
    // Plays towards the end / towards the start (a tween played backwards to its start pauses
    // there; it is done for `co_await`).
    void PlayForward();
    void PlayBackwards();
    // Jumps to `seconds` of played time (delay excluded), then plays or pauses.
    void Goto(float seconds, bool andPlay = false);

    // ---- state ----
    bool Valid() const { return static_cast<bool>(core_); }
    bool IsActive() const;   // exists and not killed
    bool IsPlaying() const;  // active, not paused, not at its end
    bool IsComplete() const;
    bool IsBackwards() const;
    // Complete, killed, or played backwards to its start: what `co_await` waits for.
    bool IsDone() const;
    float Elapsed() const;   // played seconds without the delay, across loops
    float Duration() const;  // one loop
    float Delay() const;
    int Loops() const;
    int CompletedLoops() const;
    std::string Id() const;
    Object* Target() const;  // nullptr when none or dead

    const std::shared_ptr<TweenCore>& core() const { return core_; }
    friend bool operator==(const Tween& a, const Tween& b) { return a.core_ == b.core_; }

protected:
    std::shared_ptr<TweenCore> core_;
};

// `co_await tween;` inside a Routine waits until IsDone().
inline detail::WaitAwaiter operator co_await(const Tween& t) { return WaitFor(t); }
