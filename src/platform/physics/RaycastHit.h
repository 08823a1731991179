#pragma once
// What a ray query hit.
#include <glm/glm.hpp>

class Collider;
class Rigidbody;

struct RaycastHit {
    glm::vec3 point{0.0f};   // world point where the ray met the surface
    glm::vec3 normal{0.0f};  // unit surface normal there, facing the ray
    float distance = 0.0f;   // from the ray origin to `point`
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
};
