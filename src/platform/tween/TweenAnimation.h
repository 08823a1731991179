#pragma once
// A tween set up in a scene file and played on demand: a panel that pops open forwards and
// closes backwards, a button that punches, a coin that spins forever.
//
//   {"type": "TweenAnimation", "animationType": "Scale", "endValue": [1, 1, 1],
//    "duration": 0.25, "ease": "OutBack", "autoPlay": false}
//
// The tween is made on first play (start values are read then) and kept after completing
// unless autoKill is set, so DOPlayForward / DOPlayBackwards can run it either way as often
// as needed. Position, rotation and scale kinds work on this object's transform; `endValue`
// is the end position, Euler angles, scale, punch or shake strength. Fade and Color kinds
// need a factory registered by the module that owns colours (UI images, text, materials).
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Color.h"
#include "scene/Component.h"
#include "tween/Ease.h"
#include "tween/TransformTweens.h"
#include "tween/Tween.h"
#include "util/Event.h"

enum class TweenAnimationType {
    Move, LocalMove, Rotate, LocalRotate, Scale,
    PunchPosition, PunchRotation, PunchScale,
    ShakePosition, ShakeRotation, ShakeScale,
    Fade, Color,
};

// Names for scene files, seen by the reflection registry before static initialisation.
extern const std::vector<std::string> kTweenAnimationTypeNames;
template <class E>
struct EnumNames;
template <>
struct EnumNames<TweenAnimationType> {
    static inline const std::vector<std::string>* names = &kTweenAnimationTypeNames;
    static inline const char* typeName = "TweenAnimationType";
};

class TweenAnimation : public Component {
public:
    // Editor fields.
    TweenAnimationType animationType = TweenAnimationType::Scale;
    glm::vec3 endValue{1.0f};
    float endAlpha = 1.0f;         // Fade
    ::Color endColor = ::Color::White();  // Color
    float duration = 0.3f;
    float delay = 0.0f;
    Ease ease = kDefaultEase;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    RotateMode rotateMode = RotateMode::Fast;
    bool relative = false;
    bool autoPlay = true;
    bool autoKill = false;
    bool ignoreTimeScale = false;
    std::string id;
    int vibrato = 10;         // punches and shakes
    float elasticity = 1.0f;  // punches
    float randomness = 90.0f; // shakes

    // Raised when the tween completes forwards / comes back to its start.
    Event<> onComplete;
    Event<> onRewind;

    void DOPlay();           // plays on in the current direction (forwards for a new tween)
    void DOPlayForward();
    void DOPlayBackwards();
    void DORestart();
    void DORewind();
    void DOPause();
    void DOComplete();
    void DOKill();
    // The current tween; inactive before the first play and after a kill.
    Tween tween() const { return tween_; }

    // Makes the Fade and Color kinds (or replaces a built-in kind) for every TweenAnimation.
    using Factory = std::function<Tween(TweenAnimation&)>;
    static void RegisterFactory(TweenAnimationType type, Factory factory);

    void Start() override;
    void OnDestroy() override;

private:
    bool Ensure();
    Tween Build();
    Tween tween_;
};
