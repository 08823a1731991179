/*
 * Keeps the list of enabled cameras and turns a camera's fields and Transform into matrices,
 * points and rays. Enabling inserts a camera into one shared list, which the main camera lookup
 * scans, and disabling takes it out. Conversions pass through camera space (z forward), then
 * viewport, then screen pixels, and the reverse path undoes each stage. The pixel rect supplies
 * the aspect, so the matrices and conversions follow the Screen size at the moment of the call;
 * nothing is cached.
 */
#include "render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "render/Screen.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"

// The names run in the order of the CameraClearFlags enumerators; keep the two lists in step.
REGISTER_ENUM(CameraClearFlags, {"Skybox", "SolidColor", "Depth", "Nothing"});

REGISTER_COMPONENT(Camera, 0, [](auto& t) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("orthographic", &Camera::orthographic);
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("depth", &Camera::depth);
    t.Field("cullingMask", &Camera::cullingMask);
    t.Field("clearFlags", &Camera::clearFlags);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("rect", &Camera::rect);
});

namespace {

std::vector<Camera*>& Cameras() {
    static auto* list = new std::vector<Camera*>();  // outlives every scene, even at exit
    return *list;
}

// Keeps projections finite whatever a file or a tween sets.
float SaneNear(float n) { return std::isfinite(n) && n > 1e-4f ? n : 1e-4f; }
// Keeps far strictly beyond near, since the projection divides by f - n. With both at 0.3, far
// becomes 0.30003 + 0.001 = 0.30103.
float SaneFar(float n, float f) { return std::isfinite(f) && f > n * 1.0001f ? f : n * 1.0001f + 1e-3f; }

}  // namespace

// A tagged camera wins wherever it stands in the list; without one, the earliest active camera is
// used, and null comes back when there is none.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Cameras()) {
        if (!c->isActiveAndEnabled()) continue;
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

// This is the live list, so enabling or disabling a camera while looping over it invalidates the
// iterators.
const std::vector<Camera*>& Camera::allCameras() { return Cameras(); }

void Camera::OnEnable() {
    auto& r = Cameras();
    if (std::find(r.begin(), r.end(), this) != r.end()) return;
    // Inserting by instance id puts a re-enabled camera back in its old place instead of at the
    // end.
    auto at = std::upper_bound(r.begin(), r.end(), this,
                               [](const Camera* a, const Camera* b) { return a->InstanceId() < b->InstanceId(); });
    r.insert(at, this);
}

void Camera::OnDisable() { std::erase(Cameras(), this); }

glm::vec4 Camera::pixelRect() const {
    glm::vec4 r = rect;
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(r[i])) r[i] = i < 2 ? 0.0f : 1.0f;
    // The edges are clamped, not the size, so an overhanging rect is cut off: x 0.75 with width
    // 0.5 on an 800 pixel screen gives x 600, width 200. The one pixel minimum below keeps aspect
    // and ScreenToViewportPoint from dividing by zero.
    float x0 = std::clamp(r.x, 0.0f, 1.0f), y0 = std::clamp(r.y, 0.0f, 1.0f);
    float x1 = std::clamp(r.x + r.z, 0.0f, 1.0f), y1 = std::clamp(r.y + r.w, 0.0f, 1.0f);
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {x0 * w, y0 * h, std::max(1.0f, (x1 - x0) * w), std::max(1.0f, (y1 - y0) * h)};
}

float Camera::aspect() const {
    glm::vec4 p = pixelRect();
    return p.z / p.w;
}

float Camera::TanHalfFov() const {
    float fov = std::isfinite(fieldOfView) ? std::clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
    return std::tan(glm::radians(fov) * 0.5f);
}

