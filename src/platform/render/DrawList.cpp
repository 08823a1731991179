/*
 * Turns a view into one flat instance array plus batches that index ranges of it. Build and
 * BuildShadowCasters both clear the previous result first, then gather, then finish. The gather
 * steps cull by layer and bounding sphere and pass each survivor to Add, which puts opaque work
 * into reusable groups and transparent work into a list with depths. Finish lays out the opaque
 * groups first and the sorted transparent items after them. Batches hold plain pointers to meshes,
 * materials and textures, so those must stay alive while the list is in use.
 */
#include "render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "render/BlobShadow.h"
#include "render/Camera.h"
#include "render/Materials.h"
#include "render/Mesh.h"
#include "render/MeshFactory.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "render/RenderSettings.h"
#include "render/RenderTextures.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"

namespace {

// The range test comes first because shifting a 32-bit value by a negative amount or by 32 and
// more is undefined. With mask 5 (bits 0 and 2), layer 2 passes and layer 1 does not.
bool InMask(std::uint32_t mask, int layer) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u); }

// A point is inside the clip volume when -w <= x, y, z <= w. Each plane is therefore the w row
// plus or minus another row: r3 + r0 is non-negative exactly where x >= -w.
void ExtractPlanes(const glm::mat4& m, glm::vec4 out[6]) {
    // GLM indexes column first, so a matrix row is collected by fixing the second index.
    glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    out[0] = r3 + r0;
    out[1] = r3 - r0;
    out[2] = r3 + r1;
    out[3] = r3 - r1;
    out[4] = r3 + r2;
    out[5] = r3 - r2;
    for (int i = 0; i < 6; ++i) {
        // Unit normals make the plane equation yield a real distance, which SphereVisible compares
        // with a radius. The length check avoids dividing by zero for a degenerate matrix.
        float l = glm::length(glm::vec3(out[i]));
        if (l > 1e-12f) out[i] /= l;
    }
}

const Texture* TextureOf(const Material& m) { return m.mainTexture() ? m.mainTexture().get() : nullptr; }

}  // namespace

DrawView DrawView::FromCamera(const Camera& camera) {
    const Transform* t = camera.transform();
    return FromMatrix(camera.viewProjectionMatrix(), t->position(), t->rotation(), camera.layerMask());
}

DrawView DrawView::FromMatrix(const glm::mat4& viewProjection, const glm::vec3& position, const glm::quat& rotation,
                              std::uint32_t mask) {
    DrawView v;
    v.viewProjection = viewProjection;
    v.position = position;
    v.rotation = rotation;
    // Forward is the rotated +Z axis; the depths used for sorting are measured along it.
    v.forward = rotation * glm::vec3(0, 0, 1);
    v.cullingMask = mask;
    ExtractPlanes(viewProjection, v.planes);
    return v;
}

// Rejects a sphere only when it lies wholly behind one plane. At signed distance -3 a radius of 2
// is culled and a radius of 4 is kept. A sphere outside near a frustum corner can still pass,
// which costs a draw but loses nothing visible.
bool DrawView::SphereVisible(const glm::vec3& c, float r) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

std::size_t DrawList::KeyHash::operator()(const GroupKey& k) const {
    std::size_t h = std::hash<const void*>()(k.mesh);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(std::hash<const void*>()(k.texture));
    mix(static_cast<std::size_t>(k.shader));
    mix(static_cast<std::size_t>(k.queue));
    // Packs the two flags into 0 to 3, so each combination feeds the hash a different value.
    mix(static_cast<std::size_t>(k.doubleSided) * 2 + static_cast<std::size_t>(k.receive));
    return h;
}

void DrawList::Reset() {
    // Only groups used by the last build hold items. Clearing the items rather than the groups
    // keeps the vectors' capacity for the next build.
    for (std::size_t g : used_) groups_[g].items.clear();
    used_.clear();
    sorted_.clear();
    instances_.clear();
    batches_.clear();
    culled_ = 0;
    // Groups of meshes that went away would pile up; start afresh now and then.
    if (groups_.size() > 4096) {
        // The index map stores positions in groups_, so both must be emptied together; used_ is
        // already empty here.
        groups_.clear();
        groupIndex_.clear();
    }
}

