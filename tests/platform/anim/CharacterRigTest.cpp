/*
 * Pins the skeleton that CharacterRig::Build makes and the mesh parts hung on it: bone names,
 * parents, placement, the announcement of each part and the sharing of materials. Parts(look)
 * serves as the expected list that the built objects are compared with. The last two tests cover
 * the other ways a rig gets its bones: built when the component wakes on an empty object, or found
 * again under a clone.
 */
#include <map>
#include <string>

#include "anim/CharacterRig.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "scene/Engine.h"
#include "support/EngineFixture.h"

namespace {

using CharacterRigTest = EngineTest;

TEST_F(CharacterRigTest, BuildsEveryBoneUnderItsParent) {
    GameObject* root = CharacterRig::Build(scene(), nullptr, CharacterLook{});
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "Root");
    CharacterRig* rig = root->GetComponent<CharacterRig>();
    ASSERT_NE(rig, nullptr);
    ASSERT_TRUE(rig->isComplete());
    EXPECT_EQ(rig->GetBone(Bone::Root), root->transform());

    struct Case {
        Bone bone;
        const char* name;
        const char* parent;
    };
    // Root has no row because it is the object Build returns and was compared above. Arms hang
    // from Chest and legs from Hips.
    const Case cases[] = {
        {Bone::Hips, "Hips", "Root"},           {Bone::Spine, "Spine", "Hips"},
        {Bone::Chest, "Chest", "Spine"},        {Bone::Neck, "Neck", "Chest"},
        {Bone::Head, "Head", "Neck"},           {Bone::ShoulderL, "ShoulderL", "Chest"},
        {Bone::UpperArmL, "UpperArmL", "ShoulderL"}, {Bone::LowerArmL, "LowerArmL", "UpperArmL"},
        {Bone::HandL, "HandL", "LowerArmL"},    {Bone::ShoulderR, "ShoulderR", "Chest"},
        {Bone::UpperArmR, "UpperArmR", "ShoulderR"}, {Bone::LowerArmR, "LowerArmR", "UpperArmR"},
        {Bone::HandR, "HandR", "LowerArmR"},    {Bone::UpperLegL, "UpperLegL", "Hips"},
        {Bone::LowerLegL, "LowerLegL", "UpperLegL"}, {Bone::FootL, "FootL", "LowerLegL"},
        {Bone::UpperLegR, "UpperLegR", "Hips"}, {Bone::LowerLegR, "LowerLegR", "UpperLegR"},
        {Bone::FootR, "FootR", "LowerLegR"},
    };
    for (const Case& c : cases) {
        Transform* t = rig->GetBone(c.bone);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->name(), c.name);
        EXPECT_EQ(CharacterBones::Name(c.bone), c.name);
        // An assert, since the next line dereferences the parent.
        ASSERT_NE(t->parent(), nullptr) << c.name;
        EXPECT_EQ(t->parent()->name(), c.parent) << c.name;
    }
    // Left bones on the character's left (-X), right on +X, at the same height.
    for (auto [l, r] : {std::pair{Bone::HandL, Bone::HandR}, std::pair{Bone::FootL, Bone::FootR}}) {
        // The 0.05 margin rejects a bone left on the centre line as well as swapped sides.
        EXPECT_LT(rig->GetBone(l)->position().x, -0.05f);
        EXPECT_GT(rig->GetBone(r)->position().x, 0.05f);
        EXPECT_NEAR(rig->GetBone(l)->position().y, rig->GetBone(r)->position().y, 1e-5f);
    }
}

TEST_F(CharacterRigTest, StandsAboutOnePointSevenMetresWithFeetOnTheGround) {
    GameObject* parent = scene().CreateObject("Shopper");
    // Off the origin, so the world-space checks show that the rig follows its parent. y stays 0,
    // which lets heights be read as distance from the ground.
    parent->transform()->SetPosition({4, 0, -2});
    GameObject* root = CharacterRig::Build(scene(), parent->transform(), CharacterLook{});
    EXPECT_EQ(root->transform()->parent(), parent->transform());
    CharacterRig* rig = root->GetComponent<CharacterRig>();
    EXPECT_NEAR(CharacterRig::Height(), 1.7f, 0.05f);
    float head = rig->GetBone(Bone::Head)->position().y;
    EXPECT_GT(head, 1.3f);
    EXPECT_LT(head, CharacterRig::Height());
    // World space: the parent's 4 less the hand's 0.22 gives about 3.78.
    EXPECT_NEAR(rig->GetBone(Bone::HandL)->position().x, 4 - 0.22f, 0.01f);
    for (const CharacterPart& part : CharacterRig::Parts(CharacterLook{})) {
        if (part.name != "ShoeL" && part.name != "ShoeR") continue;
        // The shoe reaches down to the ground.
        Transform* shoe = rig->GetBone(part.bone)->Find(part.name);
        ASSERT_NE(shoe, nullptr);
        // The shoe is placed by its centre, so half its height comes off to reach the sole: a shoe
        // 0.1 tall centred at 0.05 would give 0.
        EXPECT_NEAR(shoe->position().y - part.size.y * 0.5f, 0.0f, 0.01f) << part.name;
    }
}

