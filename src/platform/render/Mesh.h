#pragma once
// Triangle geometry: positions, normals, texture coordinates, optional vertex colours and
// triangle indices. Triangles are wound so that the cross product (b - a) x (c - a) points
// out of the front face.
//
// Meshes are shared (std::shared_ptr): those from MeshFactory are cached and must not be
// edited. A mesh built by hand is filled, then MarkChanged() refreshes its bounds and GPU copy.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Bounds.h"
#include "scene/Color.h"

class Mesh {
public:
    Mesh() = default;
    explicit Mesh(std::string n) : name(std::move(n)) {}
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;  // one per position, or empty (then recalculated)
    std::vector<glm::vec2> uvs;      // one per position, or empty
    std::vector<Color> colors;       // one per position, or empty (white)
    std::vector<std::uint32_t> indices;

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t triangleCount() const { return indices.size() / 3; }
    const Bounds& bounds() const { return bounds_; }

    // Checks sizes and index ranges; an invalid mesh is never drawn.
    bool IsValid(std::string* why = nullptr) const;
    void RecalculateBounds();
    // Smooth normals from the triangles sharing each vertex, weighted by area.
    void RecalculateNormals();
    // Call after editing the arrays: recomputes bounds (and missing normals) and schedules
    // a fresh GPU copy.
    void MarkChanged();
    std::uint64_t version() const { return version_; }

    // Renderer use: binds the vertex array holding this mesh, uploading it first if needed;
    // false for an invalid mesh. Needs a current context.
    bool BindForDraw() const;

private:
    Bounds bounds_;
    std::uint64_t version_ = 1;
    mutable unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
    mutable std::uint64_t glGeneration_ = 0;
    mutable std::uint64_t glVersion_ = 0;
    mutable bool glValid_ = false;
};
