/*
 * Turns a goal into thumb movement, one frame at a time. Walk picks the job's goal or the exit
 * point, plans a path when needed, aims at the next corner and holds the thumb that way;
 * CheckHeadway then judges whether the player really moved. Reset must come before a new job,
 * since path, stall count and dodge carry over between frames. The pilot owns the tuning values
 * and the counters that are updated here.
 */
#include "autoplay/AutopilotWalker.h"

#include <algorithm>
#include <limits>

#include "autoplay/Autopilot.h"
#include "autoplay/AutopilotPlay.h"
#include "autoplay/VirtualThumb.h"
#include "nav/NavMeshSystem.h"
#include "player/FloatingJoystick.h"
#include "player/PlayerController.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

using autoplay::Flat;
using autoplay::FlatDistance;

namespace {
constexpr float kReplanInterval = 1.0f;
constexpr float kDodgeTime = 0.8f;
constexpr float kSlowRadius = 1.0f;  // metres before the end at which the thumb eases off
constexpr float kStepOutClear = 1.2f;
constexpr float kUnset = std::numeric_limits<float>::max();
}  // namespace

void AutopilotWalker::Reset(double now) {
    path_.clear();
    corner_ = 0;
    replanAt_ = now;
    // The unset marker makes the next headway check record a fresh starting point instead of
    // measuring from the old job.
    progressAt_ = glm::vec3(kUnset);
    progressTime_ = now;
    stuckCount_ = 0;
    dodgeUntil_ = -1;
    reenter_ = false;
}

void AutopilotWalker::Stand(double now) {
    // The stall count and the path survive, so a pause in the middle of a job does not wipe out
    // earlier stalls.
    progressTime_ = now;
    progressAt_ = glm::vec3(kUnset);
    dodgeUntil_ = -1;
}

void AutopilotWalker::StepOut(const Bounds& b, const glm::vec3& p) {
    reenter_ = true;
    ++owner_.reentries;
    const glm::vec3 d = Flat(p - b.center);
    exitPoint_ = p;
    // Leaves by the nearer side. In a zone with half-sizes 2 by 1 and the player at offset (1.8,
    // 0.3), 0.2 m remain on x against 0.7 on z, so the exit lies at x = centre + 3.2.
    if (b.extents.x - std::abs(d.x) < b.extents.z - std::abs(d.z))
        exitPoint_.x = b.center.x + (d.x < 0 ? -1.0f : 1.0f) * (b.extents.x + kStepOutClear);
    else
        exitPoint_.z = b.center.z + (d.z < 0 ? -1.0f : 1.0f) * (b.extents.z + kStepOutClear);
    path_.clear();
}

void AutopilotWalker::Plan(Scene* scene, const glm::vec3& from, const glm::vec3& to, double now) {
    path_.clear();
    corner_ = 0;
    // Keeps the goal as asked for, even when the path leads to a nearby substitute; otherwise Walk
    // would see a moved goal and plan again each frame.
    pathGoal_ = to;
    replanAt_ = now + kReplanInterval;
    if (scene) {
        NavMeshSystem& nav = scene->System<NavMeshSystem>();
        nav.CalculatePath(from, to, path_);
        // A goal deep inside furniture is off the mesh: head for the nearest walkable point.
        glm::vec3 near;
        if (path_.empty() && nav.SamplePosition(to, 6.0f, near)) nav.CalculatePath(from, near, path_);
    }
    // Without any mesh path the walk goes straight, and the stall count ends it if something is in
    // the way.
    if (path_.empty()) path_ = {from, to};
    corner_ = path_.size() > 1 ? 1 : 0;
}

bool AutopilotWalker::Walk(Scene* scene, PlayerController* player, FloatingJoystick* stick, VirtualThumb& thumb,
                           const glm::vec3& jobGoal, double now) {
    const glm::vec3 at = player->transform()->position();
    const glm::vec3 goal = reenter_ ? exitPoint_ : jobGoal;
    if (path_.empty() || now >= replanAt_ || FlatDistance(goal, pathGoal_) > 0.3f) Plan(scene, at, goal, now);
    while (corner_ < path_.size() && FlatDistance(at, path_[corner_]) < owner_.cornerReach) ++corner_;
    // Past the path's end (the zone's centre may lie inside a shelf): straight at the goal.
    const glm::vec3 aim = corner_ < path_.size() ? path_[corner_] : goal;
    glm::vec3 heading = Flat(aim - at);
    if (glm::length(heading) < 1e-4f) heading = Flat(goal - at);
    // The last heading is never zero, so normalize cannot produce NaN when the player stands
    // exactly on the goal.
    if (glm::length(heading) < 1e-4f) heading = lastHeading_;
    heading = glm::normalize(heading);

    float deflection = 1.0f;
    const float left = FlatDistance(at, goal);
    // Eases off only on the last leg: 0.8 m left gives 0.8 deflection, 0.3 m gives the floor of
    // 0.45, which keeps the player moving.
    if (corner_ + 1 >= path_.size() && left < kSlowRadius) deflection = std::clamp(left / kSlowRadius, 0.45f, 1.0f);

    const glm::vec3 steer = now < dodgeUntil_ ? dodge_ : heading;
    lastHeading_ = heading;

    // A zone or a pause took control (the player is switched off) while the thumb stayed
    // down: lift, and the next touch gives control back.
    if (!player->enabled() && thumb.isDown()) {
        thumb.Lift();
        return true;
    }
    if (!thumb.Hold(stick, VirtualThumb::AxesFor(steer, player->playerControllerData.customAngle, deflection))) {
        // Time in which the thumb could not push must not count as being stuck.
        Stand(now);
        return true;
    }
    return CheckHeadway(at, heading, now);
}

bool AutopilotWalker::CheckHeadway(const glm::vec3& at, const glm::vec3& heading, double now) {
    if (progressAt_.x == kUnset || FlatDistance(at, progressAt_) > owner_.headway) {
        progressAt_ = at;
        progressTime_ = now;
        return true;
    }
    // At 2.5 seconds per stall, a player who never moves side-steps at about 2.5, backs off at 5
    // and gives up at 7.5. Headway restarts the clock but leaves stuckCount_ alone.
    if (now - progressTime_ < owner_.stuckSeconds) return true;
    owner_.stuckTime += now - progressTime_;
    progressTime_ = now;
    progressAt_ = at;
    if (++stuckCount_ >= 3) return false;
    ++owner_.recoveries;
    // First a side-step (alternating sides), then a step back, then a fresh path.
    const glm::vec3 side(heading.z, 0.0f, -heading.x);
    // The counter has just gone up, so the pilot's first side-step uses +side: heading (0,0,1)
    // gives (1,0,0).
    dodge_ = stuckCount_ == 1 ? ((owner_.recoveries % 2) ? side : -side) : -heading;
    dodgeUntil_ = now + kDodgeTime;
    replanAt_ = dodgeUntil_;
    return true;
}
