#pragma once
// A camera draws the layers in its culling mask from its object's position, looking along
// the object's forward (+Z) with +X to the right of the screen and +Y up.
//
// Coordinates:
//   viewport  x, y in 0..1 across the camera's rect, origin bottom-left; z is the distance in
//             front of the camera along its forward (negative behind it)
//   screen    pixels of the Screen, origin bottom-left, y up; z as above
// The drawing matrices are the usual GL ones: the view matrix mirrors Z so the camera looks
// down -Z in view space, and clip depth runs -1..1.
//
// Enabled cameras draw in order of `depth` (lower first), then creation order.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "render/Ray.h"
#include "scene/Color.h"
#include "scene/Component.h"

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
public:
    // Editor fields.
    float fieldOfView = 60.0f;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in metres
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float depth = 0.0f;
    int cullingMask = -1;  // bit per layer; -1 draws every layer
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor = Color::Hex(0x9ED3E6);
    glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // viewport x, y, width, height in 0..1

    // The first enabled camera tagged "MainCamera", else the first enabled camera.
    static Camera* main();
    // Enabled cameras in creation order.
    static const std::vector<Camera*>& allCameras();

    std::uint32_t layerMask() const { return static_cast<std::uint32_t>(cullingMask); }
    void SetCullingMask(std::uint32_t mask) { cullingMask = static_cast<int>(mask); }

    // The camera's rect in screen pixels (x, y, width, height).
    glm::vec4 pixelRect() const;
    float pixelWidth() const { return pixelRect().z; }
    float pixelHeight() const { return pixelRect().w; }
    float aspect() const;

    glm::mat4 projectionMatrix() const;
    glm::mat4 worldToCameraMatrix() const;  // the GL view matrix (Z mirrored)
    glm::mat4 cameraToWorldMatrix() const;  // camera placement (no scale)
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
    glm::vec3 ViewportToScreenPoint(const glm::vec3& viewport) const;
    Ray ViewportPointToRay(const glm::vec3& viewport) const;
    Ray ScreenPointToRay(const glm::vec3& screen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // Camera space: x right, y up, z forward.
    glm::vec3 ToCameraSpace(const glm::vec3& world) const;
    glm::vec3 FromCameraSpace(const glm::vec3& cam) const;
    float TanHalfFov() const;
};