glm::mat4 Camera::cameraToWorldMatrix() const {
    const Transform* t = transform();
    return glm::translate(glm::mat4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // A rotation's transpose is its inverse, so this undoes the placement without a general matrix
    // inverse. The Z mirror must come last, in camera space; cameraToWorldMatrix has no such
    // mirror.
    glm::mat4 inv = glm::transpose(glm::mat4_cast(t->rotation())) * glm::translate(glm::mat4(1.0f), -t->position());
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * inv;
}

glm::mat4 Camera::projectionMatrix() const {
    float n = SaneNear(nearClipPlane), f = SaneFar(n, farClipPlane);
    float a = aspect();
    if (orthographic) {
        float s = std::isfinite(orthographicSize) && orthographicSize > 1e-5f ? orthographicSize : 1e-5f;
        return glm::orthoRH_NO(-s * a, s * a, -s, s, n, f);
    }
    float tanHalf = TanHalfFov();
    // perspectiveRH_NO from the tangent directly, so the projection matches the point maths
    // below exactly.
    glm::mat4 p(0.0f);
    p[0][0] = 1.0f / (a * tanHalf);
    p[1][1] = 1.0f / tanHalf;
    p[2][2] = -(f + n) / (f - n);
    // Makes clip w the distance in front of the camera, which gives the perspective divide.
    p[2][3] = -1.0f;
    p[3][2] = -(2.0f * f * n) / (f - n);
    return p;
}

glm::vec3 Camera::ToCameraSpace(const glm::vec3& world) const {
    const Transform* t = transform();
    return glm::conjugate(t->rotation()) * (world - t->position());
}

glm::vec3 Camera::FromCameraSpace(const glm::vec3& cam) const {
    const Transform* t = transform();
    return t->position() + t->rotation() * cam;
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec3 c = ToCameraSpace(world);
    float a = aspect();
    glm::vec2 ndc;
    if (orthographic) {
        float s = std::max(orthographicSize, 1e-5f);
        ndc = {c.x / (s * a), c.y / s};
    } else {
        float tanHalf = TanHalfFov();
        // Keeps the sign while avoiding division by zero. Points behind the camera come out
        // mirrored in x and y, so callers must check that z is positive.
        float z = std::abs(c.z) < 1e-12f ? (c.z < 0 ? -1e-12f : 1e-12f) : c.z;
        ndc = {c.x / (z * tanHalf * a), c.y / (z * tanHalf)};
    }
    return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, c.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& v) const {
    float a = aspect();
    glm::vec2 ndc(v.x * 2.0f - 1.0f, v.y * 2.0f - 1.0f);
    glm::vec3 c;
    if (orthographic) {
        float s = std::max(orthographicSize, 1e-5f);
        c = {ndc.x * s * a, ndc.y * s, v.z};
    } else {
        float tanHalf = TanHalfFov();
        // Undoes the perspective divide: with a 90 degree view and aspect 1, viewport x 0.75 at z
        // 2 gives 0.5 * 2 = 1 metre to the right.
        c = {ndc.x * tanHalf * a * v.z, ndc.y * tanHalf * v.z, v.z};
    }
    return FromCameraSpace(c);
}

glm::vec3 Camera::ViewportToScreenPoint(const glm::vec3& v) const {
    glm::vec4 r = pixelRect();
    return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& s) const {
    glm::vec4 r = pixelRect();
    return {(s.x - r.x) / r.z, (s.y - r.y) / r.w, s.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec3& v) const {
    float n = SaneNear(nearClipPlane);
    Ray ray;
    // The ray starts on the near plane and v.z is ignored, so hit distances count from there, not
    // from the camera.
    ray.origin = ViewportToWorldPoint({v.x, v.y, n});
    if (orthographic) {
        ray.direction = transform()->forward();
    } else {
        float a = aspect(), tanHalf = TanHalfFov();
        glm::vec3 c((v.x * 2.0f - 1.0f) * tanHalf * a, (v.y * 2.0f - 1.0f) * tanHalf, 1.0f);
        ray.direction = glm::normalize(transform()->rotation() * c);
    }
    return ray;
}

Ray Camera::ScreenPointToRay(const glm::vec3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }
