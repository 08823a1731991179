#pragma once
// The player character: a physics body walked by the floating joystick.
//
// Every physics step the joystick's axes become a world direction (turned by customAngle
// about world up, so that pushing the stick up walks toward the top of the screen under the
// shop camera), the body moves along it at maxSpeed times the deflection, and the visible
// model turns toward it at up to twice rotationRate degrees per second. Every frame the
// character shows walking or standing, and the carrying pose on the upper body while the
// carried stack holds anything.
//
// Disabling the component pauses control (the hub does this for cut scenes and tills);
// enabling it, or touching the joystick, resumes it.
#include <glm/glm.hpp>

#include "core/SmoothCounter.h"
#include "physics/Rigidbody.h"
#include "player/AnimationController.h"
#include "player/PlayerControllerData.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"

// The carried stack's header includes this one.
class ItemBatchHandler;

class PlayerController : public Component {
public:
    // Axes within this of zero on both sticks count as no input.
    static constexpr float kDeadZone = 0.1f;
    // Squared speed above which the player counts as moving.
    static constexpr float kMovingSpeedSquared = 0.00001f;

    // Editor fields.
    PlayerControllerData playerControllerData;  // "Player DataRefs"
    Ref<ItemBatchHandler> itemBatchHandler;     // the carried stack
    Ref<GameObject> sweeper;                    // the broom shown while sweeping

    // Taken at creation.
    Ref<AnimationController> animationController;  // among the children
    Ref<SmoothCounter> smoothCounter;              // the money counter on this object

    // Saveable state (saved only when the scene's save list names it).
    float velocity = 0.0f;                    // joystick deflection 0..1, last computed
    glm::vec3 movementDirection{0.0f};        // last world direction of travel, length <= 1

    // The hand targets while pushing a trolley (empty otherwise). The arms reach for them
    // through the animator's arm IK.
    Ref<Transform> L_Hand;
    Ref<Transform> R_Hand;

    // Process-wide flags: the carried stack holds something (updated every frame while
    // enabled); the player is pushing a trolley (set and cleared by the trolley).
    static inline bool bIsCarrying = false;
    static inline bool bIsCarryingTrolly = false;

    // The body, the last joystick axes, and the velocity wanted in the last physics step.
    Ref<Rigidbody> body;
    float horizontal = 0.0f;
    float vertical = 0.0f;
    glm::vec3 desiredVelocity{0.0f};

    // Out of line: the carried stack's type is complete only there.
    PlayerController();
    ~PlayerController() override;

    bool IsMoving() const;
    // Joystick deflection: the length of its axes, at most 1; also stored in `velocity`.
    float GetVelocity();
    // Turns the model toward a world direction by at most `maxDegreesDelta`; with
    // `updateYawOnly` the direction is first flattened onto the model's horizontal plane.
    void RotateTowards(const glm::vec3& worldDirection, float maxDegreesDelta, bool updateYawOnly);
    // Trolley pushing: both hands reach for the two handles.
    void SetHandIK(Transform* L_Hand_Pos, Transform* R_Hand_Pos);
    void RemoveHandIK();
    // The frame's animation choice.
    void HandleAnimation();

    void Awake() override;
    void FixedUpdate() override;
    void Update() override;

private:
    void ApplyHandTargets();
    bool handIK_ = false;
};
