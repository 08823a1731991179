/*
 * Places a few renderers in front of one camera, runs DrawList over the scene and checks the
 * instances and batches that come out. A test creates objects through Good, takes a view from the
 * camera and hands it to Build or BuildShadowCasters. A batch is a first/count range into the
 * instance array, so the two are always read together. Results don't update by themselves: after
 * an object moves or the culling mask changes, the test takes a new view and builds again. Screen,
 * render settings and the material library are global, so SetUp resets them before each test.
 */
#include <gtest/gtest.h>

#include "render/BlobShadow.h"
#include "render/Camera.h"
#include "render/DrawList.h"
#include "render/Materials.h"
#include "render/MeshFactory.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "render/RenderSettings.h"
#include "render/Screen.h"
#include "scene/GameObject.h"
#include "scene/Layers.h"
#include "scene/Transform.h"
#include "support/EngineFixture.h"

namespace {

class DrawListTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::Reset();
        RenderSettings::Reset();
        Materials::ResetLibrary();
        GameObject* go = scene().CreateObject("Camera");
        // The view looks down at about 41 degrees: 14 units down over 16 forward, from z -12 to z
        // 4. Test positions near the origin with small positive z rely on this to be in view.
        go->transform()->SetPosition({0, 14, -12});
        go->transform()->LookAt({0, 0, 4});
        camera_ = go->AddComponent<Camera>();
        camera_->fieldOfView = 50.0f;
    }
    // Only the material name is stored here; the renderer looks it up in the library. With the
    // default sphere and fixed 0.3 size, objects made by position and material alone share one
    // mesh, so any split into batches comes from their materials.
    MeshRenderer* Good(const glm::vec3& pos, const char* material, MeshShapeType shape = MeshShapeType::Sphere) {
        GameObject* go = scene().CreateObject("Good");
        go->transform()->SetPosition(pos);
        auto* r = go->AddComponent<MeshRenderer>();
        r->shape = MeshShape::Of(shape, glm::vec3(0.3f));
        r->materialName = material;
        return r;
    }
    DrawView View() const { return DrawView::FromCamera(*camera_); }
    Camera* camera_ = nullptr;
};

TEST_F(DrawListTest, ThousandsOfGoodsBatchByMeshAndMaterialKind) {
    // 3,000 goods on a 40x75 grid in front of the camera, two meshes, three materials.
    for (int i = 0; i < 3000; ++i) {
        // The row uses integer division before the cast, so z grows once per 40 goods. The last
        // one, i = 2999, is column 39, row 74, at (3.8, 0.2, 14.8).
        glm::vec3 pos(-4.0f + static_cast<float>(i % 40) * 0.2f, 0.2f, static_cast<float>(i / 40) * 0.2f);
        // Materials repeat every 3 goods and meshes every 2, so the six combinations occur 500
        // times each: 1000 per material and 1500 per mesh.
        const char* mat = i % 3 == 0 ? "AppleRed" : (i % 3 == 1 ? "AppleGreen" : "ItemsAtlas");
        Good(pos, mat, i % 2 ? MeshShapeType::Sphere : MeshShapeType::Box);
    }
    DrawList list;
    list.Build(View());
    EXPECT_EQ(list.instances().size(), 3000u);
    EXPECT_EQ(list.culledCount(), 0u);
    // Materials differ only in colour: one batch per mesh.
    ASSERT_EQ(list.batches().size(), 2u);
    std::size_t total = 0;
    for (const DrawBatch& b : list.batches()) {
        EXPECT_EQ(b.count, 1500u);
        // Batches must tile the instance array without gaps or overlap, so each starts where the
        // counts before it end: 0, then 1500.
        EXPECT_EQ(b.first, total);
        total += b.count;
    }
    // Each instance carries its own material's colour.
    const Color red = Materials::Get("AppleRed")->color();
    // The comparison is exact, so the colour has to reach the instance unchanged, with alpha 1.
    std::size_t reds = 0;
    for (const InstanceData& d : list.instances())
        if (d.color == glm::vec4(red.r, red.g, red.b, 1.0f)) ++reds;
    EXPECT_EQ(reds, 1000u);
}

