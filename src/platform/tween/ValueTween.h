#pragma once
// A tween of one value through a getter and a setter; every kind of tween (move, scale,
// rotate, jump, shake, value, delayed call) is one of these. Supported value types are listed
// in Tweens.h (TweenValue).
#include <cmath>
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "scene/Color.h"
#include "tween/TweenCore.h"

namespace tween_detail {

// Interpolation with exact end points: at 0 the start, at 1 the end, bit for bit.
template <class T>
T Lerp(const T& a, const T& b, float e) {
    if (e == 0.0f) return a;
    if (e == 1.0f) return b;
    return a + (b - a) * e;
}
inline double Lerp(double a, double b, float e) {
    if (e == 0.0f) return a;
    if (e == 1.0f) return b;
    return a + (b - a) * static_cast<double>(e);
}
inline int Lerp(int a, int b, float e) {
    if (e == 0.0f) return a;
    if (e == 1.0f) return b;
    return static_cast<int>(std::lround(a + (static_cast<double>(b) - a) * static_cast<double>(e)));
}
inline Color Lerp(const Color& a, const Color& b, float e) {
    if (e == 0.0f) return a;
    if (e == 1.0f) return b;
    return Color::Lerp(a, b, e);
}
// Shortest way round; extrapolates for overshooting eases.
inline glm::quat Lerp(const glm::quat& a, const glm::quat& b, float e) {
    if (e == 0.0f) return a;
    if (e == 1.0f) return b;
    return glm::normalize(glm::slerp(a, b, e));
}

// The end of a relative tween: start plus offset (for rotations: the offset turn applied in
// the start rotation's own frame).
template <class T>
T Add(const T& start, const T& offset) {
    return start + offset;
}
inline Color Add(const Color& s, const Color& o) { return {s.r + o.r, s.g + o.g, s.b + o.b, s.a + o.a}; }
inline glm::quat Add(const glm::quat& s, const glm::quat& o) { return glm::normalize(s * o); }

// Where loop `k` of an Incremental tween starts: the start moved on by k times the change.
template <class T>
T Shift(const T& start, const T& end, int k) {
    return start + (end - start) * static_cast<float>(k);
}
inline double Shift(double start, double end, int k) { return start + (end - start) * k; }
inline int Shift(int start, int end, int k) { return start + (end - start) * k; }
inline Color Shift(const Color& s, const Color& e, int k) {
    float f = static_cast<float>(k);
    return {s.r + (e.r - s.r) * f, s.g + (e.g - s.g) * f, s.b + (e.b - s.b) * f, s.a + (e.a - s.a) * f};
}
inline glm::quat Shift(const glm::quat& s, const glm::quat& e, int k) {
    glm::quat delta = glm::normalize(e * glm::inverse(s));
    float angle = glm::angle(delta);
    if (!(angle > 1e-7f)) return s;
    return glm::normalize(glm::angleAxis(angle * static_cast<float>(k), glm::axis(delta)) * s);
}

}  // namespace tween_detail

template <class T>
class ValueTween final : public TweenCore {
public:
    std::function<T()> getter;
    std::function<void(T)> setter;
    T endValue{};  // as given (an offset when relative)
    T start{};
    T end{};

    void CaptureStart() override {
        start = getter ? getter() : T{};
        end = relative ? tween_detail::Add(start, endValue) : endValue;
    }

    void Apply(int loop, float eased, double /*linear*/) override {
        if (!setter) return;
        if (loopType == LoopType::Incremental && loop > 0)
            setter(tween_detail::Lerp(tween_detail::Shift(start, end, loop), tween_detail::Shift(start, end, loop + 1),
                                      eased));
        else
            setter(tween_detail::Lerp(start, end, eased));
    }

    void ReleaseClosures() override {
        TweenCore::ReleaseClosures();
        getter = nullptr;
        setter = nullptr;
    }
};