// Files one instance under its key. Transparent items keep their own copy of the batch, because
// their order is known only once Finish has sorted them; for opaque items the distance is ignored.
void DrawList::Add(const GroupKey& key, const DrawBatch& proto, const InstanceData& d, float distance, bool transparent) {
    if (transparent) {
        sorted_.push_back({key, proto, distance, d});
        return;
    }
    auto it = groupIndex_.find(key);
    std::size_t g;
    if (it == groupIndex_.end()) {
        g = groups_.size();
        groups_.push_back({proto, {}});
        groupIndex_.emplace(key, g);
    } else {
        g = it->second;
    }
    Group& grp = groups_[g];
    // An empty item list means the group has not been touched since Reset, so each group enters
    // used_ once per build. A second entry would make Finish emit its instances twice.
    if (grp.items.empty()) {
        used_.push_back(g);
        grp.batch = proto;  // refresh the representative material
    }
    grp.items.push_back(d);
}

// Must run once after the gathering, since it appends to the arrays that Reset emptied.
void DrawList::Finish() {
    std::sort(used_.begin(), used_.end(), [this](std::size_t a, std::size_t b) {
        const DrawBatch& x = groups_[a].batch;
        const DrawBatch& y = groups_[b].batch;
        if (x.queue != y.queue) return x.queue < y.queue;
        if (x.shader != y.shader) return x.shader < y.shader;
        // The group index settles ties, so the order does not depend on how std::sort treats equal
        // elements.
        return a < b;
    });
    std::size_t total = sorted_.size();
    for (std::size_t g : used_) total += groups_[g].items.size();
    instances_.reserve(total);
    for (std::size_t g : used_) {
        Group& grp = groups_[g];
        DrawBatch b = grp.batch;
        // The start is read before the group's items are appended, so first and count cover
        // exactly this group.
        b.first = instances_.size();
        b.count = grp.items.size();
        instances_.insert(instances_.end(), grp.items.begin(), grp.items.end());
        batches_.push_back(b);
    }
    // Lower queues come first, and within a queue the farthest item does. The stable sort keeps
    // gathering order for equal depths, so such items do not swap places between identical builds.
    std::stable_sort(sorted_.begin(), sorted_.end(), [](const Sorted& a, const Sorted& b) {
        if (a.batch.queue != b.batch.queue) return a.batch.queue < b.batch.queue;
        return a.distance > b.distance;
    });
    for (std::size_t i = 0; i < sorted_.size(); ++i) {
        const Sorted& s = sorted_[i];
        // Only direct neighbours merge, because joining items across another key would break the
        // depth order. Keys A, A, B, A give three batches with counts 2, 1 and 1. The first item
        // always opens a batch, so it never extends an opaque one.
        if (i > 0 && sorted_[i - 1].key == s.key && !batches_.empty()) {
            ++batches_.back().count;
        } else {
            DrawBatch b = s.batch;
            b.first = instances_.size();
            b.count = 1;
            batches_.push_back(b);
        }
        instances_.push_back(s.item);
    }
}

