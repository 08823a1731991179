#pragma once
// Scene queries. They look at the physics world of the active scene and, if it has one, of
// the persistent scene. Colliders added, moved, resized or switched on since the last
// physics step are taken as they are now.
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "physics/RaycastHit.h"
#include "scene/Layers.h"

class Collider;

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Nearest collider on a layer in `layerMask` hit by the ray within maxDistance; fills
    // `hit` when given. Triggers count only with includeTriggers. A collider around the
    // origin is not hit from the inside. A zero or non-finite direction hits nothing.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                        RaycastHit* hit = nullptr, std::uint32_t layerMask = Layers::kAll,
                        bool includeTriggers = false);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, std::uint32_t layerMask = Layers::kAll,
                        bool includeTriggers = false) {
        return Raycast(origin, direction, maxDistance, &hit, layerMask, includeTriggers);
    }

    // Every collider on a layer in `layerMask` touching or inside the sphere, each once, in
    // creation order. Triggers are included unless includeTriggers is false.
    static std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                                std::uint32_t layerMask = Layers::kAll,
                                                bool includeTriggers = true);
};
