#pragma once
// The autopilot's legs: a path on the navigation mesh to a goal, steered corner by corner by
// dragging the thumb toward the next corner (turned through the player's joystick angle),
// slowing for the last metre. When the player makes no headway for the pilot's stuckSeconds
// while the thumb pushes, it side-steps, then backs off, and the third time reports the goal
// out of reach. It can also step out of a zone and come back in: zones react to comings.
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Bounds.h"

class Autopilot;
class FloatingJoystick;
class PlayerController;
class Scene;
class VirtualThumb;

class AutopilotWalker {
public:
    explicit AutopilotWalker(Autopilot& owner) : owner_(owner) {}

    // A new goal: forget the path and the headway count.
    void Reset(double now);
    // Standing on purpose is not being stuck.
    void Stand(double now);
    // One frame of walking toward `goal` (or, while stepping out, to the point outside the
    // zone). False when the goal is out of reach: stuck three times in a row.
    bool Walk(Scene* scene, PlayerController* player, FloatingJoystick* stick, VirtualThumb& thumb,
              const glm::vec3& goal, double now);

    // Walks out of a zone; the job brings the player back in.
    void StepOut(const Bounds& zone, const glm::vec3& from);
    bool reentering() const { return reenter_; }
    // Out far enough: the next walk heads for the job again.
    void BackOutside() {
        reenter_ = false;
        path_.clear();
    }

private:
    void Plan(Scene* scene, const glm::vec3& from, const glm::vec3& to, double now);
    bool CheckHeadway(const glm::vec3& at, const glm::vec3& heading, double now);

    Autopilot& owner_;
    std::vector<glm::vec3> path_;
    std::size_t corner_ = 0;
    glm::vec3 pathGoal_{0.0f};
    double replanAt_ = 0;
    glm::vec3 progressAt_{0.0f};
    double progressTime_ = 0;
    int stuckCount_ = 0;
    glm::vec3 dodge_{0.0f};
    double dodgeUntil_ = -1;
    glm::vec3 lastHeading_{0.0f, 0.0f, 1.0f};
    bool reenter_ = false;
    glm::vec3 exitPoint_{0.0f};
};
