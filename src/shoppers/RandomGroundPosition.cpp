#include "shoppers/RandomGroundPosition.h"

#include "log/Log.h"
#include "physics/Collider.h"
#include "physics/Physics.h"
#include "physics/RaycastHit.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "util/Random.h"

Transform* RandomGroundPosition::GetRandomTransformOnGround() {
    if (!targetCollider) {
        Log::Warning("RandomGroundPosition on {0} has no target collider.", name());
        return nullptr;
    }
    const Bounds area = targetCollider->bounds();
    const glm::vec3 lo = area.min(), hi = area.max();
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const glm::vec3 p(Random::Range(lo.x, hi.x), Random::Range(lo.y, hi.y), Random::Range(lo.z, hi.z));
        if (Physics::OverlapSphere(p, kClearance).empty()) continue;
        RaycastHit hit;
        if (!Physics::Raycast(p, glm::vec3(0, -1, 0), hit, groundCheckDistance, static_cast<std::uint32_t>(groundLayer)))
            continue;
        GameObject* point = scene()->CreateObject("RandomGroundPoint");
        point->transform()->SetPositionAndRotation(hit.point, glm::quat(1, 0, 0, 0));
        return point->transform();
    }
    Log::Warning("Could not find a valid Transform on ground inside the collider.");
    return nullptr;
}

REGISTER_COMPONENT(RandomGroundPosition, 0, [](auto& t) {
    t.Field("targetCollider", &RandomGroundPosition::targetCollider);
    t.Field("groundCheckDistance", &RandomGroundPosition::groundCheckDistance);
    t.Field("groundLayer", &RandomGroundPosition::groundLayer);
    t.Field("maxTrollys", &RandomGroundPosition::maxTrollys);
});
