#pragma once
// Two-bone inverse kinematics for an arm: turns the upper and lower arm so the hand reaches
// a target, keeping the elbow bent toward a pole direction.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class Transform;

enum class HandSide { Left, Right };

class ArmIK {
public:
    // Moves `hand` (a child of `lower`, itself a child of `upper`) toward `target` (world).
    // A target out of reach is clamped to the arm's length (and the shortest fold), along
    // the line from the shoulder. `pole` (world direction) is where the elbow points when
    // the arm gives no bend of its own. Turns only `upper` and `lower`.
    static void Solve(Transform& upper, Transform& lower, const Transform& hand, const glm::vec3& target,
                      const glm::vec3& pole);
};
