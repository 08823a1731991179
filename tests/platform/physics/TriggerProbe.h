/*
 * Logs trigger callbacks as text, so a test can compare a whole sequence of events, with order and
 * step numbers, in one expression. The three callbacks go through Record, which adds to log and
 * others together.
 */
#pragma once
// Records every trigger callback a GameObject receives as "Enter:<tag of other>@<step>".
#include <memory>
#include <string>
#include <vector>

#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

class TriggerProbe : public Component {
public:
    // Shared so that lines written while objects are torn down can still be read.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    // Entry i is the collider for log line i. The pointers are not owned and may outlive the
    // collider, so compare them without dereferencing.
    std::vector<Collider*> others;

    void OnTriggerEnter(Collider* other) override { Record("Enter", other); }
    void OnTriggerStay(Collider* other) override { Record("Stay", other); }
    void OnTriggerExit(Collider* other) override { Record("Exit", other); }

    std::vector<std::string> Lines() const { return *log; }
    int Count(const std::string& kind) const {
        int n = 0;
        // rfind with position 0 matches at the start of the line, so a tag containing the kind is
        // not counted.
        for (const auto& l : *log)
            if (l.rfind(kind + ":", 0) == 0) ++n;
        return n;
    }
    void Clear() {
        log->clear();
        others.clear();
    }

private:
    void Record(const char* kind, Collider* other) {
        const PhysicsWorld* w = scene()->FindSystem<PhysicsWorld>();
        log->push_back(std::string(kind) + ":" + other->gameObject()->tag() + "@" +
                       std::to_string(w ? w->stepCount() : 0));
        others.push_back(other);
    }
};
