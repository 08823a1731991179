#pragma once
// Placement of a GameObject: local position, rotation and scale relative to its parent, and
// the hierarchy. Axes: +X right, +Y up, +Z forward. Euler angles are in degrees and apply Z,
// then X, then Y (yaw last), so (0, 90, 0) turns forward (+Z) to +X.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

#include "scene/Component.h"

class Transform final : public Component {
public:
    Transform() = default;

    // World placement.
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    // Local placement.
    const glm::vec3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p);
    const glm::quat& localRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s);

    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

    void Translate(const glm::vec3& worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(const glm::vec3& eulerDegrees);  // about local axes
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

    // Hierarchy. With `worldPositionStays` the world placement is kept, otherwise the local
    // values are kept. Re-parenting under one's own descendant is refused with a warning.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root();
    std::size_t childCount() const { return children_.size(); }
    Transform* GetChild(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    // Finds a descendant by name or by a "A/B/C" path of names.
    Transform* Find(std::string_view path) const;
    // Path of names from the root, "Shop/Rack1/Slot0".
    std::string Path() const;

    // Differs from any value read before whenever this transform or an ancestor changed since
    // that read; lets caches (renderers, physics bodies) notice moves cheaply.
    std::uint64_t version() const {
        Observe();
        return version_;
    }

private:
    friend class Scene;
    friend class GameObject;
    void MarkDirty();
    void UpdateWorld() const;
    void Observe() const {
        for (const Transform* t = this; t && t->fresh_; t = t->parent_) t->fresh_ = false;
    }

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable glm::mat4 world_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool dirty_ = true;
    // Changed since anyone last read its version or world placement. A fresh transform's
    // descendants are all fresh, so marking a change stops at a fresh child: a hierarchy set
    // many times in a frame (bones, physics write-back) is walked once.
    mutable bool fresh_ = true;
    std::uint64_t version_ = 0;
};

// Rotation and vector helpers with the engine's conventions.
namespace Math {
glm::quat Euler(const glm::vec3& degrees);        // Z, then X, then Y
glm::vec3 ToEuler(const glm::quat& q);            // degrees, each in [0, 360)
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
float Angle(const glm::quat& a, const glm::quat& b);  // degrees in [0, 180]
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);
float Lerp(float a, float b, float t);             // t clamped to [0, 1]
float InverseLerp(float a, float b, float v);
float Clamp01(float v);
float DeltaAngle(float current, float target);     // degrees in (-180, 180]
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
}  // namespace Math
