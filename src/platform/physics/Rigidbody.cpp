/*
 * Passes velocity, force and pose requests to the physics world while the body is in one.
 * Velocities are also kept locally, so values set earlier are there when the body joins. OnEnable
 * asks the scene's PhysicsWorld to add the body, and OnDisable or the destructor takes it out.
 * Calls on world_ go through liveWorld(), which checks the shared life token, because the world
 * can be gone before the body is.
 */
#include "physics/Rigidbody.h"

#include "physics/PhysicsWorld.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

glm::vec3 Rigidbody::velocity() const { return liveWorld() ? world_->BodyVelocity(this) : velocity_; }

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (isKinematic) return;
    velocity_ = v;
    if (liveWorld()) world_->SetBodyVelocity(this, v);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return liveWorld() ? world_->BodyAngularVelocity(this) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (isKinematic) return;
    angularVelocity_ = w;
    if (liveWorld()) world_->SetBodyAngularVelocity(this, w);
}

void Rigidbody::MovePosition(const glm::vec3& p) {
    // A registered kinematic body only stores the target, so of several calls before a step the
    // last one counts.
    if (isKinematic && isRegistered()) {
        movePosition_ = p;
        hasMovePosition_ = true;
    } else {
        transform()->SetPosition(p);
    }
}

void Rigidbody::MoveRotation(const glm::quat& q) {
    if (isKinematic && isRegistered()) {
        moveRotation_ = q;
        hasMoveRotation_ = true;
    } else {
        transform()->SetRotation(q);
    }
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    // Without a live world the force is dropped, not saved for later.
    if (liveWorld()) world_->ApplyForce(this, force, static_cast<int>(mode), false);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (liveWorld()) world_->ApplyForce(this, torque, static_cast<int>(mode), true);
}

bool Rigidbody::isRegistered() const { return liveWorld() && record_; }

void Rigidbody::OnEnable() {
    if (Scene* s = scene()) s->System<PhysicsWorld>().AddBody(this);
}

void Rigidbody::OnDisable() {
    // Removal comes before the pointers are cleared, since liveWorld() needs both.
    if (liveWorld()) world_->RemoveBody(this);
    world_ = nullptr;
    worldLife_.reset();
    // A move still waiting must not fire after the body is enabled again.
    hasMovePosition_ = hasMoveRotation_ = false;
}

Rigidbody::~Rigidbody() {
    if (liveWorld()) world_->RemoveBody(this);
}

REGISTER_COMPONENT(Rigidbody, 0, [](auto& t) {
    t.Field("mass", &Rigidbody::mass);
    t.Field("drag", &Rigidbody::drag);
    t.Field("angularDrag", &Rigidbody::angularDrag);
    t.Field("useGravity", &Rigidbody::useGravity);
    t.Field("isKinematic", &Rigidbody::isKinematic);
    t.Field("constraints", &Rigidbody::constraints);
    t.Field("inertiaTensor", &Rigidbody::inertiaTensor);
});
