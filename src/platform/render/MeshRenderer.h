#pragma once
// Draws a mesh with a material on its object. Models are several child objects each with a
// MeshRenderer, described in prefab files:
//   {"type": "MeshRenderer", "mesh": {"shape": "Sphere", "size": [0.3, 0.3, 0.3]},
//    "material": "AppleRed", "castShadows": true}
//
// Materials: `sharedMaterial()` is the material the renderer draws with; `material()` gives
// this renderer its own copy on first use (so tinting one apple leaves the others alone) and
// from then on draws with it. A shared material whose name contains "Atlas" is never copied:
// material() returns it and changes reach every user. Changing `materialName` (or calling
// SetSharedMaterial) drops the copy.
//
// Renderers with the same mesh and the same kind of material draw in one instanced call;
// the material's base colour travels per instance, so per-object copies that only differ in
// colour still batch. A material faded below full alpha draws blended whatever its kind.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "scene/Bounds.h"
#include "render/MeshShape.h"
#include "render/RenderLayout.h"
#include "scene/Component.h"

class Material;
class Mesh;

class MeshRenderer : public Component {
public:
    // Editor fields ("mesh", "material", "castShadows", "receiveShadows").
    MeshShape shape;
    std::string materialName = "Default";
    bool castShadows = true;
    bool receiveShadows = true;

    // The mesh drawn: the one set with SetMesh, else the shape's (built on first use).
    std::shared_ptr<Mesh> mesh() const;
    void SetMesh(std::shared_ptr<Mesh> mesh);
    void SetShape(const MeshShape& s);

    std::shared_ptr<Material> material();
    std::shared_ptr<Material> sharedMaterial() const;
    // The material it draws with, without sharing its ownership (the renderer's per-frame walk).
    Material* drawMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    bool hasOwnMaterial() const { return static_cast<bool>(instance_); }
    // One entry: multi-material meshes are not supported.
    std::vector<std::shared_ptr<Material>> materials() { return {material()}; }

    // World-space box around the mesh.
    Bounds bounds() const;

    // Enabled renderers of every running scene (the renderer walks this list).
    static const std::vector<MeshRenderer*>& all();

    void OnEnable() override;
    void OnDisable() override;
    void CopyFrom(const Component& original) override;

    // Renderer use: world placement refreshed only when the transform or mesh changed.
    struct Placement {
        InstanceData instance;  // colour not filled in
        glm::vec3 center{0.0f};  // bounding sphere
        float radius = 0.0f;
    };
    const Placement& placement();

private:
    void Resolve() const;

    mutable std::shared_ptr<Mesh> mesh_;
    mutable MeshShape builtShape_;
    bool meshOverride_ = false;
    mutable std::shared_ptr<Material> shared_;
    mutable std::shared_ptr<Material> instance_;
    mutable std::string resolvedName_;
    mutable bool resolved_ = false;

    Placement placement_;
    std::uint64_t placedVersion_ = ~0ull;
    const Mesh* placedMesh_ = nullptr;
    std::size_t registryIndex_ = ~std::size_t(0);
};