TEST_F(DrawListTest, PerObjectTintsStillBatchAndMovesAreSeen) {
    MeshRenderer* a = Good({0, 0, 2}, "AppleRed");
    MeshRenderer* b = Good({1, 0, 2}, "AppleRed");
    // Calling material() gives this renderer a private copy, so the two spheres now hold different
    // material objects. They still share a batch because colour travels per instance.
    a->material()->SetColor(Color(0, 0, 1, 1));
    DrawList list;
    list.Build(View());
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].count, 2u);
    b->transform()->SetPosition({2, 0, 3});
    list.Build(View());
    bool sawMoved = false, sawBlue = false;
    for (const InstanceData& d : list.instances()) {
        // Column 3 of a glm matrix holds the translation, so this reads the instance's world
        // position.
        sawMoved |= glm::vec3(d.model[3]) == glm::vec3(2, 0, 3);
        sawBlue |= d.color == glm::vec4(0, 0, 1, 1);
    }
    EXPECT_TRUE(sawMoved) << "the cached placement follows the transform";
    EXPECT_TRUE(sawBlue);
    // A parent's move reaches the child's cached placement too.
    GameObject* shelf = scene().CreateObject("Shelf");
    // Passing false keeps the local position (0, 0, 2) instead of the world one. With the shelf at
    // x = -1 the child must then appear at (-1, 0, 2).
    a->transform()->SetParent(shelf->transform(), false);
    // This build, between attaching and moving, fills the cached placement. Without it the last
    // build could pass just because nothing had been cached under the new parent.
    list.Build(View());
    shelf->transform()->SetPosition({-1, 0, 0});
    list.Build(View());
    bool sawChild = false;
    for (const InstanceData& d : list.instances()) sawChild |= glm::vec3(d.model[3]) == glm::vec3(-1, 0, 2);
    EXPECT_TRUE(sawChild);
}

TEST_F(DrawListTest, CullingMaskFrustumAndDisabledRenderersLeaveThingsOut) {
    Layers::Define(9, "Hidden");
    MeshRenderer* shown = Good({0, 0, 2}, "Floor");
    MeshRenderer* hidden = Good({0.5f, 0, 2}, "Floor");
    hidden->gameObject()->SetLayer(9);
    // The camera stands at z -12 and looks towards positive z, so z -40 is behind it.
    MeshRenderer* behind = Good({0, 0, -40}, "Floor");
    MeshRenderer* off = Good({1, 0, 2}, "Floor");
    off->SetEnabled(false);
    // The mask has one bit per layer; clearing bit 9 hides that layer only.
    camera_->SetCullingMask(Layers::kAll & ~(1u << 9));
    DrawList list;
    list.Build(View());
    ASSERT_EQ(list.instances().size(), 1u);
    EXPECT_EQ(glm::vec3(list.instances()[0].model[3]), shown->transform()->position());
    EXPECT_EQ(list.culledCount(), 1u) << "only the one behind the camera was tested and dropped";
    (void)behind;
    camera_->SetCullingMask(Layers::kAll);
    list.Build(View());
    // The full mask brings back the object on layer 9. The disabled renderer and the one behind
    // the camera still stay out.
    EXPECT_EQ(list.instances().size(), 2u);
}

TEST_F(DrawListTest, TransparentWorkComesLastSortedBackToFront) {
    // The glass is created in the order 1, 8, 4, so neither creation order nor its reverse gives
    // the expected 8, 4, 1. All share x and y, and larger z is farther from the camera.
    Good({0, 0, 1}, "Glass");
    Good({0, 0, 8}, "Glass");
    Good({0, 0, 4}, "Glass");
    Good({0, 0, 4}, "Floor");
    DrawList list;
    list.Build(View());
    ASSERT_EQ(list.instances().size(), 4u);
    ASSERT_FALSE(list.batches().empty());
    EXPECT_FALSE(list.batches().front().blended) << "opaque first";
    std::vector<float> z;
    std::size_t blendedBatches = 0;
    for (const DrawBatch& b : list.batches()) {
        if (!b.blended) continue;
        ++blendedBatches;
        for (std::size_t i = b.first; i < b.first + b.count; ++i) z.push_back(list.instances()[i].model[3].z);
    }
    EXPECT_EQ(z, (std::vector<float>{8, 4, 1}));
    EXPECT_EQ(blendedBatches, 1u) << "neighbours in the sorted order that share a group draw together";
}

