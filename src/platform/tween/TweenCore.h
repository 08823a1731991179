#pragma once
// Shared state of one tween or sequence, behind the `Tween` handle. Game code uses the handle
// (Tween.h); this header is for the tween engine's own sources.
//
// Time model: a tween first waits out its delay, then plays `position` from 0 to
// duration * loops. Each loop maps its linear progress through the ease (reversed on the odd
// loops of a Yoyo) and hands it to Apply, which sets the value (a value tween) or moves the
// children along the timeline (a sequence). Start values are captured the first time the tween
// renders, that is when it first plays after its delay.
//
// A killed core releases its closures (getters, setters, callbacks) so that nothing captured
// stays alive while handles remain; while any tween callback is running the release waits
// until the outermost callback returns (see TweenManager).
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "scene/Object.h"
#include "tween/AnimationCurve.h"
#include "tween/Ease.h"
#include "tween/Tween.h"

class SequenceCore;

class TweenCore : public std::enable_shared_from_this<TweenCore> {
public:
    // Positions within this of an end count as the end, so 0.4 s at 1/60 s frames ends on
    // the 24th frame despite float sums.
    static constexpr double kEpsilon = 1e-6;
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

    TweenCore() = default;
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // ---- settings ----
    double duration = 0;
    double delay = 0;
    int loops = 1;  // -1: infinite
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    std::shared_ptr<const AnimationCurve> curve;  // replaces `ease` when set
    bool relative = false;
    bool autoKill = true;
    bool unscaled = false;
    std::string id;
    Object* target = nullptr;
    std::shared_ptr<LifeToken> targetLife;

    std::function<void()> onStart, onPlay, onPause, onUpdate, onStepComplete, onComplete, onKill, onRewind;

    // ---- state ----
    SequenceCore* parent = nullptr;  // set while owned by a sequence
    bool playing = true;
    bool backwards = false;
    bool started = false;       // start values captured
    bool startFired = false;    // OnStart ran (once in the tween's life)
    bool complete = false;
    bool killed = false;
    bool rewoundBack = false;   // playing backwards reached the start
    bool delayDone = false;
    double delayElapsed = 0;
    double position = 0;        // played time without the delay, 0 .. FullDuration()
    int renderedLoop = -1;      // loop index last rendered, -1 before the first render

    int EffectiveLoops() const { return duration <= 0 ? 1 : loops; }
    bool Infinite() const { return EffectiveLoops() < 0; }
    double FullDuration() const { return Infinite() ? kInfinity : duration * EffectiveLoops(); }
    // Delay plus every loop: the time the tween takes inside a sequence.
    double Span() const { return delay + FullDuration(); }
    int CompletedLoops() const;
    bool TargetDead() const { return targetLife && !targetLife->alive; }
    bool IsDone() const { return killed || rewoundBack || (complete && !backwards); }

    // Advances a free (top-level) tween by dt seconds of its clock.
    void Advance(double dt);
    // Moves to `pos` (time without the delay), capturing start values on first use and firing
    // callbacks (unless `withCallbacks` is false).
    void GotoPosition(double pos, bool withCallbacks = true);
    // Used by a sequence: `local` is the time since this child's start, delay included.
    void GotoFromParent(double local);

    // Completes at once (ignored for infinite loops).
    void CompleteNow(bool withCallbacks);
    // Back to the start values, before the delay, paused.
    void RewindNow(bool withCallbacks);
    // Marks the tween dead and releases its closures (fires OnKill when asked).
    void KillNow(bool fireOnKill);

    // Runs a callback unless the tween died or callbacks are muted; safe if it kills the
    // tween or creates new ones.
    void Fire(const std::function<void()>& fn);

    // ---- what concrete tweens provide ----
    // Reads start values (and turns relative ends into absolute ones).
    virtual void CaptureStart() {}
    // Renders loop `loop` at eased progress `eased`; `linear` is the loop's linear progress
    // after Yoyo reversal.
    virtual void Apply(int loop, float eased, double linear) = 0;
    // Drops every closure; called once when the tween is killed.
    virtual void ReleaseClosures();
    // Called after a rewind rendered the start (a sequence forgets which callbacks fired).
    virtual void OnRewound() {}

    // While positive, Fire runs nothing (Complete or Rewind without callbacks).
    static inline int mutedDepth = 0;

protected:
    void Render(int loop, double t);
};
