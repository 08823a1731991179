#pragma once
// The physics of one scene, created on first use with scene.System<PhysicsWorld>() (every
// collider, Rigidbody and joint does so when it is enabled) and destroyed with the scene.
//
// FixedStep, called by the frame loop after every component's FixedUpdate, runs exactly one
// step of Time::kFixedDeltaTime (0.02 s):
//   1. objects moved to another scene leave this world (their pairs exit) and join theirs;
//   2. pending kinematic MovePosition/MoveRotation are applied to the Transforms;
//   3. colliders, bodies and joints are brought up to date: shapes resized, layers, trigger
//      flags and parents changed, kinematic and static poses read from the Transforms, and a
//      dynamic body whose Transform was set by code teleported there;
//   4. the simulation steps once, gravity (0, -9.81, 0), 30 solver iterations (joint chains
//      need them); pairs with a trigger get a plain overlap test instead of contacts;
//   5. dynamic bodies write their pose to their Transforms;
//   6. trigger overlaps are compared with the previous step and the Exit, Enter and Stay
//      callbacks sent (see physics/Collider.h).
// Nothing calls game code during steps 2 to 5. Asking for a step from inside a trigger
// callback is refused with a warning.
//
// Layer matrix: one project-wide table of which layers (0..31, see scene/Layers.h) collide.
// It applies to contacts and triggers alike; queries filter by their own layer mask. An
// object's layer may change at any time; a layer outside 0..31 counts as 0.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "physics/RaycastHit.h"
#include "scene/Layers.h"
#include "scene/Object.h"
#include "scene/Scene.h"

class Collider;
class Rigidbody;
class SpringJoint;
struct PhysicsColliderRecord;
struct PhysicsBodyRecord;
struct PhysicsJointRecord;

class PhysicsWorld final : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void FixedStep() override;

    Scene& scene() const { return scene_; }
    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& g);

    // Project-wide layer matrix, all pairs colliding by default. Out-of-range layers are
    // refused with a warning.
    static void SetLayerCollision(int layerA, int layerB, bool collide);
    static bool GetLayerCollision(int layerA, int layerB);
    static void ResetLayerCollisions();

    // Queries on this world only (Physics:: looks at the active and persistent scenes).
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit* hit,
                 std::uint32_t layerMask, bool includeTriggers);
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, std::uint32_t layerMask,
                                         bool includeTriggers);
    // Brings every collider and body up to date with its component and Transform now
    // (queries do this themselves).
    void SyncTransforms();

    // Counts, for tests and statistics.
    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t bodyCount() const { return bodies_.size(); }
    std::size_t jointCount() const;         // live links
    std::size_t triggerPairCount() const { return pairs_.size(); }
    std::uint64_t stepCount() const { return steps_; }

private:
    friend class Collider;
    friend class Rigidbody;
    friend class SpringJoint;

    // Registration by the components (OnEnable / OnDisable).
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void AddJoint(SpringJoint* j);
    void RemoveJoint(SpringJoint* j);

    // Body state used by Rigidbody.
    glm::vec3 BodyVelocity(const Rigidbody* rb) const;
    glm::vec3 BodyAngularVelocity(const Rigidbody* rb) const;
    void SetBodyVelocity(Rigidbody* rb, const glm::vec3& v);
    void SetBodyAngularVelocity(Rigidbody* rb, const glm::vec3& w);
    void ApplyForce(Rigidbody* rb, const glm::vec3& f, int mode, bool torque);
    Rigidbody* AttachedBody(const Collider* c);
    bool JointLinked(const SpringJoint* j) const;

    struct PairKey {
        std::uint64_t a, b;  // collider instance ids, a < b
        auto operator<=>(const PairKey&) const = default;
    };
    struct PairState {
        Ref<Collider> a, b;
        std::uint64_t seenStep = 0;
        bool enteredA = false, enteredB = false;  // Enter has been sent to that side
    };
    enum class EventKind { Enter, Stay, Exit };
    struct TriggerEvent {
        EventKind kind;
        PairKey key;
        Ref<Collider> a, b;
        Ref<GameObject> aBody, bBody;  // objects of the bodies the colliders are attached to
        bool toA = true, toB = true;   // Exit: only to the sides that heard Enter
    };

    void Sync(bool forStep);
    void SyncCollider(PhysicsColliderRecord& rec);
    void SyncBody(PhysicsBodyRecord& rec);
    void SyncJoint(PhysicsJointRecord& rec);
    void RebuildCompound(PhysicsBodyRecord& rec);
    void DetachFromBody(PhysicsColliderRecord& rec);
    void Refilter(PhysicsColliderRecord& rec);
    void RefilterBody(PhysicsBodyRecord& rec);
    void DropConstraint(PhysicsJointRecord& rec);
    void MoveObjectsToTheirScenes();
    void WriteBack();
    void CollectTriggerEvents();
    void DispatchEvents();
    void DeliverExit(const TriggerEvent& e);
    void Deliver(EventKind kind, Collider* self, GameObject* selfBody, Collider* other);
    PhysicsBodyRecord* FindBodyFor(Collider* c) const;
    PhysicsBodyRecord* RecordOf(const Rigidbody* rb) const;
    bool CallbacksAllowed() const;

    struct Impl;
    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<LifeToken> life_;
    std::vector<PhysicsColliderRecord*> colliders_;
    std::vector<PhysicsBodyRecord*> bodies_;
    std::vector<PhysicsJointRecord*> joints_;
    std::map<PairKey, PairState> pairs_;
    std::vector<TriggerEvent> events_;
    std::deque<std::vector<Ref<Component>>> receiverLists_;  // one per nesting depth
    std::size_t deliverDepth_ = 0;
    std::uint64_t steps_ = 0;
    std::uint64_t layerVersion_ = 0;
    bool dispatching_ = false;
    bool engineOwned_ = false;  // the scene was the engine's when the world was made
};
