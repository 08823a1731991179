/*
 * Makes the tuning fields known to the scene and passes rotations to and from the model. Reading
 * asks the model itself, so turns made elsewhere are seen too.
 */
#include "player/PlayerControllerData.h"

#include "player/FloatingJoystick.h"
#include "scene/Reflection.h"

REGISTER_STRUCT(PlayerControllerData, [](auto& t) {
    t.Field("joystickPanel", &PlayerControllerData::joystickPanel);
    t.Field("joystick", &PlayerControllerData::joystick);
    t.Field("rotaingObj", &PlayerControllerData::rotaingObj);
    t.Field("rotationRate", &PlayerControllerData::rotationRate);
    t.Field("maxSpeed", &PlayerControllerData::maxSpeed);
    t.Field("customAngle", &PlayerControllerData::customAngle);
    t.Field("updatedRotation", &PlayerControllerData::updatedRotation, kRuntime);
});

glm::quat PlayerControllerData::GetRotation() const {
    Transform* model = rotaingObj.Get();
    // The quaternion takes w first, so this is no rotation.
    return model ? model->rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

void PlayerControllerData::SetRotation(const glm::quat& newRotation) {
    // Stored even without a model, in which case GetRotation still answers identity.
    updatedRotation = newRotation;
    if (Transform* model = rotaingObj.Get()) model->SetRotation(newRotation);
}
