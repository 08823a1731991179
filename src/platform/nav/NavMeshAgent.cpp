/*
 * Connects an agent component to the scene's NavMeshSystem, which holds the path and velocity.
 * Enabling registers the agent, requests are forwarded, and queries check the agent's own flags
 * before reading the system's View of it. A destination first waits as submitPending_, then is
 * requested, then has a valid path or none.
 */
#include "nav/NavMeshAgent.h"

#include <cmath>
#include <limits>

#include "nav/NavMeshSystem.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"

REGISTER_ENUM_NAMED(NavMeshAgent::Avoidance, NavAvoidance, {"None", "Low", "Medium", "Good", "High"});

REGISTER_COMPONENT(NavMeshAgent, 0, [](auto& t) {
    t.Field("speed", &NavMeshAgent::speed);
    t.Field("angularSpeed", &NavMeshAgent::angularSpeed);
    t.Field("acceleration", &NavMeshAgent::acceleration);
    t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
    t.Field("radius", &NavMeshAgent::radius);
    t.Field("height", &NavMeshAgent::height);
    t.Field("autoBraking", &NavMeshAgent::autoBraking);
    t.Field("updateRotation", &NavMeshAgent::updateRotation);
    t.Field("avoidance", &NavMeshAgent::avoidance);
});

// Null without a scene or when the lookup finds no system, so callers test it unless hasPath() has
// just returned true.
NavMeshSystem* NavMeshAgent::System() const {
    Scene* s = scene();
    return s ? s->FindSystem<NavMeshSystem>() : nullptr;
}

void NavMeshAgent::OnEnable() {
    if (Scene* s = scene()) s->System<NavMeshSystem>().Register(this);
}

void NavMeshAgent::OnDisable() {
    if (NavMeshSystem* nav = System()) nav->Unregister(this);
    crowdIndex_ = -1;
    registered_ = false;
    hasDestination_ = false;
    submitPending_ = false;
    arrived_ = false;
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    NavMeshSystem* nav = System();
    return nav && registered_ && nav->AgentSetDestination(this, target);
}

glm::vec3 NavMeshAgent::destination() const { return hasDestination_ ? destination_ : transform()->position(); }

bool NavMeshAgent::pathPending() const {
    if (!hasDestination_) return false;
    if (submitPending_) return true;
    NavMeshSystem* nav = System();
    return nav && nav->View(this).requesting;
}

// While submitPending_ is set the crowd has not received the new target, so a path in the View
// would not belong to it.
bool NavMeshAgent::hasPath() const {
    if (!hasDestination_ || submitPending_) return false;
    NavMeshSystem* nav = System();
    return nav && nav->View(this).pathValid;
}

NavMeshAgent::PathStatus NavMeshAgent::pathStatus() const {
    if (!hasPath()) return PathStatus::Invalid;
    return System()->View(this).partial ? PathStatus::Partial : PathStatus::Complete;
}

// Pending is tested before hasPath(), which is also false during the wait. Returning 0 there would
// make a caller that waits for remainingDistance() <= stoppingDistance see an arrival right after
// SetDestination.
float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_) return 0.0f;
    if (pathPending()) return std::numeric_limits<float>::infinity();
    if (!hasPath()) return 0.0f;
    return System()->RemainingDistance(this);
}

glm::vec3 NavMeshAgent::pathEndPosition() const {
    if (!hasPath()) return destination();
    return System()->View(this).pathEnd;
}

void NavMeshAgent::ResetPath() {
    if (NavMeshSystem* nav = System()) nav->AgentResetPath(this);
    hasDestination_ = false;
    submitPending_ = false;
    arrived_ = false;
}

glm::vec3 NavMeshAgent::velocity() const {
    NavMeshSystem* nav = System();
    return nav ? nav->View(this).velocity : glm::vec3(0.0f);
}

glm::vec3 NavMeshAgent::desiredVelocity() const {
    NavMeshSystem* nav = System();
    return nav ? nav->View(this).desiredVelocity : glm::vec3(0.0f);
}

// Not a plain read: it has the mesh built if needed and tries to join the crowd when the agent has
// no slot (crowdIndex_ below 0), so the answer need not wait for the next update. TryAdd takes a
// non-const agent, hence the cast.
bool NavMeshAgent::isOnNavMesh() const {
    NavMeshSystem* nav = System();
    if (!nav || !registered_) return false;
    nav->EnsureBuilt();
    if (crowdIndex_ < 0) nav->TryAdd(const_cast<NavMeshAgent*>(this));
    return nav->View(this).onMesh;
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    Scene* s = scene();
    return s && s->System<NavMeshSystem>().AgentWarp(this, position);
}
