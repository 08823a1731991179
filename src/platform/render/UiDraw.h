#pragma once
// Immediate 2D drawing for the UI. Calls made while the renderer raises onDrawOverlay are
// drawn after the 3D pass, in submission order, with alpha blending and no depth test.
// Positions are screen pixels with the origin at the bottom-left, y up. A null texture
// draws plain colour. Triangles may carry a material: a kind with a UI program of its own
// (ShaderKind::SpotlightMask) draws with that program and the material's properties as
// uniforms, any other kind with the plain UI program tinted by the material's colour.
//
// Headless nothing is drawn: the collected geometry is dropped when the frame is rendered.
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Color.h"

class Material;
class Texture;

struct UiVertex {
    glm::vec2 pos;  // screen pixels, bottom-left origin
    glm::vec2 uv;
    Color color;
};

namespace UiDraw {

// `count` is a multiple of 3; a trailing partial triangle is dropped with a warning.
void Triangles(const Texture* tex, const UiVertex* v, std::size_t count);
// The same, drawn with `material` (nullptr: the plain UI program). The material is read when
// the frame is drawn, so what is set on it until then shows.
void Triangles(const Texture* tex, std::shared_ptr<const Material> material, const UiVertex* v, std::size_t count);
// Corners bottom-left, top-left, top-right, bottom-right; uvRect is (u0, v0, u1, v1) with
// (u0, v0) at the bottom-left corner.
void Quad(const Texture* tex, const glm::vec2 corners[4], const glm::vec4& uvRect, const Color& color);
// Clips what follows to a screen rectangle (x, y, width, height in pixels); nullopt ends it.
void SetClip(std::optional<glm::vec4> rect);

// What has been submitted since the last flush (the renderer, and tests, read it).
struct Command {
    const Texture* texture = nullptr;
    std::size_t first = 0;  // first vertex
    std::size_t count = 0;  // vertices
    std::optional<glm::vec4> clip;
    std::shared_ptr<const Material> material;  // nullptr: the plain UI program
};
const std::vector<UiVertex>& Vertices();
const std::vector<Command>& Commands();
// Drops everything submitted (and the clip); the lists keep their capacity.
void Clear();

}  // namespace UiDraw
