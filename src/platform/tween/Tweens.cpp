/*
 * Builds tweens through one path: To fills a ValueTween, registers it with the TweenManager and
 * returns a handle on the same core, while Value and DelayedCall only choose what To receives.
 */
#include "tween/Tweens.h"

#include <cmath>

#include "tween/TweenManager.h"
#include "tween/ValueTween.h"

namespace {
// NaN, infinite, zero and negative lengths all become 0.
double NonNegativeDuration(float s) { return std::isfinite(s) && s > 0 ? static_cast<double>(s) : 0.0; }
}  // namespace

namespace Tweens {

template <TweenValue T>
Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
         T endValue, float duration) {
    auto core = std::make_shared<ValueTween<T>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->endValue = endValue;
    core->duration = NonNegativeDuration(duration);
    TweenManager::Instance().Add(core);
    return Tween(std::move(core));
}

template <TweenValue T>
Tween Value(T from, T to, float duration, std::type_identity_t<std::function<void(T)>> onUpdate) {
    // The getter holds its own copy of the start value, since it may run after this function has
    // returned.
    return To<T>([from] { return from; }, std::move(onUpdate), to, duration);
}

// The template bodies live here, so a type added to TweenValue but not listed below compiles in
// callers and then fails to link.
#define TWEEN_INSTANTIATE(T)                                                                              \
    template Tween To<T>(std::type_identity_t<std::function<T()>>, std::type_identity_t<std::function<void(T)>>, \
                         T, float);                                                                       \
    template Tween Value<T>(T, T, float, std::type_identity_t<std::function<void(T)>>);
TWEEN_INSTANTIATE(float)
TWEEN_INSTANTIATE(int)
TWEEN_INSTANTIATE(double)
TWEEN_INSTANTIATE(glm::vec2)
TWEEN_INSTANTIATE(glm::vec3)
TWEEN_INSTANTIATE(glm::vec4)
TWEEN_INSTANTIATE(Color)
TWEEN_INSTANTIATE(glm::quat)
#undef TWEEN_INSTANTIATE

Tween DelayedCall(float seconds, std::function<void()> callback, bool unscaled) {
    // A value tween without a value: it only keeps time.
    Tween t = To<float>(nullptr, nullptr, 0.0f, seconds);
    // The empty getter makes CaptureStart start from 0, and the empty setter makes Apply return at
    // once.
    t.SetEase(Ease::Linear).SetUpdate(unscaled).OnComplete(std::move(callback));
    return t;
}

Sequence CreateSequence() { return Sequence::Create(); }

}  // namespace Tweens
