#pragma once
// A bin that takes unwanted goods off the player's carried stack and destroys them: the
// trash bin for the stinking goods carried off the racks at night, and the cafe's dish
// washer for dirty plates. Which kinds it takes is its own setting.
//
// The player walks into the bin's trigger volume and stands still: the lid flips open, the
// particles play and the accepted goods hop one by one (newest first) from the stack into the
// bin, each with a sound, until none is left or the player walks away. Goods it does not take
// stay carried. A new visit needs the player to leave and come back.
#include <string>
#include <vector>

#include "anim/Animator.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemType.h"
#include "render/ParticleSystem.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "tween/TweenAnimation.h"

class Collider;

class ItemDustbinHandler : public Component {
public:
    static constexpr float kFirstWait = 0.1f;
    static constexpr float kLidTime = 0.1f;
    static constexpr float kLidOpenAngle = -78.0f;
    static constexpr const char* kDropTrigger = "Drop";

    // ---- editor-set ----
    bool acceptAllTypes = false;
    std::vector<ItemType> acceptedTypes;  // the kinds taken when not all are
    float destroyDelay = 0.2f;            // kept for the scene data; the bin does not read it
    Ref<Transform> destroyPoint;          // where goods hop to and are destroyed
    Ref<Transform> binCap;                // the lid
    Ref<ParticleSystem> dropPratical;     // plays while the bin is in use
    Ref<TweenAnimation> tweenAnimation;   // the bin's own open animation

    // ---- run time ----
    Ref<Animator> binAnimator;             // found among the children on the first frame
    Ref<ItemBatchHandler> currentHandler;  // the carried stack being emptied
    bool isPlayerHere = false;             // a run is under way or finished for this visit
    RoutineHandle destroyRoutine;

    bool ItemIsAccepted(ItemType type) const;
    Routine ReceiveAndDestroyRoutine(Ref<ItemBatchHandler> handler);
    void StartAnimtion();
    void StopAnimtion();
    // Destroys everything still under destroyPoint (a good caught mid-hop).
    void OnExit();

    void Start() override;
    void OnDisable() override;
    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    static ItemBatchHandler* PlayerStackOf(Collider* other);
    void TurnLid(float angle);
};
