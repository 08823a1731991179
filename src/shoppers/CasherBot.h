#pragma once
// A desk's hireable cashier. Once hired it bills the desk's shoppers with no player near.
// From level 2 on it takes a break every five to eight minutes (never at night): it naps or
// phones, a screen arrow points at it, and the desk stands still until the player walks up
// to it, which stops the player for three seconds while the wake-up bar fills.
#include <string>

#include "player/AnimType.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "tween/Tween.h"
#include "util/Event.h"

class AnimationController;
class Casher;
class Collider;
class Image;
class ParticleSystem;
class Transform;

class CasherBot : public Component {
public:
    static constexpr float kWakeTime = 3.0f;
    static constexpr float kTransition = 0.1f;

    Ref<Image> filler;               // wake-up bar; the break's arrow supplies it
    std::string iconImageForArrow;   // sprite name of the break's screen arrow
    float minTimeForTakeBrack = 300.0f;
    float maxTimeForTakeBrack = 500.0f;
    Ref<Transform> _transform;       // what the break's arrow points at
    bool bIsOnBrack = false;
    bool IsUnlocked = false;         // saved: hired
    Ref<ParticleSystem> zParticle;   // sleep particles
    Ref<Casher> casher;              // the desk, found among the parents
    Ref<AnimationController> animationController;

    // Hires the cashier (bound to its unlock pad in the scene).
    void OnUnlock();
    void SetAnimation(AnimType animType);
    void OnBrackStart();
    void OnBrackEnd();
    // Night start and end.
    void OnNightHappned();
    void OnNightEnd();
    void SaveGame();
    void LoadGame();

    bool isWaking() const { return wake_.IsActive(); }
    bool isBreakRoutineRunning() const { return breakRoutine_.IsRunning(); }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider* other) override;

private:
    Routine BreakRoutine();
    void StartBreakRoutine();
    static int CurrentLevelNumber();
    static bool IsNightActive();

    RoutineHandle breakRoutine_;
    Tween wake_;
    EventToken nightStartToken_ = 0;
    EventToken nightEndToken_ = 0;
    bool nightSubscribed_ = false;
};