TEST_F(CharacterRigTest, AnnouncesEveryPartWithTheLookColours) {
    CharacterLook look;
    look.shirtColor = Color::Hex(0xFF0000);
    look.hasHat = true;
    look.hatColor = Color::Hex(0x00FF00);
    std::map<std::string, std::pair<GameObject*, CharacterPart>> seen;
    // Keyed by part name, so two parts sharing a name would make the size check below fail. The
    // lambda refers to a local map, which is why it is removed right after Build.
    EventToken token = CharacterRig::onBuildPart.Add(
        [&](GameObject& go, const CharacterPart& part) { seen[part.name] = {&go, part}; });
    GameObject* root = CharacterRig::Build(scene(), nullptr, look);
    CharacterRig::onBuildPart.Remove(token);

    std::vector<CharacterPart> parts = CharacterRig::Parts(look);
    ASSERT_EQ(seen.size(), parts.size());
    CharacterRig* rig = root->GetComponent<CharacterRig>();
    for (const CharacterPart& part : parts) {
        auto it = seen.find(part.name);
        ASSERT_NE(it, seen.end()) << part.name;
        GameObject* go = it->second.first;
        EXPECT_EQ(go->transform()->parent(), rig->GetBone(part.bone)) << part.name;
        EXPECT_EQ(go->transform()->localPosition(), part.center) << part.name;
        // A part's dimensions sit in the renderer's shape while the scale stays 1, so scaling the
        // transform as well would size it twice.
        EXPECT_EQ(go->transform()->localScale(), glm::vec3(1.0f)) << part.name;
        auto* mr = go->GetComponent<MeshRenderer>();
        ASSERT_NE(mr, nullptr) << part.name;
        EXPECT_EQ(mr->shape.size, part.size) << part.name;
        EXPECT_NE(mr->shape.shape, MeshShapeType::None) << part.name;
        ASSERT_NE(mr->sharedMaterial(), nullptr);
        EXPECT_EQ(mr->sharedMaterial()->color(), part.color) << part.name;
    }
    // at() throws for a name that was not announced, which fails the test, where operator[] would
    // add an entry holding a null object.
    auto materialOf = [&](const char* n) { return seen.at(n).first->GetComponent<MeshRenderer>()->sharedMaterial(); };
    // Compares pointers, not colours: parts of one colour must hold the very same material object.
    EXPECT_EQ(materialOf("Torso"), materialOf("SleeveR")) << "one material per colour";
    EXPECT_NE(materialOf("Torso"), materialOf("HeadMesh"));
    EXPECT_EQ(seen.at("Torso").second.color, look.shirtColor);
    EXPECT_EQ(seen.at("Hat").second.color, look.hatColor);
    EXPECT_EQ(seen.at("HeadMesh").second.color, look.skinColor);
    EXPECT_EQ(seen.at("ShoeL").second.color, look.shoesColor);

    // hatColor is still set, so the flag alone decides whether a hat part is listed.
    look.hasHat = false;
    for (const CharacterPart& p : CharacterRig::Parts(look)) EXPECT_NE(p.name, "Hat");
}

TEST_F(CharacterRigTest, ARigAddedToAnEmptyObjectBuildsItsBonesOnWaking) {
    GameObject* go = scene().CreateObject("Root");
    CharacterRig* rig = go->AddComponentByName("CharacterRig") ? go->GetComponent<CharacterRig>() : nullptr;
    ASSERT_NE(rig, nullptr);
    // No frame runs between adding the component and this check, so the bones must exist as soon
    // as the add returns.
    EXPECT_TRUE(rig->isComplete());
    EXPECT_EQ(go->transform()->childCount(), 1u);  // Hips only
}

TEST_F(CharacterRigTest, ACloneFindsItsCopiedBonesInsteadOfBuildingMore) {
    Scene& assets = Engine::Get().assetScene();
    GameObject* tmpl = CharacterRig::Build(assets, nullptr, CharacterLook{});
    ASSERT_TRUE(tmpl->GetComponent<CharacterRig>()->isComplete());

    // glm::quat takes w first, so this is no rotation. With only the shift of 1 on x, the copied
    // Hips must end up at world x 1.
    GameObject* copy = Instantiate(tmpl, glm::vec3(1, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    CharacterRig* rig = copy->GetComponent<CharacterRig>();
    ASSERT_NE(rig, nullptr);
    ASSERT_TRUE(rig->isComplete());
    // A rig that built its bones again would leave a second Hips beside the copied one. The checks
    // that follow make sure the bones found belong to the copy and not to the template.
    EXPECT_EQ(copy->transform()->childCount(), 1u);
    EXPECT_EQ(rig->GetBone(Bone::Hips)->parent(), copy->transform());
    EXPECT_TRUE(rig->GetBone(Bone::HandR)->IsChildOf(copy->transform()));
    EXPECT_NEAR(rig->GetBone(Bone::Hips)->position().x, 1.0f, 1e-5f);
}

}  // namespace
