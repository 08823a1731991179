#pragma once
// An interaction zone with a fill meter (a cashier's till, for instance). While the player
// stands in it the meter fills at `dir` per second; when it is full the player is slid into
// the zone's exact spot and facing, control is taken from them, and the zone's owner hears
// onTriggerStay. Lifting the thumb off the joystick while still in the zone sets the player
// up in the spot again and tells the owner again. Leaving drains the meter and raises
// onTriggerExit.
//
// Sequence: empty -> filling -> sliding in -> set up (owner told) -> empty on leaving.
#include "core/GameManager.h"
#include "player/AnimType.h"
#include "player/PlayerController.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "tween/Tween.h"
#include "ui/Image.h"
#include "util/Event.h"

class Collider;

class OnTrigger : public Component {
public:
    static constexpr float kSlideTime = 0.5f;
    static constexpr float kTurnTime = 0.25f;
    static constexpr float kDrainTime = 0.3f;
    static constexpr float kSlideVelocity = 0.2f;

    // The owner's handlers.
    Event<> onTriggerEnter;
    Event<> onTriggerStay;
    Event<> onTriggerExit;

    // Editor fields.
    Ref<Image> fillerImage;  // the fill meter
    float dir = 1.0f;        // fill per second

    // Taken from the hub when enabled.
    Ref<PlayerController> player;
    Ref<GameManager> gameManager;

    bool bHasCalled = false;      // the slide into the spot has started for this visit
    bool bIsSfitedOnece = false;  // the player is set up in the spot and the owner was told

    // The thumb left the joystick.
    void OnHoldUp();

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    static bool IsPlayer(const Collider* other);
    void ShowMeter();
    void SlideIn();
    void SetUpPlayer();
    void PlayOnPlayer(AnimType type);
    void StopSlide();

    EventToken holdOff_ = 0;
    Tween drain_;
    Tween slideMove_;
    Tween slideTurn_;
};
