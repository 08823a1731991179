#pragma once
// Creating tweens. Every tween starts playing at once (after its delay) and is advanced by
// the TweenManager; the returned handle configures and controls it (see Tween.h).
//
//   float glow = 0;
//   Tweens::To<float>([&] { return glow; }, [&](float v) { glow = v; }, 1.0f, 0.5f);
//   Tweens::Value(0, 250, 1.2f, [label](int v) { label->SetNumber(v); });
//   Tweens::DelayedCall(2.0f, [this] { SpawnShopper(); }).SetTarget(this);
//
// The getter is called once, when the tween starts; the setter every frame it plays. Give
// the tween a target (SetTarget) when the setter touches an object that may be destroyed.
// Transform helpers are in TransformTweens.h.
#include <concepts>
#include <functional>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "scene/Color.h"
#include "tween/Sequence.h"
#include "tween/Tween.h"

template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, int> || std::same_as<T, double> ||
                     std::same_as<T, glm::vec2> || std::same_as<T, glm::vec3> || std::same_as<T, glm::vec4> ||
                     std::same_as<T, Color> || std::same_as<T, glm::quat>;

namespace Tweens {

// Tweens a value from what `getter` returns at the start to `endValue` in `duration`
// seconds. Integers are rounded to the nearest; quaternions take the shortest way.
template <TweenValue T>
Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
         T endValue, float duration);

// Calls `onUpdate` with a value going from `from` to `to` (float, int, double, vectors, Color).
template <TweenValue T>
Tween Value(T from, T to, float duration, std::type_identity_t<std::function<void(T)>> onUpdate);

// Calls `callback` once after `seconds` of game time (real time with `unscaled`). It is a
// tween: SetId, SetTarget and Kill work on it.
Tween DelayedCall(float seconds, std::function<void()> callback, bool unscaled = false);

// Same as Sequence::Create().
Sequence CreateSequence();

}  // namespace Tweens
