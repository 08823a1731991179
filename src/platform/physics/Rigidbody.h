#pragma once
// A body simulated by the physics world; the colliders on its object and on descendants
// without a Rigidbody of their own move with it.
//
// Dynamic bodies (isKinematic false) are moved by the simulation: forces, gravity, contacts
// and joints. After every step the world writes their pose to the Transform. Code that sets
// the Transform of a dynamic body (or of one of its ancestors) teleports it, keeping its
// velocity; keep simulated bodies out of hierarchies that code moves.
// Kinematic bodies follow their Transform: each step the world reads where the Transform is
// and moves the body there, so they push dynamic bodies, drive joints and report triggers.
// A jump of more than two metres in one step counts as a teleport (no push).
//
// Fields set in scene files:
//   mass           kilograms, dynamic bodies only (at least 0.001)
//   drag           linear damping per second (0 none)
//   angularDrag    angular damping per second
//   useGravity     whether gravity pulls the body
//   isKinematic    follows its Transform instead of being simulated
//   constraints    kFreeze* bits: frozen position and rotation axes (world axes)
//   inertiaTensor  principal moments in kg m^2; zero means worked out from the colliders.
//                  Joint chains are steadier with larger moments.
#include <memory>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "scene/Component.h"

class PhysicsWorld;
struct PhysicsBodyRecord;

enum class ForceMode {
    Force,           // newtons, over the next step
    Acceleration,    // m/s^2 over the next step, whatever the mass
    Impulse,         // newton seconds, at once
    VelocityChange,  // m/s, at once, whatever the mass
};

class Rigidbody : public Component {
public:
    static constexpr int kFreezePositionX = 1 << 0;
    static constexpr int kFreezePositionY = 1 << 1;
    static constexpr int kFreezePositionZ = 1 << 2;
    static constexpr int kFreezeRotationX = 1 << 3;
    static constexpr int kFreezeRotationY = 1 << 4;
    static constexpr int kFreezeRotationZ = 1 << 5;
    static constexpr int kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ;
    static constexpr int kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ;
    static constexpr int kFreezeAll = kFreezePosition | kFreezeRotation;

    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    int constraints = 0;
    glm::vec3 inertiaTensor{0.0f};

    // Linear velocity in m/s. For a kinematic body: how fast it moved in the last step.
    // Setting it does nothing on a kinematic body; on a body not yet in a world it applies
    // when the body joins one.
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    // Angular velocity in radians per second, world axes (set like velocity).
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);

    // Kinematic: the body (and its Transform) moves to `p` during the next physics step,
    // pushing what is in the way. Dynamic: the position is set at once.
    void MovePosition(const glm::vec3& p);
    void MoveRotation(const glm::quat& q);

    // Forces act on the next step only; impulses and velocity changes at once. Ignored by
    // kinematic bodies.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    // True while the body is part of a physics world (enabled on an active object).
    bool isRegistered() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Rigidbody() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::shared_ptr<LifeToken> worldLife_;
    PhysicsBodyRecord* record_ = nullptr;
    // Velocities set while not registered; applied when the body joins a world.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    // Kinematic moves waiting for the next step.
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    glm::vec3 movePosition_{0.0f};
    glm::quat moveRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    bool liveWorld() const { return world_ && worldLife_ && worldLife_->alive; }
};
