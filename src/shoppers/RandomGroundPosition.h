#pragma once
// The open floor area where shoppers leave their trolleys: it hands out random points on
// the ground inside its volume, and counts the trolleys lying in it (bodies tagged "Trolly"
// entering and leaving its trigger volume), showing the HUD's trolley alert while more lie
// there than maxTrollys.
#include <vector>

#include "items/TrollyController.h"
#include "scene/Component.h"
#include "scene/Object.h"

class Collider;
class Transform;

class RandomGroundPosition : public Component {
public:
    static constexpr int kMaxAttempts = 100;
    static constexpr float kClearance = 0.1f;

    Ref<Collider> targetCollider;   // the volume points are drawn in
    float groundCheckDistance = 10.0f;
    int groundLayer = -1;           // layer mask of what counts as ground (-1: every layer)
    float maxTrollys = 3.0f;        // trolley count above which the alert shows
    std::vector<Ref<TrollyController>> trollyControllers;  // trolleys inside the volume

    // A new empty object named "RandomGroundPoint" on the ground inside the volume, or null
    // with a warning after 100 failed attempts. The caller destroys it when done.
    Transform* GetRandomTransformOnGround();

    // Keep the list of trolleys in the area without duplicates; both refresh the alert.
    void AddTrollyController(TrollyController* trolly);
    void RemoveTrollyController(TrollyController* trolly);
    // Shows the HUD's trolley alert (and its first child) while more trolleys lie here than
    // maxTrollys; hides both otherwise.
    void TrollyButtonAlart();

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
};
