/*
 * Supplies one walkable quad in world space to the mesh build, and marks the navigation mesh stale
 * when the component is switched on or off. If the scene has no NavMeshSystem, there is nothing to
 * mark.
 */
#include "nav/NavMeshFloor.h"

#include "nav/NavMeshSystem.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"

REGISTER_COMPONENT(NavMeshFloor, 0, [](auto& t) {
    t.Field("center", &NavMeshFloor::center);
    t.Field("size", &NavMeshFloor::size);
});

std::array<glm::vec3, 4> NavMeshFloor::WorldTopFace() const {
    // The absolute value lets a negative size describe the same box. With the default size and
    // centre the top lies at 0.1 and the corners at 5 to either side.
    const glm::vec3 h = glm::abs(size) * 0.5f;
    const float top = center.y + h.y;
    const Transform* t = transform();
    return {t->TransformPoint({center.x - h.x, top, center.z - h.z}),
            t->TransformPoint({center.x - h.x, top, center.z + h.z}),
            t->TransformPoint({center.x + h.x, top, center.z + h.z}),
            t->TransformPoint({center.x + h.x, top, center.z - h.z})};
}

void NavMeshFloor::OnEnable() {
    if (NavMeshSystem* nav = scene()->FindSystem<NavMeshSystem>()) nav->MarkDirty();
}

void NavMeshFloor::OnDisable() {
    if (NavMeshSystem* nav = scene()->FindSystem<NavMeshSystem>()) nav->MarkDirty();
}
