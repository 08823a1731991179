/*
 * Enrols the joint with the scene's PhysicsWorld while it is enabled and takes it out again on
 * disable or destruction. The link itself is made and stepped by that world, so isLinked() has to
 * ask it.
 */
#include "physics/SpringJoint.h"

#include "physics/PhysicsWorld.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"

bool SpringJoint::isLinked() const { return liveWorld() && world_->JointLinked(this); }

void SpringJoint::OnEnable() {
    if (Scene* s = scene()) s->System<PhysicsWorld>().AddJoint(this);
}

void SpringJoint::OnDisable() {
    // The world must drop the joint while world_ and its life token are still set. Clearing them
    // afterwards keeps the destructor from removing it twice.
    if (liveWorld()) world_->RemoveJoint(this);
    world_ = nullptr;
    worldLife_.reset();
}

SpringJoint::~SpringJoint() {
    if (liveWorld()) world_->RemoveJoint(this);
}

REGISTER_COMPONENT(SpringJoint, 0, [](auto& t) {
    t.Field("connectedBody", &SpringJoint::connectedBody);
    t.Field("anchor", &SpringJoint::anchor);
    t.Field("connectedAnchor", &SpringJoint::connectedAnchor);
    t.Field("autoConfigureConnectedAnchor", &SpringJoint::autoConfigureConnectedAnchor);
    t.Field("spring", &SpringJoint::spring);
    t.Field("damper", &SpringJoint::damper);
    t.Field("angularSpring", &SpringJoint::angularSpring);
    t.Field("angularDamper", &SpringJoint::angularDamper);
    t.Field("linearLimit", &SpringJoint::linearLimit);
    t.Field("angularLimit", &SpringJoint::angularLimit);
    t.Field("enableCollision", &SpringJoint::enableCollision);
});
