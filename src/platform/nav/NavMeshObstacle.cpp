/*
 * Supplies the eight world-space corners of a box for the build to carve out, and marks the
 * navigation mesh stale when the component is switched on or off, if the scene has a
 * NavMeshSystem.
 */
#include "nav/NavMeshObstacle.h"

#include "nav/NavMeshSystem.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"

REGISTER_COMPONENT(NavMeshObstacle, 0, [](auto& t) {
    t.Field("center", &NavMeshObstacle::center);
    t.Field("size", &NavMeshObstacle::size);
});

std::array<glm::vec3, 8> NavMeshObstacle::WorldCorners() const {
    const glm::vec3 h = glm::abs(size) * 0.5f;
    const Transform* t = transform();
    std::array<glm::vec3, 8> out;
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks a side: bit 0 for x, bit 1 for y, bit 2 for z. So i = 5 is +x, -y,
        // +z.
        glm::vec3 local(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        out[static_cast<std::size_t>(i)] = t->TransformPoint(center + local);
    }
    return out;
}

void NavMeshObstacle::OnEnable() {
    if (NavMeshSystem* nav = scene()->FindSystem<NavMeshSystem>()) nav->MarkDirty();
}

void NavMeshObstacle::OnDisable() {
    if (NavMeshSystem* nav = scene()->FindSystem<NavMeshSystem>()) nav->MarkDirty();
}
