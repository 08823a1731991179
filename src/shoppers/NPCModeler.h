#pragma once
// A plain mover: sends its navigation agent to a point and waits, frame by frame, until the
// agent has got there, then calls back once. Self-contained; characters that walk through
// the shop use NPCMovement instead.
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"

class NavMeshAgent;
class Transform;

class NPCModeler : public Component {
public:
    static constexpr float kDefaultStoppingDistance = 0.5f;

    Ref<NavMeshAgent> agent;  // found on the same object when empty
    Ref<Transform> visual;    // the character's model; the first child when empty
    float defaultStoppingDistance = kDefaultStoppingDistance;

    void Awake() override;
    void Start() override;

    // Stops at `customStoppingDistance`, or at defaultStoppingDistance when none is given.
    void MoveTo(const glm::vec3& target, std::function<void()> onArrive,
                std::optional<float> customStoppingDistance = std::nullopt);

    const glm::vec3& originalLocalPosition() const { return originalLocalPos_; }

private:
    Routine ArriveRoutine(std::function<void()> onArrive);

    glm::vec3 originalLocalPos_{0.0f};
    RoutineHandle arrival_;
};
