/*
 * Maps local geometry to screen pixels and appends it to one vertex list, over which the batches
 * are consecutive ranges. Placement, texture and material are sticky, so callers set them before
 * adding shapes. Rectangles and quads all end in AddTriangle, the one place that maps corners,
 * opens batches and fixes winding.
 */
#include "ui/UiMeshBuilder.h"

#include <cmath>

#include "render/Camera.h"

void UiMeshBuilder::Clear() {
    vertices_.clear();
    batches_.clear();
    texture_ = nullptr;
    material_.reset();
    SetIdentity();
}

void UiMeshBuilder::SetIdentity() {
    mode_ = Mode::Identity;
    matrix_ = glm::mat4(1.0f);
    camera_ = nullptr;
}

void UiMeshBuilder::SetOverlay(const glm::mat4& localToWorld) {
    mode_ = Mode::Overlay;
    matrix_ = localToWorld;
    camera_ = nullptr;
}

void UiMeshBuilder::SetWorld(const glm::mat4& localToWorld, const Camera* camera) {
    mode_ = Mode::World;
    matrix_ = localToWorld;
    camera_ = camera;
}

void UiMeshBuilder::SetTexture(const Texture* texture) { texture_ = texture; }

void UiMeshBuilder::SetMaterial(std::shared_ptr<const Material> material) { material_ = std::move(material); }

bool UiMeshBuilder::ToScreen(const glm::vec2& local, glm::vec2& out) const {
    switch (mode_) {
        case Mode::Identity:
            out = local;
            return true;
        case Mode::Overlay:
            // Only x, y of the affine map matter on a screen-space canvas.
            out = {matrix_[0][0] * local.x + matrix_[1][0] * local.y + matrix_[3][0],
                   matrix_[0][1] * local.x + matrix_[1][1] * local.y + matrix_[3][1]};
            return true;
        case Mode::World: {
            if (!camera_) return false;
            glm::vec3 s = camera_->WorldToScreenPoint(glm::vec3(matrix_ * glm::vec4(local, 0.0f, 1.0f)));
            // Written as a negation so that a NaN depth is rejected too.
            if (!(s.z > 0.0f)) return false;
            out = {s.x, s.y};
            return true;
        }
    }
    return false;
}

float UiMeshBuilder::PixelsPerUnit() const {
    glm::vec2 a, b;
    // Measures the local y axis: with an overlay scale of 2 the two points land 2 pixels apart.
    // Falls back to 1 when either point cannot be mapped.
    if (!ToScreen({0, 0}, a) || !ToScreen({0, 1}, b)) return 1.0f;
    return glm::length(b - a);
}

void UiMeshBuilder::AddTriangle(const glm::vec2 pos[3], const glm::vec2 uv[3], const Color& color) {
    glm::vec2 s[3];
    for (int i = 0; i < 3; ++i)
        if (!ToScreen(pos[i], s[i])) return;
    // Only the last batch is compared, which preserves draw order: textures A, B, A make three
    // batches. Dropped triangles have already returned, so they open none.
    if (batches_.empty() || batches_.back().texture != texture_ || batches_.back().material != material_)
        batches_.push_back({texture_, vertices_.size(), 0, material_});
    // Twice the signed area. Corners (0,0), (0,1), (1,1) give -1, so the last two are swapped.
    float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    const int b = area < 0 ? 2 : 1, c = area < 0 ? 1 : 2;
    std::size_t at = vertices_.size();
    vertices_.resize(at + 3);
    UiVertex* v = vertices_.data() + at;
    v[0] = {s[0], uv[0], color};
    v[1] = {s[b], uv[b], color};
    v[2] = {s[c], uv[c], color};
    batches_.back().count += 3;
}

void UiMeshBuilder::AddQuad(const glm::vec2 pos[4], const glm::vec2 uv[4], const Color& color) {
    const glm::vec2 p0[3] = {pos[0], pos[1], pos[2]};
    const glm::vec2 u0[3] = {uv[0], uv[1], uv[2]};
    // The halves share the diagonal from corner 0 to 2 and are dropped separately: with only
    // corner 3 behind the camera, the first half is still drawn.
    const glm::vec2 p1[3] = {pos[0], pos[2], pos[3]};
    const glm::vec2 u1[3] = {uv[0], uv[2], uv[3]};
    AddTriangle(p0, u0, color);
    AddTriangle(p1, u1, color);
}

void UiMeshBuilder::AddRect(const Rect& r, const glm::vec4& uv, const Color& color) {
    const glm::vec2 p[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    const glm::vec2 t[4] = {{uv.x, uv.y}, {uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}};
    AddQuad(p, t, color);
}
