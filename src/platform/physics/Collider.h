#pragma once
// Base of the box, sphere and capsule colliders.
//
// Bodies. A collider belongs to the nearest enabled Rigidbody on its object or an ancestor
// (attachedRigidbody()), found again when parents change or bodies come and go; without
// one it is static. Static colliders may still be moved by
// code, but static-against-static pairs are never tested. Non-trigger colliders of a
// Rigidbody make up its shape for the simulation, placed where they sit relative to it.
// Shapes follow the object's lossy scale: boxes scale per axis, spheres by the largest axis,
// capsules by the largest of the two cross axes (radius) and the long axis (height).
//
// Trigger volumes. A collider with isTrigger set is a volume that reports overlaps instead of
// pushing. Once per physics step (0.02 s), after the world has stepped, every overlapping pair
// made of a trigger and any other collider (trigger or not) is compared with the previous
// step, provided that:
//   - at least one of the two colliders is attached to a Rigidbody (kinematic or dynamic);
//     two static colliders never report, even when code moves one into the other;
//   - the two are not attached to the same Rigidbody;
//   - their objects' layers collide in the layer matrix (PhysicsWorld::SetLayerCollision);
//   - both are enabled components on objects active in the hierarchy.
// Two triggers overlapping each other report like any other pair.
// For each pair, both sides are told, with the other side's collider as argument:
//   OnTriggerEnter(other)  in the first step the two overlap;
//   OnTriggerStay(other)   in every later step they still overlap (not in the Enter step);
//   OnTriggerExit(other)   in the first step they no longer overlap.
// Within one step all Exits are sent first, then all Enters, then all Stays, each group in
// a fixed order (by the colliders' creation order), so a player stepping from one zone into
// the next leaves the first before entering the second.
// Disabling a collider, deactivating its object or destroying it while it overlaps sends
// Exit for each of its pairs at once, from inside SetEnabled / SetActive / the destruction
// (so also from inside another trigger callback), while the collider can still be read;
// events of this step still waiting for that pair are dropped. Enabling a collider that
// already overlaps something sends Enter at the next step. A zone switched off therefore
// always ends whatever its Enter started. The side switched off hears its own Exit only
// while its components are still active and enabled (disabling just the collider: yes;
// deactivating or destroying the object: no). No callbacks are sent while the engine
// unloads a scene.
// Receivers: every active and enabled component of the collider's object and, when the
// collider is attached to a Rigidbody on an ancestor, of the Rigidbody's object too.
// Callbacks may destroy objects, disable colliders or add new ones; events whose collider
// went away meanwhile are dropped.
// Overlaps use the poses at the start of the step: kinematic and static colliders where
// their transforms are, dynamic bodies where the previous step left them.
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "scene/Bounds.h"
#include "scene/Component.h"

class PhysicsWorld;
class Rigidbody;
struct PhysicsColliderRecord;

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};  // in the object's local space (scaled with it)

    // Size of the shape in world units, before rotation.
    struct Shape {
        enum class Kind { Box, Sphere, Capsule };
        Kind kind = Kind::Box;
        glm::vec3 halfExtents{0.0f};  // box
        float radius = 0.0f;          // sphere, capsule
        float height = 0.0f;          // capsule, caps included
        int axis = 1;                 // capsule: 0 X, 1 Y, 2 Z
        bool operator==(const Shape&) const = default;
    };
    // The shape at the given lossy scale, straight from the editor values (so possibly
    // negative or not finite); Clean makes it usable.
    virtual Shape ScaledShape(const glm::vec3& lossyScale) const = 0;
    // Negative sizes count as positive, non-finite ones as zero, a bad capsule axis as Y and
    // a capsule shorter than its width as a sphere.
    static Shape Clean(const Shape& raw);
    // "" when the editor values are usable, otherwise what is wrong with them.
    virtual std::string ShapeProblem() const = 0;

    Shape worldShape() const;  // cleaned
    glm::vec3 worldCenter() const;
    glm::quat worldRotation() const;
    // World-space box around the shape (also while disabled).
    Bounds bounds() const;
    // The Rigidbody this collider moves with, or nullptr when it is static or disabled.
    Rigidbody* attachedRigidbody() const;
    // True while the collider is part of a physics world (enabled on an active object).
    bool isRegistered() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Collider() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    std::shared_ptr<LifeToken> worldLife_;
    PhysicsColliderRecord* record_ = nullptr;
    bool liveWorld() const { return world_ && worldLife_ && worldLife_->alive; }
};
