/*
 * Recomputes the effect's place and tilt from the two transforms on every Update, keeping no state
 * between frames but the particle system found in Awake. Losing either transform stops the
 * particles and leaves the effect where it was; once both are set again, they restart.
 */
#include "shoppers/MoneyDropOrbit.h"

#include <algorithm>
#include <cmath>

#include "render/ParticleSystem.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"

void MoneyDropOrbit::Awake() { particles_.Reset(GetComponent<ParticleSystem>()); }

void MoneyDropOrbit::Update() {
    if (!player || !target) {
        if (particles_ && particles_->isPlaying()) particles_->Stop();
        return;
    }
    if (particles_ && !particles_->isPlaying()) particles_->Play();

    const glm::vec3 from = player->position();
    const glm::vec3 to = target->position();
    const float distance = glm::distance(from, to);
    // Coinciding points have no direction; zero avoids a division by zero and puts the effect
    // straight above the player.
    const glm::vec3 d = distance > 0.00001f ? (to - from) / distance : glm::vec3(0.0f);
    // The direction is a 3D one, so a height difference shortens the horizontal offset: with
    // radius 5 and a target 3 across and 4 up, the offset is 3.
    const glm::vec3 position = from + glm::vec3(d.x * orbitRadius, yPositionOffset, d.z * orbitRadius);

    float yaw = 0.0f;
    const glm::vec3 look = to - position;
    if (glm::length(look) > 0.00001f) {
        // Yaw of the direction in degrees, 0 along +Z and 90 along +X, made positive.
        yaw = glm::degrees(std::atan2(look.x, look.z));
        if (yaw < 0.0f) yaw += 360.0f;
    }
    // With the default limits, distance 10 of 20 gives t = 0.5 and a pitch of 40 - 80 * 0.5 = 0.
    const float t = maxDistance > 0.0f ? std::clamp(std::min(distance, maxDistance) / maxDistance, 0.0f, 1.0f) : 0.0f;
    const float pitch = minXRotation + (maxXRotation - minXRotation) * t;
    transform()->SetPositionAndRotation(position, Math::Euler(glm::vec3(pitch, yaw, 0.0f)));
}

REGISTER_COMPONENT(MoneyDropOrbit, 0, [](auto& t) {
    t.Field("player", &MoneyDropOrbit::player);
    t.Field("target", &MoneyDropOrbit::target);
    t.Field("orbitRadius", &MoneyDropOrbit::orbitRadius);
    t.Field("yPositionOffset", &MoneyDropOrbit::yPositionOffset);
    t.Field("maxDistance", &MoneyDropOrbit::maxDistance);
    t.Field("minXRotation", &MoneyDropOrbit::minXRotation);
    t.Field("maxXRotation", &MoneyDropOrbit::maxXRotation);
});
