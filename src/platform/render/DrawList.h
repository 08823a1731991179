#pragma once
// What one view draws, gathered on the CPU (engine internal, no GL): every enabled mesh
// renderer, particle and blob shadow whose layer is in the view's mask and whose bounding
// sphere touches the view's frustum, turned into instanced batches.
//
// Opaque work is grouped by (mesh, shader kind, texture, queue, sidedness, shadow receiving)
// and ordered by queue; transparent work (queues above 2500) is sorted back to front per
// object and merged into a batch wherever neighbours share a group. An opaque material
// faded below full alpha (a tween on its colour or "_MaxAlpha") is drawn with the
// transparent work, so fades show whatever the material's kind. A shadow-caster list groups
// by mesh alone and leaves out transparent, mostly faded and small renderers.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "render/Material.h"
#include "render/RenderLayout.h"

class Camera;
class Mesh;
class Texture;

struct DrawView {
    glm::mat4 viewProjection{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 forward{0, 0, 1};
    glm::quat rotation{1, 0, 0, 0};  // billboards take it
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    glm::vec4 planes[6];  // inward-facing frustum planes (xyz normal, w offset)

    static DrawView FromCamera(const Camera& camera);
    static DrawView FromMatrix(const glm::mat4& viewProjection, const glm::vec3& position, const glm::quat& rotation,
                               std::uint32_t mask);
    bool SphereVisible(const glm::vec3& center, float radius) const;
};

struct DrawBatch {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;  // one of the batch's materials: shader, queue, sides
    const Texture* texture = nullptr;    // null draws untextured
    ShaderKind shader = ShaderKind::Lit;
    int queue = Material::kGeometryQueue;
    bool doubleSided = false;
    bool receiveShadows = true;
    bool blended = false;   // alpha-blended, no depth writes
    std::size_t first = 0;  // into instances()
    std::size_t count = 0;
};

class DrawList {
public:
    void Build(const DrawView& view);
    void BuildShadowCasters(const DrawView& lightView);

    const std::vector<InstanceData>& instances() const { return instances_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    std::size_t culledCount() const { return culled_; }

private:
    struct GroupKey {
        const Mesh* mesh;
        const Texture* texture;
        int shader;
        int queue;
        bool doubleSided;
        bool receive;
        bool operator==(const GroupKey&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const GroupKey& k) const;
    };
    struct Group {
        DrawBatch batch;
        std::vector<InstanceData> items;
    };
    struct Sorted {
        GroupKey key;
        DrawBatch batch;
        float distance;
        InstanceData item;
    };

    void Reset();
    void Add(const GroupKey& key, const DrawBatch& proto, const InstanceData& d, float distance, bool transparent);
    void Finish();
    void GatherRenderers(const DrawView& view, bool casters);
    void GatherParticles(const DrawView& view);
    void GatherBlobs(const DrawView& view);

    std::unordered_map<GroupKey, std::size_t, KeyHash> groupIndex_;
    std::vector<Group> groups_;
    std::vector<std::size_t> used_;  // groups touched this build
    std::vector<Sorted> sorted_;
    std::vector<InstanceData> instances_;
    std::vector<DrawBatch> batches_;
    std::size_t culled_ = 0;
    DrawView view_;
};
