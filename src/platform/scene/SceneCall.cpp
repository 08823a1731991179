/*
 * Turns a call written as data into an action at run time. Problem works out why a call cannot
 * run; Invoke asks it first, and the scene loader asks it through the validate hook, so both judge
 * by the same rules. An empty answer is also what makes the casts in Invoke hold.
 */
#include "scene/SceneCall.h"

#include "log/Log.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"

std::string SceneCall::Problem() const {
    Object* o = target.Get();
    if (!o) return target.IsDangling() ? "the target no longer exists" : "no target";
    if (dynamic_cast<GameObject*>(o)) {
        if (call == "Show" || call == "Hide") return "";
        return "objects only know Show and Hide, not \"" + call + "\" (name a component with #Type)";
    }
    auto* c = dynamic_cast<Component*>(o);
    if (!c || !c->Type()) return "the target is not a registered component";
    if (!c->Type()->FindOperation(call)) return c->Type()->name + " has no operation \"" + call + "\"";
    return "";
}

void SceneCall::Invoke() const {
    std::string why = Problem();
    if (!why.empty()) {
        Log::Warning("Scene call {0} skipped: {1}.", call, why);
        return;
    }
    Object* o = target.Get();
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        go->SetActive(call == "Show");
        return;
    }
    // Problem has just shown that this is a registered component with that operation, so neither
    // the cast nor the lookup is tested again.
    auto* c = static_cast<Component*>(o);
    (*c->Type()->FindOperation(call))(c);
}

void InvokeAll(const std::vector<SceneCall>& calls) {
    // Copy: a call may change the list's owner.
    std::vector<SceneCall> copy = calls;
    for (const auto& c : copy) c.Invoke();
}

static const bool kSceneCallRegistered = [] {
    RegisterStructType<SceneCall>("SceneCall", [](auto& t) {
        t.Field("target", &SceneCall::target);
        t.Field("call", &SceneCall::call);
    });
    // Needs the record, so it comes after the registration above.
    const_cast<StructType*>(StructRegistration<SceneCall>::record)->validate = [](const void* v) {
        return static_cast<const SceneCall*>(v)->Problem();
    };
    return true;
}();
