/*
 * Turns settings from a scene file into a tween and plays it on request. Commands that start or
 * finish the tween first go through Ensure, which reuses the live one or builds another from the
 * current fields and applies the common settings. Pause, rewind and kill act on the existing tween
 * alone. The tween's completion and rewind callbacks are passed on as the component's events.
 */
#include "tween/TweenAnimation.h"

#include <map>

#include "log/Log.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"

// Listed in the order of the TweenAnimationType enumerators, 13 for 13; a new kind needs an entry
// in both places.
const std::vector<std::string> kTweenAnimationTypeNames = {
    "Move",          "LocalMove",     "Rotate",     "LocalRotate", "Scale", "PunchPosition", "PunchRotation",
    "PunchScale",    "ShakePosition", "ShakeRotation", "ShakeScale",  "Fade",  "Color"};

// These strings are the keys written in scene files, so renaming one breaks files that use it.
REGISTER_COMPONENT(TweenAnimation, 0, [](auto& t) {
    t.Field("animationType", &TweenAnimation::animationType);
    t.Field("endValue", &TweenAnimation::endValue);
    t.Field("endAlpha", &TweenAnimation::endAlpha);
    t.Field("endColor", &TweenAnimation::endColor);
    t.Field("duration", &TweenAnimation::duration);
    t.Field("delay", &TweenAnimation::delay);
    t.Field("ease", &TweenAnimation::ease);
    t.Field("loops", &TweenAnimation::loops);
    t.Field("loopType", &TweenAnimation::loopType);
    t.Field("rotateMode", &TweenAnimation::rotateMode);
    t.Field("relative", &TweenAnimation::relative);
    t.Field("autoPlay", &TweenAnimation::autoPlay);
    t.Field("autoKill", &TweenAnimation::autoKill);
    t.Field("ignoreTimeScale", &TweenAnimation::ignoreTimeScale);
    t.Field("id", &TweenAnimation::id);
    t.Field("vibrato", &TweenAnimation::vibrato);
    t.Field("elasticity", &TweenAnimation::elasticity);
    t.Field("randomness", &TweenAnimation::randomness);
});

namespace {

std::map<TweenAnimationType, TweenAnimation::Factory>& Factories() {
    // Created on first use, so a module can register a factory during static initialisation,
    // whatever the order.
    static std::map<TweenAnimationType, TweenAnimation::Factory> f;
    return f;
}

}  // namespace

void TweenAnimation::RegisterFactory(TweenAnimationType type, Factory factory) {
    // A later registration for the same kind replaces the earlier one.
    Factories()[type] = std::move(factory);
}

Tween TweenAnimation::Build() {
    auto& factories = Factories();
    // Factories come first, which lets them override built-in kinds; an empty one falls through to
    // the switch.
    if (auto it = factories.find(animationType); it != factories.end() && it->second) return it->second(*this);
    Transform* t = transform();
    switch (animationType) {
        case TweenAnimationType::Move: return Tweens::DOMove(t, endValue, duration);
        case TweenAnimationType::LocalMove: return Tweens::DOLocalMove(t, endValue, duration);
        case TweenAnimationType::Rotate: return Tweens::DORotate(t, endValue, duration, rotateMode);
        case TweenAnimationType::LocalRotate: return Tweens::DOLocalRotate(t, endValue, duration, rotateMode);
        case TweenAnimationType::Scale: return Tweens::DOScale(t, endValue, duration);
        case TweenAnimationType::PunchPosition:
            return Tweens::DOPunchPosition(t, endValue, duration, vibrato, elasticity);
        case TweenAnimationType::PunchRotation:
            return Tweens::DOPunchRotation(t, endValue, duration, vibrato, elasticity);
        case TweenAnimationType::PunchScale: return Tweens::DOPunchScale(t, endValue, duration, vibrato, elasticity);
        // Shakes take the duration before the strength, the reverse of the punches above.
        case TweenAnimationType::ShakePosition:
            return Tweens::DOShakePosition(t, duration, endValue, vibrato, randomness);
        case TweenAnimationType::ShakeRotation:
            return Tweens::DOShakeRotation(t, duration, endValue, vibrato, randomness);
        case TweenAnimationType::ShakeScale: return Tweens::DOShakeScale(t, duration, endValue, vibrato, randomness);
        // Reached only when no usable factory is registered for these kinds.
        case TweenAnimationType::Fade:
        case TweenAnimationType::Color: break;
    }
    Log::Warning("TweenAnimation on {0}: no tween of this kind can be made for the object.", gameObject()->name());
    // The empty handle makes Ensure fail, so the command does nothing; the next one tries again
    // and logs again.
    return {};
}

bool TweenAnimation::Ensure() {
    // A live tween keeps the settings it was built with. Changed fields take effect only after it
    // is killed and rebuilt.
    if (tween_.IsActive()) return true;
    tween_ = Build();
    if (!tween_.IsActive()) return false;
    tween_.Pause();  // made paused; the caller decides the direction
    // These calls overwrite what a factory set for the same options. The callbacks capture this,
    // so the tween must not outlive the component: hence the target here and the kill in
    // OnDestroy.
    tween_.SetDelay(delay)
        .SetEase(ease)
        .SetLoops(loops, loopType)
        .SetRelative(relative)
        .SetAutoKill(autoKill)
        .SetUpdate(ignoreTimeScale)
        .SetTarget(this)  // dies with this component
        .OnComplete([this] { onComplete(); })
        .OnRewind([this] { onRewind(); });
    if (!id.empty()) tween_.SetId(id);
    return true;
}

void TweenAnimation::Start() {
    if (autoPlay) DOPlay();
}

// Kills without completing, so onComplete is not raised on the way out.
void TweenAnimation::OnDestroy() { tween_.Kill(); }

void TweenAnimation::DOPlay() {
    // Does nothing for a tween that has completed forwards and was kept; use DORestart or
    // DOPlayBackwards then.
    if (Ensure()) tween_.Play();
}

void TweenAnimation::DOPlayForward() {
    if (Ensure()) tween_.PlayForward();
}

void TweenAnimation::DOPlayBackwards() {
    // A tween that has not started yet stops on its next advance and raises onRewind without
    // moving the object.
    if (Ensure()) tween_.PlayBackwards();
}

void TweenAnimation::DORestart() {
    // Replays the delay too, as Restart includes it by default.
    if (Ensure()) tween_.Restart();
}

// No Ensure here: without a tween there is nothing to rewind, and an inactive handle ignores the
// call.
void TweenAnimation::DORewind() { tween_.Rewind(); }
void TweenAnimation::DOPause() { tween_.Pause(); }
void TweenAnimation::DOComplete() {
    // Builds the tween if needed, so the object jumps to its end values even if it never played.
    // Infinite loops ignore it.
    if (Ensure()) tween_.Complete();
}
// The next play command builds a new tween, which reads its start values afresh.
void TweenAnimation::DOKill() { tween_.Kill(); }
