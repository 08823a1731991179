#pragma once
// Easing curves for tweens. Evaluate maps a linear progress t in [0, 1] to the eased progress;
// every curve maps 0 to 0 and 1 to 1 exactly (inputs outside [0, 1] are clamped), so a tween
// that reaches its end lands exactly on its end value. Back and elastic curves overshoot in
// between. A tween whose easing is never set uses OutQuad.
#include <string>
#include <string_view>
#include <vector>

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

float Evaluate(Ease ease, float t);

// The ease's name as scene files spell it ("OutBack"); "?" for a value out of range.
const char* EaseName(Ease ease);
// Reads an ease name (letter case ignored). On an unknown name returns the default ease and
// sets *ok to false; *ok is set to true otherwise. `ok` may be null.
Ease ParseEase(std::string_view name, bool* ok = nullptr);

// Ease names for scene files ("OutBack"), in value order. The reflection registry sees them
// through this specialisation, which is set before any static initialisation runs, so a
// component registered in any library may have an Ease field.
extern const std::vector<std::string> kEaseNames;
template <class E>
struct EnumNames;
template <>
struct EnumNames<Ease> {
    static inline const std::vector<std::string>* names = &kEaseNames;
    static inline const char* typeName = "Ease";
};