// Serves both list kinds. With casters set, the extra filters apply and the sun's view does the
// culling; the cheap rejections come before the placement is fetched and tested.
void DrawList::GatherRenderers(const DrawView& view, bool casters) {
    for (MeshRenderer* r : MeshRenderer::all()) {
        if (!r->isActiveAndEnabled()) continue;
        if (!InMask(view.cullingMask, r->gameObject()->layer())) continue;
        if (casters && !r->castShadows) continue;
        const std::shared_ptr<Mesh>& mesh = r->mesh();
        if (!mesh) continue;
        Material* mat = r->drawMaterial();
        if (!mat) continue;
        if (casters && (mat->isTransparent() || mat->drawAlpha() < 0.5f)) continue;
        const MeshRenderer::Placement& p = r->placement();
        // The radius is doubled to compare the sphere's diameter with the minimum size.
        if (casters && p.radius * 2.0f < RenderSettings::shadowCasterMinSize) continue;
        if (!view.SphereVisible(p.center, p.radius)) {
            ++culled_;
            continue;
        }
        InstanceData d = p.instance;
        Color c = mat->color();
        // Colour and alpha travel with the instance and are not in the key, so renderers with
        // differently coloured materials can still share a batch.
        d.color = {c.r, c.g, c.b, mat->drawAlpha()};
        DrawBatch proto;
        GroupKey key{};
        if (casters) {
            // Everything but the mesh is held constant, so casters with different materials fall
            // into one group.
            key = {mesh.get(), nullptr, 0, 0, false, false};
            proto.mesh = mesh.get();
            proto.material = mat;
            Add(key, proto, d, 0.0f, false);
            continue;
        }
        proto.mesh = mesh.get();
        proto.material = mat;
        proto.texture = TextureOf(*mat);
        proto.shader = mat->shader();
        proto.queue = mat->renderQueue();
        proto.doubleSided = mat->doubleSided();
        proto.receiveShadows = r->receiveShadows;
        bool transparent = mat->isTransparent();
        // An opaque material in queue 2000 at alpha 0.4 moves to queue 3000; at alpha 1 it stays.
        // The limit just below 1 absorbs rounding. The queue must change before the key is built,
        // or the key and batch would disagree.
        if (!transparent && mat->drawAlpha() < 0.999f) {
            transparent = true;  // fading out: blend it with the transparent work
            proto.queue = Material::kTransparentQueue;
        }
        proto.blended = transparent;
        key = {proto.mesh, proto.texture, static_cast<int>(proto.shader), proto.queue, proto.doubleSided,
               proto.receiveShadows};
        // Depth is measured along the view direction, not as straight-line distance, and can be
        // negative for a centre behind the view position.
        float dist = transparent ? glm::dot(p.center - view.position, view.forward) : 0.0f;
        Add(key, proto, d, dist, transparent);
    }
}

void DrawList::GatherParticles(const DrawView& view) {
    for (ParticleSystem* ps : ParticleSystem::all()) {
        if (ps->particleCount() == 0 || !ps->isActiveAndEnabled()) continue;
        if (!InMask(view.cullingMask, ps->gameObject()->layer())) continue;
        std::shared_ptr<Mesh> mesh = ps->drawMesh();
        std::shared_ptr<Material> mat = ps->drawMaterial();
        if (!mesh || !mat) continue;
        const bool billboard = ps->renderMode == ParticleRenderMode::Billboard;
        const glm::mat4 space = ps->worldSpace ? glm::mat4(1.0f) : ps->transform()->localToWorldMatrix();
        // Radius of a sphere around the mesh's origin, where the particle is placed: extents (3,
        // 4, 0) and centre (0, 0, 2) give 5 + 2 = 7. A particle of size 0.5 is then tested with
        // 3.5.
        const float meshRadius = glm::length(mesh->bounds().extents) + glm::length(mesh->bounds().center);
        DrawBatch proto;
        proto.mesh = mesh.get();
        proto.material = mat.get();
        proto.texture = billboard ? ps->spriteTexture() : TextureOf(*mat);
        proto.shader = mat->shader();
        proto.queue = mat->renderQueue();
        proto.doubleSided = billboard || mat->doubleSided();
        proto.receiveShadows = false;
        const bool transparent = mat->isTransparent();
        proto.blended = transparent;
        GroupKey key{proto.mesh, proto.texture, static_cast<int>(proto.shader), proto.queue, proto.doubleSided, false};
        const Color base = mat->color();
        for (const Particle& p : ps->particles()) {
            glm::vec3 pos = ps->worldSpace ? p.position : glm::vec3(space * glm::vec4(p.position, 1.0f));
            float size = ps->SizeAt(p);
            // Written as a negated comparison so that a NaN size is rejected along with zero and
            // negative ones.
            if (!(size > 0.0f) || !view.SphereVisible(pos, size * meshRadius)) {
                ++culled_;
                continue;
            }
            // A billboard takes the view's rotation and uses only the particle's z angle, in
            // degrees, as a roll applied before it turns to the view. Mesh particles use all three
            // angles.
            glm::quat rot = billboard ? view.rotation * glm::angleAxis(glm::radians(p.rotation.z), glm::vec3(0, 0, 1))
                                      : Math::Euler(p.rotation);
            if (!billboard && !ps->worldSpace) rot = glm::quat_cast(space) * rot;
            InstanceData d;
            d.model = glm::translate(glm::mat4(1.0f), pos) * glm::mat4_cast(rot) *
                      glm::scale(glm::mat4(1.0f), glm::vec3(size));
            // The scale is uniform, so the rotation alone gives correct normal directions.
            glm::mat3 r = glm::mat3_cast(rot);
            d.normal0 = glm::vec4(r[0], 0);
            d.normal1 = glm::vec4(r[1], 0);
            d.normal2 = glm::vec4(r[2], 0);
            Color c = ps->ColorAt(p);
            d.color = {c.r * base.r, c.g * base.g, c.b * base.b, c.a * mat->drawAlpha()};
            float dist = glm::dot(pos - view.position, view.forward);
            Add(key, proto, d, dist, transparent);
        }
    }
}

