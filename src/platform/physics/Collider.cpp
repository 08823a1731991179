/*
 * Turns a collider's editor values into a usable world-space shape and bounding box, and signs the
 * collider in and out of its scene's physics world. Sizes pass from ScaledShape through Clean
 * before anything here measures them. Registration sets world_, worldLife_ and record_; the life
 * token is checked before world_ is followed, because the world may be destroyed before the
 * collider.
 */
#include "physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "physics/PhysicsWorld.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

namespace {
float Usable(float v) { return std::isfinite(v) ? std::abs(v) : 0.0f; }
}  // namespace

Collider::Shape Collider::Clean(const Shape& raw) {
    Shape s = raw;
    s.halfExtents = glm::vec3(Usable(raw.halfExtents.x), Usable(raw.halfExtents.y), Usable(raw.halfExtents.z));
    s.radius = Usable(raw.radius);
    s.axis = raw.axis >= 0 && raw.axis <= 2 ? raw.axis : 1;
    // A radius of 0.5 with a height of 0.6 gives a height of 1.0, so no straight part is left.
    s.height = std::max(Usable(raw.height), 2.0f * s.radius);
    return s;
}

Collider::Shape Collider::worldShape() const { return Clean(ScaledShape(transform()->lossyScale())); }

glm::vec3 Collider::worldCenter() const { return transform()->TransformPoint(center); }

glm::quat Collider::worldRotation() const { return transform()->rotation(); }

Bounds Collider::bounds() const {
    const Shape s = worldShape();
    const glm::mat3 r = glm::mat3_cast(worldRotation());
    glm::vec3 extents(0.0f);
    switch (s.kind) {
        case Shape::Kind::Box: {
            // Each world axis gets the absolute projections of the rotated half sizes.
            const glm::mat3 a(glm::abs(r[0]), glm::abs(r[1]), glm::abs(r[2]));
            extents = a * s.halfExtents;
            break;
        }
        case Shape::Kind::Sphere:
            extents = glm::vec3(s.radius);
            break;
        case Shape::Kind::Capsule: {
            // Distance from the centre to each cap's centre: height 2 and radius 0.5 give 0.5. The
            // rotated axis spreads it over the world axes.
            const float half = std::max(0.0f, s.height * 0.5f - s.radius);
            extents = glm::abs(r[s.axis]) * half + glm::vec3(s.radius);
            break;
        }
    }
    Bounds b;
    b.center = worldCenter();
    b.extents = extents;
    return b;
}

Rigidbody* Collider::attachedRigidbody() const { return liveWorld() && record_ ? world_->AttachedBody(this) : nullptr; }

bool Collider::isRegistered() const { return liveWorld() && record_; }

void Collider::OnEnable() {
    if (Scene* s = scene()) s->System<PhysicsWorld>().AddCollider(this);
}

void Collider::OnDisable() {
    if (liveWorld()) world_->RemoveCollider(this);
    // Cleared after the removal, so the destructor later finds no live world and does nothing.
    world_ = nullptr;
    worldLife_.reset();
}

Collider::~Collider() {
    if (liveWorld()) world_->RemoveCollider(this);
}

REGISTER_COMPONENT(Collider, 0, [](auto& t) {
    t.Field("isTrigger", &Collider::isTrigger);
    t.Field("center", &Collider::center);
});
