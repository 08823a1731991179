#pragma once
// Procedural low-poly meshes. Every request is cached: the same parameters give the same
// shared Mesh, so thousands of goods share a handful of meshes (and draw instanced).
// Bad numbers (negative, not finite, huge) are clamped to something drawable.
#include <cstddef>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "render/MeshShape.h"

class Mesh;

class MeshFactory {
public:
    static std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.0f));
    static std::shared_ptr<Mesh> RoundedBox(const glm::vec3& size, float radius, int segments = 0);
    static std::shared_ptr<Mesh> Sphere(const glm::vec3& size = glm::vec3(1.0f), int rings = 0, int segments = 0);
    static std::shared_ptr<Mesh> Cylinder(const glm::vec3& size = glm::vec3(1.0f), int segments = 0);
    static std::shared_ptr<Mesh> Capsule(const glm::vec3& size = glm::vec3(1.0f), int segments = 0, int rings = 0);
    static std::shared_ptr<Mesh> Cone(const glm::vec3& size = glm::vec3(1.0f), int segments = 0);
    static std::shared_ptr<Mesh> Plane(const glm::vec2& size = glm::vec2(1.0f), int subdivisions = 0);
    static std::shared_ptr<Mesh> TorusRing(float ringRadius, float tubeRadius, int segments = 0, int sides = 0);
    static std::shared_ptr<Mesh> Quad(const glm::vec2& size = glm::vec2(1.0f));

    // Builds (or finds) the mesh a description asks for; nullptr for MeshShapeType::None.
    static std::shared_ptr<Mesh> FromShape(const MeshShape& shape);
    // The description with defaults filled in and bad values clamped: the cache key.
    static MeshShape Normalized(const MeshShape& shape);
    // Problems with a description read from a file ("" when it is fine).
    static std::string Validate(const MeshShape& shape);

    static std::size_t CacheSize();
    static void ClearCache();
};
