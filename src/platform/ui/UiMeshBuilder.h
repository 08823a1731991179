#pragma once
// Collects the triangles of UI elements in screen pixels, grouped into batches that share a
// texture and a material. Elements emit geometry in their local space (canvas units); the builder maps it
// to the screen through the element's world matrix, and for world-space canvases through
// the camera as well. Triangles are turned counter-clockwise on screen, and a world-space
// triangle with a corner behind the camera is dropped.
//
// The vertex and batch lists keep their capacity between frames.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "render/UiDraw.h"
#include "scene/Color.h"
#include "ui/Rect.h"

class Camera;
class Material;
class Texture;

class UiMeshBuilder {
public:
    struct Batch {
        const Texture* texture = nullptr;
        std::size_t first = 0;  // index of the first vertex
        std::size_t count = 0;  // vertices (a multiple of 3)
        std::shared_ptr<const Material> material;  // nullptr: the plain UI program
    };

    void Clear();

    // Placement of the element being emitted.
    void SetIdentity();  // local units are screen pixels
    void SetOverlay(const glm::mat4& localToWorld);  // screen-space canvas: world units are pixels
    void SetWorld(const glm::mat4& localToWorld, const Camera* camera);

    void SetTexture(const Texture* texture);
    // The material of the element being emitted (nullptr for none).
    void SetMaterial(std::shared_ptr<const Material> material);

    void AddTriangle(const glm::vec2 pos[3], const glm::vec2 uv[3], const Color& color);
    // Corners lower-left, upper-left, upper-right, lower-right.
    void AddQuad(const glm::vec2 pos[4], const glm::vec2 uv[4], const Color& color);
    // Axis-aligned rectangle in local space; uv is (u at x, v at y, u at xMax, v at yMax).
    void AddRect(const Rect& r, const glm::vec4& uv, const Color& color);

    // Approximate screen pixels per local unit of the current element (for choosing glyph bakes).
    float PixelsPerUnit() const;

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<Batch>& batches() const { return batches_; }
    std::size_t vertexCount() const { return vertices_.size(); }

private:
    bool ToScreen(const glm::vec2& local, glm::vec2& out) const;

    enum class Mode { Identity, Overlay, World };
    Mode mode_ = Mode::Identity;
    glm::mat4 matrix_{1.0f};
    const Camera* camera_ = nullptr;
    const Texture* texture_ = nullptr;
    std::shared_ptr<const Material> material_;
    std::vector<UiVertex> vertices_;
    std::vector<Batch> batches_;
};
