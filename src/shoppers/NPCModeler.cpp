/*
 * Turns one movement order into an agent destination plus a routine that polls the agent and then
 * runs the callback. The handle in arrival_ ties the two together, so one order at a time is being
 * waited for.
 */
#include "shoppers/NPCModeler.h"

#include <algorithm>

#include "log/Log.h"
#include "nav/NavMeshAgent.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"

void NPCModeler::Awake() {
    if (!agent) agent.Reset(GetComponent<NavMeshAgent>());
    if (!visual && transform()->childCount() > 0) visual.Reset(transform()->GetChild(0));
}

void NPCModeler::Start() {
    if (visual) originalLocalPos_ = visual->localPosition();
}

void NPCModeler::MoveTo(const glm::vec3& target, std::function<void()> onArrive,
                        std::optional<float> customStoppingDistance) {
    if (!agent) {
        Log::Warning("NPCModeler on {0} has no NavMeshAgent.", name());
        return;
    }
    // Set on each order, so a custom distance from an earlier order does not carry over to one
    // that gives none.
    agent->SetStoppingDistance(customStoppingDistance.value_or(defaultStoppingDistance));
    agent->SetDestination(target);
    // Stopping the old wait first keeps a replaced order's callback from firing when the agent
    // reaches the new target.
    StopRoutine(arrival_);
    arrival_ = StartRoutine(ArriveRoutine(std::move(onArrive)));
}

Routine NPCModeler::ArriveRoutine(std::function<void()> onArrive) {
    while (agent && agent->pathPending()) co_await NextFrame();
    // The agent halts within its arrive distance even when told to stop closer, so that is
    // the closest it counts as arrived.
    while (agent && (agent->remainingDistance() > std::max(agent->stoppingDistance, NavMeshAgent::kArriveDistance) ||
                     !agent->hasPath()))
        co_await NextFrame();
    // The agent may vanish during a wait; the routine then ends without calling back.
    if (!agent) co_return;
    Log::Info("Arrived: remainingDistance = {0}, stoppingDistance = {1}", agent->remainingDistance(),
              agent->stoppingDistance);
    if (onArrive) onArrive();
}

REGISTER_COMPONENT(NPCModeler, 0, [](auto& t) {
    t.Field("agent", &NPCModeler::agent);
    t.Field("visual", &NPCModeler::visual);
    t.Field("defaultStoppingDistance", &NPCModeler::defaultStoppingDistance);
});
