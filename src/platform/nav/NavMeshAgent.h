#pragma once
// Walks its object over the scene's navigation mesh (see NavMeshSystem.h), steering around
// other agents.
//
// Fields set in scene files, all of which may also be written at run time (the crowd picks
// up changes at its next update):
//   speed             top speed, m/s
//   angularSpeed      turn rate toward the walking direction, degrees/s
//   acceleration      m/s^2, for speeding up and slowing down
//   stoppingDistance  the agent stops once the rest of its path is this short
//   radius, height    its size for avoidance (the mesh itself is built for the system's
//                     agent size)
//   autoBraking       brake with `acceleration` so as to halt at the stopping distance;
//                     without it the agent keeps its speed to the end and stops dead there
//   updateRotation    turn the transform toward the direction of travel
//   avoidance         how hard it looks for a way around other agents (None .. High)
//
// Paths and the documented values:
//   SetDestination(p)   snaps p to the mesh (within two metres) and asks for a path. The path
//                       is computed at the next crowd update: pathPending() is true from the
//                       call until then (longer only when many paths are asked for at once).
//                       Returns false, keeping the old path, when the agent is not on the mesh
//                       or p is not near it.
//   destination()       the snapped target; the agent's own position when it has no path.
//   hasPath()           a path has been computed and not reset (it may end short of the
//                       destination if that cannot be reached: pathStatus() says Partial).
//   remainingDistance() length along the path's corners from the agent to its end
//                       (pathEndPosition()); +infinity while pathPending(); 0 without a path.
//   arrival             once remainingDistance() <= max(stoppingDistance, 0.05 m) the agent
//                       stops (its velocity falls to zero) and keeps its path; pushed away
//                       by others, it walks back.
//   isStopped()         a stopped agent keeps its path but does not move along it.
//   ResetPath()         forgets the path; the agent slows to a halt.
//   Warp(p)             puts the agent at p snapped to the mesh at once; a path it had is
//                       re-planned from there.
// Moving the transform from game code counts as a warp. Disabling the component takes the
// agent out of the crowd and forgets its path; enabling it puts it back at its transform
// position, snapped to the mesh. An agent enabled before the mesh exists joins it once built.
#include <cstdint>
#include <limits>

#include <glm/glm.hpp>

#include "scene/Component.h"

class NavMeshSystem;

class NavMeshAgent : public Component {
public:
    enum class Avoidance { None, Low, Medium, Good, High };
    // Complete: the path reaches the destination. Partial: it ends at the reachable point
    // nearest to it. Invalid: there is no path (none asked for, still pending, or none found).
    enum class PathStatus { Complete, Partial, Invalid };

    float speed = 3.5f;
    float angularSpeed = 120.0f;
    float acceleration = 8.0f;
    float stoppingDistance = 0.0f;
    float radius = 0.35f;
    float height = 1.8f;
    bool autoBraking = true;
    bool updateRotation = true;
    Avoidance avoidance = Avoidance::Medium;

    static constexpr float kArriveDistance = 0.05f;
    // An agent that has arrived walks back once pushed this much further than its stopping distance.
    static constexpr float kResumeSlack = 0.3f;

    bool SetDestination(const glm::vec3& target);
    glm::vec3 destination() const;
    bool pathPending() const;
    bool hasPath() const;
    PathStatus pathStatus() const;
    float remainingDistance() const;
    // End point of the current path (the destination, or the nearest reachable point).
    glm::vec3 pathEndPosition() const;
    void ResetPath();

    // Halted at its stopping distance (see "arrival" above); stays true while neighbours push
    // it less than 0.3 m further off, and turns false on a new destination or ResetPath.
    bool hasArrived() const { return arrived_; }
    bool isStopped() const { return stopped_; }
    void SetIsStopped(bool stopped) { stopped_ = stopped; }
    void SetSpeed(float s) { speed = s; }
    void SetStoppingDistance(float d) { stoppingDistance = d; }

    // Current velocity and the velocity the path asks for before avoidance, m/s.
    glm::vec3 velocity() const;
    glm::vec3 desiredVelocity() const;
    bool isOnNavMesh() const;
    bool Warp(const glm::vec3& position);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavMeshSystem;
    NavMeshSystem* System() const;

    int crowdIndex_ = -1;
    glm::vec3 destination_{0.0f};
    bool hasDestination_ = false;
    bool submitPending_ = false;  // destination waits to be sent to the crowd
    bool stopped_ = false;
    bool arrived_ = false;
    bool warnedFull_ = false;
    bool registered_ = false;  // in the system's list (between OnEnable and OnDisable)
    glm::vec3 writtenPosition_{0.0f};
    std::uint64_t writtenVersion_ = 0;
    mutable float remaining_ = 0.0f;
    mutable std::uint64_t remainingStamp_ = std::numeric_limits<std::uint64_t>::max();
};
