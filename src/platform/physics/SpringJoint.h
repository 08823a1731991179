#pragma once
// A springy link from the Rigidbody on this object to `connectedBody` (or to a fixed point in
// the world when that is empty). The link holds both the offset and the relative rotation
// the two had when it was made: springs pull the anchors back together and turn the bodies
// back to that rotation, with dampers to settle them.
//
// Springs act as forces computed at the start of each step (k x + c v), so they stay stable
// while k / m stays below about 2500 per second squared at the 50 Hz step.
//
// A carried tower is a chain of such links: every slot body linked to the one below, the
// lowest to a kinematic body that moves with the carrier. Dampers between neighbours barely
// calm the slow sway of a long chain; drag on the slots does. A recipe that sways behind the
// carrier and settles upright within two or three seconds of stopping: slots of 0.2 kg
// without gravity, drag 3, rotation frozen (Rigidbody::kFreezeRotation), links anchored at
// the slot centres with spring 80 and damper 1.
//
// Fields set in scene files:
//   connectedBody                the other body; empty links to the world
//   anchor                       point of the link on this body, in its local space
//   connectedAnchor              point on the connected body (its local space), or a world
//                                point without one
//   autoConfigureConnectedAnchor connectedAnchor is set, when the link is made, to where the
//                                anchor is then, so the link starts at rest
//   spring, damper               linear stiffness (N/m) and damping (N s/m)
//   angularSpring, angularDamper angular stiffness (N m/rad) and damping (N m s/rad)
//   linearLimit                  > 0: the anchors never drift further apart than this along
//                                any axis of the link; 0: no limit
//   angularLimit                 > 0: degrees the bodies may turn away from the rest
//                                rotation about each axis (at most 85 about the middle one);
//                                0: no limit
//   enableCollision              whether the two linked bodies collide with each other
// The link is made when both bodies are in the world and remade when either comes back or
// connectedBody changes; spring values may be changed at any time.
#include <memory>

#include <glm/glm.hpp>

#include "physics/Rigidbody.h"
#include "scene/Component.h"
#include "scene/Object.h"

class PhysicsWorld;
struct PhysicsJointRecord;

class SpringJoint : public Component {
public:
    Ref<Rigidbody> connectedBody;
    glm::vec3 anchor{0.0f};
    glm::vec3 connectedAnchor{0.0f};
    bool autoConfigureConnectedAnchor = true;
    float spring = 10.0f;
    float damper = 0.2f;
    float angularSpring = 0.0f;
    float angularDamper = 0.0f;
    float linearLimit = 0.0f;
    float angularLimit = 0.0f;
    bool enableCollision = false;

    // True while the link is live in the simulation.
    bool isLinked() const;

    void OnEnable() override;
    void OnDisable() override;
    ~SpringJoint() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::shared_ptr<LifeToken> worldLife_;
    PhysicsJointRecord* record_ = nullptr;
    bool liveWorld() const { return world_ && worldLife_ && worldLife_->alive; }
};
