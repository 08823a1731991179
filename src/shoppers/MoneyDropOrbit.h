#pragma once
// Aims a looping banknote-rain effect from the player towards a target: the effect rides on
// a circle round the player, on the side facing the target, and tilts from steep (target
// close) to shallow (target far). Without player or target it stops.
#include "scene/Component.h"
#include "scene/Object.h"

class ParticleSystem;
class Transform;

class MoneyDropOrbit : public Component {
public:
    Ref<Transform> player;
    Ref<Transform> target;
    float orbitRadius = 5.0f;
    float yPositionOffset = 2.0f;
    float maxDistance = 20.0f;
    float minXRotation = 40.0f;
    float maxXRotation = -40.0f;

    void Awake() override;
    void Update() override;

private:
    Ref<ParticleSystem> particles_;
};
