#pragma once
// A call that scene data makes: an operation, by name, on a component or an object.
//   {"target": "Shop/Rack1#PublicRack", "call": "OnUnlock"}
//   {"target": "Shop/Rack1/Locked", "call": "Hide"}      (objects: "Show" and "Hide")
// The scene loader checks that the target exists and has the operation, so a typo fails
// --check-scene instead of doing nothing in play.
#include <string>
#include <vector>

#include "scene/Object.h"

class Component;
class GameObject;

struct SceneCall {
    static constexpr bool kReflectedStruct = true;
    Ref<Object> target;
    std::string call;

    // Runs the call; a target destroyed since loading is skipped with a warning.
    void Invoke() const;
    // "" when the call can run, else why not.
    std::string Problem() const;
};

// A list of calls run in order, like an event wired in the scene.
void InvokeAll(const std::vector<SceneCall>& calls);
