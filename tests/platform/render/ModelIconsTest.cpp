// Model icons: a registered object hierarchy becomes a sprite showing that model.
#include <gtest/gtest.h>

#include "render/Materials.h"
#include "render/MeshRenderer.h"
#include "render/ModelIcons.h"
#include "render/Texture.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "support/EngineFixture.h"
#include "ui/Sprite.h"
#include "ui/Sprites.h"

namespace {

class ModelIconsTest : public EngineTest {
protected:
    GameObject* Part(const char* name, Transform* parent, const glm::vec3& pos, const char* material) {
        GameObject* go = scene().CreateObject(name);
        if (parent) go->transform()->SetParent(parent, false);
        go->transform()->SetLocalPosition(pos);
        auto* r = go->AddComponent<MeshRenderer>();
        r->shape = MeshShape::Of(MeshShapeType::Box, glm::vec3(0.3f));
        r->materialName = material;
        return go;
    }
    // Counts opaque pixels in the left and right halves of a sprite's region.
    static std::pair<int, int> Halves(const Sprite& s) {
        const auto& px = s.texture->pixels();
        const int w = s.texture->width();
        int left = 0, right = 0;
        for (int y = static_cast<int>(s.pixelRect.y); y < static_cast<int>(s.pixelRect.y + s.pixelRect.w); ++y)
            for (int x = static_cast<int>(s.pixelRect.x); x < static_cast<int>(s.pixelRect.x + s.pixelRect.z); ++x)
                if (px[(static_cast<std::size_t>(y) * w + x) * 4 + 3] > 128)
                    ++(x < s.pixelRect.x + s.pixelRect.z / 2 ? left : right);
        return {left, right};
    }
};

TEST_F(ModelIconsTest, DrawsTheActiveModelFittedAndLeavesInactivePartsOut) {
    GameObject* root = Part("Root", nullptr, {0, 0, 0}, "AppleRed");
    GameObject* hidden = Part("Hidden", root->transform(), {3, 0, 0}, "AppleRed");
    hidden->SetActive(false);
    root->SetActive(false);  // templates are kept inactive; the root's flag does not matter
    ASSERT_TRUE(ModelIcons::Register("item:TestCube", *root));
    std::shared_ptr<Sprite> s = Sprites::ByName("item:TestCube");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->texture, nullptr);
    EXPECT_EQ(s->size(), glm::vec2(ModelIcons::kCellPixels));
    // The cube alone is fitted and centred: both halves are drawn, about evenly. Had the
    // hidden part been drawn, the fit would push the cube off to one side.
    auto [left, right] = Halves(*s);
    EXPECT_GT(left, 500);
    EXPECT_GT(right, 500);
    EXPECT_LT(std::abs(left - right), (left + right) / 4);

    // Showing the hidden part and registering again draws both, side by side.
    hidden->SetActive(true);
    ASSERT_TRUE(ModelIcons::Register("item:TestCube", *root));
    std::shared_ptr<Sprite> both = Sprites::ByName("item:TestCube");
    ASSERT_NE(both, nullptr);
    auto [l2, r2] = Halves(*both);
    EXPECT_LT(l2 + r2, left + right);  // two cubes fitted into the same cell are smaller each
}

TEST_F(ModelIconsTest, UnregisteredNamesAndEmptyModelsGiveNoSprite) {
    EXPECT_FALSE(ModelIcons::Has("item:NeverRegistered"));
    EXPECT_EQ(ModelIcons::Get("item:NeverRegistered"), nullptr);
    GameObject* empty = scene().CreateObject("Empty");
    EXPECT_FALSE(ModelIcons::Register("item:Empty", *empty));
    EXPECT_FALSE(ModelIcons::Has("item:Empty"));
}

}  // namespace
