#pragma once
// Vertex and instance layouts shared by meshes, the draw list and the shaders (engine
// internal). A vertex is position, normal, uv and colour as floats; an instance is its world
// matrix, the matrix for normals and a colour (the material's base colour).
#include <cstddef>

#include <glm/glm.hpp>

struct InstanceData {
    glm::mat4 model{1.0f};
    glm::vec4 normal0{1, 0, 0, 0};  // columns of the normal matrix
    glm::vec4 normal1{0, 1, 0, 0};
    glm::vec4 normal2{0, 0, 1, 0};
    glm::vec4 color{1.0f};
};

namespace RenderLayout {
constexpr int kVertexFloats = 12;
constexpr int kPosition = 0, kNormal = 1, kUv = 2, kColor = 3;
constexpr int kInstanceModel = 4;    // four columns: 4..7
constexpr int kInstanceNormal = 8;   // three columns: 8..10
constexpr int kInstanceColor = 11;

// With the mesh's vertex buffer bound: points the vertex attributes at it.
void SetVertexAttributes();
// With the instance buffer bound: points the instance attributes at `firstInstance`.
void SetInstanceAttributes(std::size_t firstInstance);
// The instance's normal matrix from its world matrix.
void FillNormalMatrix(InstanceData& d);
}  // namespace RenderLayout
