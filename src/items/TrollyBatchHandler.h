#pragma once
// The player's trolley train: abandoned trolleys the player walks into join a row of trolley
// visuals pushed in front of the player with both hands; walking into a trolley area with
// the train returns them one by one, every 0.1 s, while the area has room.
//
// The handler sits on a child of the player's model (the player is its grandparent), so the
// row turns with the model. Its box collider is a trigger volume that grows along its local
// z with every trolley gathered. Gathered trolleys are hidden where they were and destroyed
// when returned (the area parks a fresh one for each). Nothing of the train is saved.
//
// Gathering needs empty hands (PlayerController.bIsCarrying false); while the train holds a
// trolley, bIsCarryingTrolly is set and the carried stack takes and gives no goods.
#include <vector>

#include "items/GridPatternType.h"
#include "items/TrollyArea.h"
#include "items/TrollyController.h"
#include "physics/BoxCollider.h"
#include "physics/Rigidbody.h"
#include "player/PlayerController.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "scene/Transform.h"

class TrollyBatchHandler : public Component {
public:
    static constexpr float kReturnInterval = 0.1f;

    // Editor values.
    float trollySizeIncrement = 0.4f;
    Ref<BoxCollider> trollyCollider;
    Ref<GameObject> fullIndicatorCanvas;
    bool showFullIndicator = false;
    float numberOfEmptyObj = 0;
    float stackingSpacesPerObj = 0;
    Ref<Rigidbody> baseStackingRigidbody;
    Ref<GameObject> emptyStackingObj;
    LayeringDirection stackingAxis = LayeringDirection::Forward;
    int maxCapacity = 0;  // trolleys the player can push; at most the number of visuals

    // Run-time state.
    std::vector<Ref<TrollyController>> trollys;  // gathered, oldest first
    std::vector<Ref<GameObject>> dummyTrolly;     // the visuals, one per gathered trolley
    Ref<PlayerController> playerController;
    Ref<Transform> L_Hand;
    Ref<Transform> R_Hand;
    RoutineHandle transferRoutine;

    // Out of line: the trolley and player types are only declared here.
    TrollyBatchHandler();
    ~TrollyBatchHandler() override;

    bool CanReceive() const;
    bool CanGive() const;
    // Gathers an abandoned trolley into the train.
    void ReceiveTrolly(TrollyController* newItem);
    // Starts the return run into the area unless one is held.
    void HandleItemsGive(TrollyArea* trollyArea);
    Routine GiveItemsRoutine(Ref<TrollyArea> trollyArea);
    void IncreaseTrollySize();
    void DecreaseTrollySize();
    void UpdateUI();
    // The hand targets on the first trolley visual, and the player two levels up.
    void GetIKHandPose();

    int count() const { return static_cast<int>(trollys.size()); }

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void OnDisable() override;

private:
    void BuildTrain();
    glm::vec3 AxisOffset() const;
    void ResizeCollider(float sign);
    void PlayDropSound();
    void ReleaseHands();
    void ReleaseHandsIfEmpty();

    bool built_ = false;
    bool holding_ = false;  // the hands are on the handle
};
