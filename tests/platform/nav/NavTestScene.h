#pragma once
// Scene building blocks for navigation tests: floors, obstacles and agents placed in code.
#include <cmath>

#include <glm/glm.hpp>

#include "nav/NavMeshAgent.h"
#include "nav/NavMeshFloor.h"
#include "nav/NavMeshObstacle.h"
#include "nav/NavMeshSystem.h"
#include "scene/GameObject.h"
#include "support/EngineFixture.h"

class NavTest : public EngineTest {
protected:
    // The active scene, which a test may replace with Engine::Get().NewScene().
    Scene& active() { return Engine::Get().scene(); }
    NavMeshSystem& nav() { return active().System<NavMeshSystem>(); }

    // A floor whose walkable top face is at `top`, `width` x `depth` metres, turned by `yaw`.
    NavMeshFloor* AddFloor(const glm::vec3& top, float width, float depth, float yaw = 0.0f,
                           const char* name = "Floor") {
        GameObject* go = active().CreateObject(name);
        go->transform()->SetPosition(top);
        go->transform()->SetEulerAngles({0.0f, yaw, 0.0f});
        auto* f = go->AddComponent<NavMeshFloor>();
        f->center = {0.0f, -0.1f, 0.0f};
        f->size = {width, 0.2f, depth};
        return f;
    }
    // A box obstacle standing on the floor at `base`, turned by `yaw`.
    NavMeshObstacle* AddObstacle(const glm::vec3& base, const glm::vec3& size, float yaw = 0.0f,
                                 const char* name = "Obstacle") {
        GameObject* go = active().CreateObject(name);
        go->transform()->SetPosition(base);
        go->transform()->SetEulerAngles({0.0f, yaw, 0.0f});
        auto* o = go->AddComponent<NavMeshObstacle>();
        o->center = {0.0f, size.y * 0.5f, 0.0f};
        o->size = size;
        return o;
    }
    NavMeshAgent* AddAgent(const char* name, const glm::vec3& position) {
        GameObject* go = active().CreateObject(name);
        go->transform()->SetPosition(position);
        return go->AddComponent<NavMeshAgent>();
    }
    // The usual test ground: a 12 x 12 m floor with a 6 m wide wall across its middle,
    // lying along x from -3 to 3 and 0.5 m thick.
    void FloorWithWall() {
        AddFloor({0, 0, 0}, 12.0f, 12.0f);
        AddObstacle({0, 0, 0}, {6.0f, 2.0f, 0.5f}, 0.0f, "Wall");
    }
    // Horizontal distance from `p` to that wall's outline (0 inside it).
    static float DistanceToWall(const glm::vec3& p) {
        glm::vec2 d = glm::max(glm::abs(glm::vec2(p.x, p.z)) - glm::vec2(3.0f, 0.25f), glm::vec2(0.0f));
        return glm::length(d);
    }
};
