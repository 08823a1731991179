/*
 * Ties a mesh and a material to an object in the scene and caches what drawing needs from them.
 * Enabled renderers sit in one global list that the drawing code walks. Mesh, material and world
 * placement are worked out on demand: each getter compares the current fields with those its
 * cached result came from, so editing a public field takes effect at the next call without a
 * notification.
 */
#include "render/MeshRenderer.h"

#include <algorithm>

#include "render/Material.h"
#include "render/Materials.h"
#include "render/Mesh.h"
#include "render/MeshFactory.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"

REGISTER_COMPONENT(MeshRenderer, 0, [](auto& t) {
    t.Field("mesh", &MeshRenderer::shape);
    t.Field("material", &MeshRenderer::materialName);
    t.Field("castShadows", &MeshRenderer::castShadows);
    t.Field("receiveShadows", &MeshRenderer::receiveShadows);
});

namespace {
std::vector<MeshRenderer*>& Renderers() {
    static auto* list = new std::vector<MeshRenderer*>();  // outlives every scene, even at exit
    return *list;
}
// The box holding `b` after the affine matrix `m` moves it.
Bounds TransformBounds(const Bounds& b, const glm::mat4& m) {
    glm::mat3 a(m);
    // Each world axis gathers the absolute share of all three local extents. Turned 90 degrees
    // about Z, extents (1, 2, 3) become (2, 1, 3); turned 45 degrees, (1, 1, 1) grows to about
    // (1.41, 1.41, 1).
    glm::vec3 e = glm::abs(a[0]) * b.extents.x + glm::abs(a[1]) * b.extents.y + glm::abs(a[2]) * b.extents.z;
    Bounds out;
    out.center = glm::vec3(m * glm::vec4(b.center, 1.0f));
    out.extents = e;
    return out;
}

}  // namespace

const std::vector<MeshRenderer*>& MeshRenderer::all() { return Renderers(); }

void MeshRenderer::OnEnable() {
    // An index of all ones means "not in the list"; a second enable must not add the renderer
    // twice.
    if (registryIndex_ != ~std::size_t(0)) return;
    registryIndex_ = Renderers().size();
    Renderers().push_back(this);
}

// Removes in constant time by moving the last renderer into the gap, so the list order is not
// stable: taking B out of A, B, C, D leaves A, D, C.
void MeshRenderer::OnDisable() {
    auto& r = Renderers();
    if (registryIndex_ >= r.size() || r[registryIndex_] != this) {
        registryIndex_ = ~std::size_t(0);
        return;
    }
    MeshRenderer* last = r.back();
    r[registryIndex_] = last;
    last->registryIndex_ = registryIndex_;
    r.pop_back();
    // Must come after the move: when this renderer is itself the last, the lines above have just
    // written its old index back.
    registryIndex_ = ~std::size_t(0);
}

// A mesh set by hand wins even when it is null. Otherwise the shape is compared with the one last
// built, which catches direct edits to the field.
std::shared_ptr<Mesh> MeshRenderer::mesh() const {
    if (!meshOverride_ && (!mesh_ || !(builtShape_ == shape))) {
        mesh_ = MeshFactory::FromShape(shape);
        builtShape_ = shape;
    }
    return mesh_;
}

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> m) {
    mesh_ = std::move(m);
    meshOverride_ = true;
}

void MeshRenderer::SetShape(const MeshShape& s) {
    shape = s;
    meshOverride_ = false;
    mesh_.reset();
}

void MeshRenderer::Resolve() const {
    // The library is asked once per name, so a material registered later under the same name is
    // not picked up while the name stays as it is.
    if (resolved_ && resolvedName_ == materialName) return;
    shared_ = Materials::Get(materialName);
    instance_.reset();
    resolvedName_ = materialName;
    resolved_ = true;
}

std::shared_ptr<Material> MeshRenderer::material() {
    Resolve();
    if (instance_) return instance_;
    if (!shared_) return nullptr;
    // Atlas materials are shared by design, so no copy is made and the caller edits the common
    // one.
    if (shared_->name().find("Atlas") != std::string::npos) return shared_;
    instance_ = shared_->Instantiate();
    return instance_;
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    Resolve();
    return instance_ ? instance_ : shared_;
}

Material* MeshRenderer::drawMaterial() const {
    Resolve();
    return instance_ ? instance_.get() : shared_.get();
}

// The name is marked as resolved here, so the given material is used even if the library does not
// know it. Null selects the magenta fallback.
void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (!m) m = Materials::Fallback();
    materialName = m->name();
    resolvedName_ = materialName;
    resolved_ = true;
    shared_ = std::move(m);
    instance_.reset();
}

void MeshRenderer::CopyFrom(const Component& original) {
    const auto* o = dynamic_cast<const MeshRenderer*>(&original);
    if (!o) return;
    meshOverride_ = o->meshOverride_;
    mesh_ = o->mesh_;
    builtShape_ = o->builtShape_;
    // An original that has not looked up its current name has nothing to hand on; the clone then
    // resolves its own name when first asked.
    if (o->resolved_ && o->resolvedName_ == o->materialName) {
        // A template tinted at run time hands its look on; the clone still copies on write.
        shared_ = o->instance_ ? o->instance_ : o->shared_;
        resolvedName_ = o->resolvedName_;
        resolved_ = true;
    }
}

const MeshRenderer::Placement& MeshRenderer::placement() {
    const Transform* t = transform();
    // The temporary pointer ends with this line, but mesh_ still holds the mesh.
    const Mesh* m = mesh().get();
    if (t->version() == placedVersion_ && m == placedMesh_) return placement_;
    placedVersion_ = t->version();
    placedMesh_ = m;
    InstanceData& d = placement_.instance;
    d.model = t->localToWorldMatrix();
    RenderLayout::FillNormalMatrix(d);
    if (m) {
        const Bounds& b = m->bounds();
        placement_.center = glm::vec3(d.model * glm::vec4(b.center, 1.0f));
        // The longest matrix column is the largest stretch along an axis. Half extents of 0.5 have
        // length 0.87, so a scale of (1, 2, 1) gives a radius of about 1.73.
        float scale = std::max({glm::length(glm::vec3(d.model[0])), glm::length(glm::vec3(d.model[1])),
                                glm::length(glm::vec3(d.model[2]))});
        placement_.radius = glm::length(b.extents) * scale;
    } else {
        placement_.center = glm::vec3(d.model[3]);
        placement_.radius = 0.0f;
    }
    return placement_;
}

Bounds MeshRenderer::bounds() const {
    auto m = mesh();
    if (!m) return Bounds(transform()->position(), glm::vec3(0.0f));
    return TransformBounds(m->bounds(), transform()->localToWorldMatrix());
}
