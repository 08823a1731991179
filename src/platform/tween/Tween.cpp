/*
 * Implements the tween handle as a thin layer over a shared TweenCore. Setters write straight into
 * the core and return the handle for chaining, while the control methods set its direction and
 * play flags or hand the work to its rewind, complete, seek and kill routines. Setters and
 * controls first check that the core exists and is not killed, so calls on an empty or dead handle
 * do nothing. Since the core is shared, a change made through one handle shows in every copy.
 */
#include "tween/Tween.h"

#include <cmath>
#include <string>

#include "scene/GameObject.h"
#include "tween/TweenCore.h"
#include "tween/TweenManager.h"

const std::vector<std::string> kLoopTypeNames = {"Restart", "Yoyo", "Incremental"};

namespace {

// Negative, NaN and infinite inputs all become 0, so a bad delay or seek time never reaches the
// core's clock arithmetic.
double NonNegativeSeconds(float s) { return std::isfinite(s) && s > 0 ? static_cast<double>(s) : 0.0; }

bool Live(const std::shared_ptr<TweenCore>& c) { return c && !c->killed; }

}  // namespace

Tween& Tween::SetEase(Ease ease) {
    if (Live(core_)) {
        core_->ease = ease;
        // A set curve takes precedence over the ease, so it must be dropped for the new ease to
        // have any effect.
        core_->curve.reset();
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (Live(core_)) core_->curve = std::make_shared<const AnimationCurve>(curve);
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (Live(core_)) core_->delay = NonNegativeSeconds(seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (Live(core_)) {
        // Any negative count becomes -1 and zero becomes 1: -3 gives -1, 0 gives 1, 4 stays 4.
        core_->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        // An endless child would have an infinite Span() and so no end on its parent's timeline.
        if (core_->loops < 0 && core_->parent) core_->loops = 1;  // nested tweens never loop forever
        core_->loopType = type;
    }
    return *this;
}

Tween& Tween::SetId(std::string id) {
    if (Live(core_)) core_->id = std::move(id);
    return *this;
}

Tween& Tween::SetId(int id) { return SetId(std::to_string(id)); }

Tween& Tween::SetTarget(Object* target) {
    if (!Live(core_)) return *this;
    if (auto* t = dynamic_cast<Transform*>(target)) target = t->gameObject();
    core_->target = target;
    // The life token lets TargetDead() detect a destroyed target without touching the raw pointer.
    // A null target clears both, and the tween is then tied to no object.
    core_->targetLife = target ? target->Life() : nullptr;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (Live(core_)) core_->relative = relative;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (Live(core_)) core_->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
    if (Live(core_)) core_->unscaled = unscaled;
    return *this;
}

#define TWEEN_CALLBACK_SETTER(Name, member)            \
    Tween& Tween::Name(std::function<void()> fn) {     \
        if (Live(core_)) core_->member = std::move(fn); \
        return *this;                                  \
    }
TWEEN_CALLBACK_SETTER(OnStart, onStart)
TWEEN_CALLBACK_SETTER(OnPlay, onPlay)
TWEEN_CALLBACK_SETTER(OnPause, onPause)
TWEEN_CALLBACK_SETTER(OnUpdate, onUpdate)
TWEEN_CALLBACK_SETTER(OnStepComplete, onStepComplete)
TWEEN_CALLBACK_SETTER(OnComplete, onComplete)
TWEEN_CALLBACK_SETTER(OnKill, onKill)
TWEEN_CALLBACK_SETTER(OnRewind, onRewind)
#undef TWEEN_CALLBACK_SETTER

void Tween::Pause() {
    if (!Live(core_) || !core_->playing) return;
    core_->playing = false;
    core_->Fire(core_->onPause);
}

void Tween::Play() {
    if (!Live(core_) || core_->playing) return;
    if (core_->complete && !core_->backwards) return;  // nothing left to play
    core_->playing = true;
    // Left set, this flag would keep IsDone() true while the tween plays again.
    core_->rewoundBack = false;
    core_->Fire(core_->onPlay);
}

void Tween::TogglePause() {
    if (!Live(core_)) return;
    if (core_->playing)
        Pause();
    else
        Play();
}

void Tween::Restart(bool includeDelay) {
    if (!Live(core_)) return;
    std::shared_ptr<TweenCore> keep = core_;  // a callback may drop the last handle
    TweenManager::BusyScope busy;
    keep->RewindNow(false);
    if (keep->killed) return;
    // Must follow the rewind, which puts the tween back before its delay and leaves it paused.
    if (!includeDelay) keep->delayDone = true;
    keep->playing = true;
}

void Tween::Rewind() {
    if (!Live(core_)) return;
    std::shared_ptr<TweenCore> keep = core_;
    keep->RewindNow(true);
}

void Tween::Complete(bool withCallbacks) {
    if (!Live(core_)) return;
    std::shared_ptr<TweenCore> keep = core_;
    keep->CompleteNow(withCallbacks);
}

void Tween::Kill(bool complete) {
    if (!Live(core_)) return;
    std::shared_ptr<TweenCore> keep = core_;
    TweenManager::BusyScope busy;
    // Has no effect on an infinite tween, which is then killed where it stands.
    if (complete) keep->CompleteNow(true);
    keep->KillNow(true);
}

void Tween::PlayForward() {
    if (!Live(core_)) return;
    core_->backwards = false;
    core_->rewoundBack = false;
    if (!core_->complete) core_->playing = true;
}

void Tween::PlayBackwards() {
    if (!Live(core_)) return;
    // With this set, a completed tween no longer counts as done, so it can be awaited on its way
    // back.
    core_->backwards = true;
    core_->playing = true;
}

void Tween::Goto(float seconds, bool andPlay) {
    if (!Live(core_)) return;
    std::shared_ptr<TweenCore> keep = core_;
    // Position excludes the delay, so a seek counts the delay as already served.
    keep->delayDone = true;
    keep->rewoundBack = false;
    keep->GotoPosition(NonNegativeSeconds(seconds));
    if (!keep->killed) keep->playing = andPlay && !keep->complete;
}

bool Tween::IsActive() const { return Live(core_); }
bool Tween::IsPlaying() const { return Live(core_) && core_->playing && !(core_->complete && !core_->backwards); }
bool Tween::IsComplete() const { return core_ && core_->complete; }
bool Tween::IsBackwards() const { return Live(core_) && core_->backwards; }
// An empty handle counts as done, so awaiting one does not hang.
bool Tween::IsDone() const { return !core_ || core_->IsDone(); }
// Elapsed and the plain getters below need only a core, so they still answer after a kill.
float Tween::Elapsed() const { return core_ ? static_cast<float>(core_->position) : 0.0f; }
float Tween::Duration() const { return core_ ? static_cast<float>(core_->duration) : 0.0f; }
float Tween::Delay() const { return core_ ? static_cast<float>(core_->delay) : 0.0f; }
int Tween::Loops() const { return core_ ? core_->loops : 0; }
int Tween::CompletedLoops() const { return core_ ? core_->CompletedLoops() : 0; }
std::string Tween::Id() const { return core_ ? core_->id : std::string(); }
Object* Tween::Target() const { return Live(core_) && !core_->TargetDead() ? core_->target : nullptr; }
