#pragma once
// A trolley: its basket (the slots a shopper's goods ride in), the mover that walks it while a
// shopper pushes it, the points where a shopper holds it and stands behind it, the two hand
// targets on its handle, and three flags that tell where it is in its life:
//   parked in a trolley area (bInArea) -> taken out (bHasColletedByPlayer) -> pushed by a
//   shopper (bHasColletedByCustomer) -> abandoned on the ground (no flag) -> gathered by the
//   player (bHasColletedByPlayer, hidden) -> destroyed on return while a fresh one is parked.
// Only an abandoned trolley can be gathered by the player.
//
// A shopper who takes the trolley detaches the stand point from it and walks inside it while
// the trolley's own mover walks the trolley. The trolley keeps a detached stand point glued
// to the place it had on the trolley, every frame after the walk has moved the trolley, so
// stand point, trolley and shopper move as one.
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "items/ItemStackerSetting.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "shoppers/NPCMovement.h"

class TrollyController : public Component {
public:
    // The basket; its slots are basketSlots as the template sets them.
    ItemStackerSetting itemStackerSetting;
    std::vector<Ref<Transform>> basketSlots;
    Ref<NPCMovement> npcMovement;  // the same object's mover when empty
    Ref<Transform> customerSupportPos;
    Ref<Transform> customerStandPos;
    Ref<Transform> L_Hand;
    Ref<Transform> R_Hand;

    bool bHasColletedByCustomer = false;  // a shopper has it
    bool bInArea = false;                 // parked in a trolley area
    bool bHasColletedByPlayer = false;    // taken out of an area, or gathered by the player

    // Lying on the ground with nobody having it: the only state the player can gather.
    bool IsAbandoned() const { return !bHasColletedByCustomer && !bInArea && !bHasColletedByPlayer; }

    // Out of line: the mover's type is only declared here.
    TrollyController();
    ~TrollyController() override;

    void Awake() override;
    void LateUpdate() override;

private:
    struct Anchor {
        Ref<Transform> point;
        glm::vec3 localPosition{0.0f};
        glm::quat localRotation{1, 0, 0, 0};
    };
    // Where the stand and support points sit on the trolley, taken when it wakes.
    void Remember(Transform* point);
    const Anchor* AnchorOf(const Transform* point) const;
    std::vector<Anchor> anchors_;
};
