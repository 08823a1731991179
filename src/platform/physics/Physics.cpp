/*
 * Answers ray and sphere queries by asking the physics world of the active scene, then that of the
 * persistent scene, and merging the answers. A scene without a physics world adds nothing to the
 * result.
 */
#include "physics/Physics.h"

#include <algorithm>

#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "scene/Engine.h"

namespace {
// The worlds queries look at: the active scene's, then the persistent scene's.
std::vector<PhysicsWorld*> QueryWorlds() {
    std::vector<PhysicsWorld*> out;
    Engine& e = Engine::Get();
    if (e.HasActiveScene())
        if (PhysicsWorld* w = e.scene().FindSystem<PhysicsWorld>()) out.push_back(w);
    if (PhysicsWorld* w = e.persistentScene().FindSystem<PhysicsWorld>()) out.push_back(w);
    return out;
}
}  // namespace

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit,
                      std::uint32_t layerMask, bool includeTriggers) {
    bool any = false;
    RaycastHit best;
    for (PhysicsWorld* w : QueryWorlds()) {
        RaycastHit h;
        // Both worlds measure along the same ray, so their distances compare directly. Only a
        // strictly nearer hit replaces the best one: at equal distance the active scene wins.
        if (w->Raycast(origin, direction, maxDistance, &h, layerMask, includeTriggers) &&
            (!any || h.distance < best.distance)) {
            best = h;
            any = true;
        }
    }
    if (any && hit) *hit = best;
    return any;
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& center, float radius, std::uint32_t layerMask,
                                              bool includeTriggers) {
    std::vector<Collider*> out;
    for (PhysicsWorld* w : QueryWorlds()) {
        std::vector<Collider*> part = w->OverlapSphere(center, radius, layerMask, includeTriggers);
        out.insert(out.end(), part.begin(), part.end());
    }
    // Each part is already sorted, but joining two needs another sort to keep creation order
    // across both worlds.
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->InstanceId() < b->InstanceId(); });
    return out;
}
