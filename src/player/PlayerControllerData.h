#pragma once
// The player controller's tuning and the references it steers by, set in the scene.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "player/FloatingJoystick.h"
#include "scene/Object.h"
#include "scene/Transform.h"

struct PlayerControllerData {
    static constexpr bool kReflectedStruct = true;

    Ref<Transform> joystickPanel;   // the joystick's panel; hidden while control is paused
    Ref<FloatingJoystick> joystick;  // the input
    Ref<Transform> rotaingObj;      // the visible model, turned toward the direction of travel
    float rotationRate = 540.0f;    // degrees per second; turns run at twice this
    float maxSpeed = 5.0f;          // units per second at full deflection
    float customAngle = 45.0f;      // degrees joystick directions are turned about world up
    glm::quat updatedRotation{1.0f, 0.0f, 0.0f, 0.0f};  // the rotation last given to the model

    // World rotation of the model (identity without one).
    glm::quat rotation() const { return GetRotation(); }
    glm::quat GetRotation() const;
    // Stores the rotation and gives it to the model.
    void SetRotation(const glm::quat& newRotation);
};
