#pragma once
// Physics fixture: a clean engine and layer matrix, one-step frames and builders for the
// usual objects (a static box, a kinematic mover, a dynamic ball).
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SphereCollider.h"
#include "support/EngineFixture.h"

class PhysicsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PhysicsWorld::ResetLayerCollisions();
    }
    void TearDown() override {
        EngineTest::TearDown();
        PhysicsWorld::ResetLayerCollisions();
    }

    // One frame of exactly one physics step.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) Frame(Time::kFixedDeltaTime);
    }
    PhysicsWorld& world() { return scene().System<PhysicsWorld>(); }

    GameObject* Object(const std::string& name, const glm::vec3& pos, const std::string& tag = "Untagged",
                       Transform* parent = nullptr) {
        GameObject* go = scene().CreateObject(name, parent);
        go->SetTag(tag);
        go->transform()->SetPosition(pos);
        return go;
    }
    BoxCollider* Box(GameObject* go, const glm::vec3& size, bool trigger = false) {
        auto* b = go->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return b;
    }
    Rigidbody* Kinematic(GameObject* go) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        return rb;
    }
    Rigidbody* Dynamic(GameObject* go, float mass = 1.0f, bool gravity = true) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = mass;
        rb->useGravity = gravity;
        return rb;
    }
};