TEST_F(DrawListTest, FadingAnOpaqueMaterialBlendsIt) {
    MeshRenderer* note = Good({0, 0, 3}, "Banknote");
    Good({1, 0, 3}, "Banknote");
    // The alpha goes into the note's own copy, so the second banknote keeps the opaque library
    // material. Mesh and name are the same for both, and blending alone splits them into two
    // batches.
    note->material()->SetColor(Materials::Get("Banknote")->color().WithAlpha(0.4f));
    DrawList list;
    list.Build(View());
    ASSERT_EQ(list.batches().size(), 2u);
    EXPECT_FALSE(list.batches()[0].blended);
    EXPECT_TRUE(list.batches()[1].blended);
    EXPECT_FLOAT_EQ(list.instances()[list.batches()[1].first].color.a, 0.4f);
    // Building shadow casters replaces the previous contents of the list, so the count covers this
    // pass alone: the opaque banknote.
    list.BuildShadowCasters(View());
    EXPECT_EQ(list.instances().size(), 1u) << "a mostly faded object casts no shadow";
}

// Of five objects two cast at first: the apple and the wall. They differ in material yet share a
// batch, since shadow batches group by mesh. The floor has casting switched off and the glass is
// transparent.
TEST_F(DrawListTest, ShadowCastersGroupByMeshAndSkipNonCasters) {
    Good({0, 0, 2}, "AppleRed");
    Good({1, 0, 2}, "Wall");
    MeshRenderer* flat = Good({2, 0, 2}, "Floor");
    flat->castShadows = false;
    Good({3, 0, 2}, "Glass");
    MeshRenderer* crumb = Good({4, 0, 2}, "Bread");
    crumb->transform()->SetLocalScale(glm::vec3(0.3f));  // 9 cm across: too small to bother
    DrawList list;
    list.BuildShadowCasters(View());
    EXPECT_EQ(list.instances().size(), 2u);
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].count, 2u);
    // Without a minimum size the crumb (0.3 scaled by 0.3, so 0.09) joins in, giving three
    // casters.
    RenderSettings::shadowCasterMinSize = 0.0f;
    list.BuildShadowCasters(View());
    EXPECT_EQ(list.instances().size(), 3u);
    // The setting is static and this fixture has no TearDown, so it is put back here for whatever
    // runs next.
    RenderSettings::Reset();
}

TEST_F(DrawListTest, ParticlesAndBlobShadowsJoinTheTransparentQueue) {
    GameObject* fx = scene().CreateObject("Smoke");
    fx->transform()->SetPosition({0, 1, 3});
    // The object is inactive while the component is added, so the preset is in place before the
    // system wakes and starts to play.
    fx->SetActive(false);
    fx->AddComponent<ParticleSystem>()->preset = ParticlePreset::Smoke;
    fx->SetActive(true);
    RunFor(1.0f);
    GameObject* shopper = scene().CreateObject("Shopper");
    shopper->transform()->SetPosition({1, 0, 3});
    shopper->AddComponent<BlobShadow>();
    DrawList list;
    list.Build(View());
    std::size_t particles = fx->GetComponent<ParticleSystem>()->particleCount();
    ASSERT_GT(particles, 0u);
    // Each live particle is one instance, and the blob adds one more.
    EXPECT_EQ(list.instances().size(), particles + 1);
    // The blob lies flat on the floor at the shopper's feet, first in the transparent order.
    const DrawBatch& first = list.batches().front();
    EXPECT_EQ(first.count, 1u);
    glm::vec3 at(list.instances()[first.first].model[3]);
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, 0.015f, 1e-5f);
    // Billboards face the camera: their quad's normal (-Z) points back along the view.
    const DrawBatch& smoke = list.batches().back();
    // The 3x3 part drops the translation and normalizing removes the particle's size, which leaves
    // the direction alone. A dot product of 1 with the reversed view direction means they are
    // parallel.
    glm::vec3 n = glm::normalize(glm::mat3(list.instances()[smoke.first].model) * glm::vec3(0, 0, -1));
    EXPECT_NEAR(glm::dot(n, -camera_->transform()->forward()), 1.0f, 1e-4f);
}

}  // namespace