void DrawList::GatherBlobs(const DrawView& view) {
    if (BlobShadow::all().empty()) return;
    // One quad is kept for the whole run, so the mesh pointer in the key stays the same from build
    // to build.
    static const std::shared_ptr<Mesh> quad = MeshFactory::Plane({1.0f, 1.0f});
    std::shared_ptr<Material> mat = Materials::Get("BlobShadow");
    DrawBatch proto;
    proto.mesh = quad.get();
    proto.material = mat.get();
    proto.texture = mat->mainTexture() ? mat->mainTexture().get() : RenderTextures::Blob().get();
    proto.shader = mat->shader();
    // Caps the queue at 2900: a material at 3000 drops to 2900, while one already lower keeps its
    // place.
    proto.queue = std::min(mat->renderQueue(), Material::kTransparentQueue - 100);  // under other glass and effects
    proto.doubleSided = false;
    proto.receiveShadows = false;
    proto.blended = true;
    GroupKey key{proto.mesh, proto.texture, static_cast<int>(proto.shader), proto.queue, false, false};
    const Color base = mat->color();
    for (BlobShadow* b : BlobShadow::all()) {
        if (!b->isActiveAndEnabled() || !InMask(view.cullingMask, b->gameObject()->layer())) continue;
        glm::vec3 c;
        float diameter, alpha;
        b->Current(c, diameter, alpha);
        if (alpha <= 0.0f || diameter <= 0.0f) continue;
        if (!view.SphereVisible(c, diameter)) {
            ++culled_;
            continue;
        }
        InstanceData d;
        // Only x and z are scaled by the diameter; the quad has no height to stretch.
        d.model = glm::translate(glm::mat4(1.0f), c) * glm::scale(glm::mat4(1.0f), glm::vec3(diameter, 1.0f, diameter));
        d.color = {base.r, base.g, base.b, alpha};
        // Blobs lie flat: sort them by their own distance but ahead of everything else in the queue.
        Add(key, proto, d, glm::dot(c - view.position, view.forward), true);
    }
}

void DrawList::Build(const DrawView& view) {
    Reset();
    view_ = view;
    GatherRenderers(view, false);
    GatherParticles(view);
    GatherBlobs(view);
    Finish();
}

void DrawList::BuildShadowCasters(const DrawView& lightView) {
    Reset();
    view_ = lightView;
    GatherRenderers(lightView, true);
    Finish();
}
