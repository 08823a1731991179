/*
 * Checks how shoppers are given random clothes and colours while the materials they share stay
 * unchanged. One part picks a single piece from each clothing group and a single body mesh, and
 * the other recolours plain renderers or the parts of a built character. Each test seeds the
 * random generator first, so its picks repeat from run to run. The colour tests also reset the
 * material library, so that changes from an earlier test cannot affect the comparisons.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "render/Material.h"
#include "render/Materials.h"
#include "render/MeshRenderer.h"
#include "anim/CharacterRig.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "shoppers/ShopperTestScene.h"
#include "shoppers/SetCustomersClothes.h"
#include "support/EngineFixture.h"
#include "util/Random.h"

namespace {

class SetCustomersClothesTest : public EngineTest {
protected:
    ClothesGroup Group(int pieces) {
        ClothesGroup g;
        for (int i = 0; i < pieces; ++i) g.objs.emplace_back(scene().CreateObject("Piece" + std::to_string(++made_)));
        return g;
    }
    MeshRenderer* Renderer(const std::string& material) {
        auto* r = scene().CreateObject("Body" + std::to_string(++made_))->AddComponent<MeshRenderer>();
        r->materialName = material;
        return r;
    }
    // Shared by Group and Renderer, so each object made in a test gets its own number in its name.
    int made_ = 0;
};

TEST_F(SetCustomersClothesTest, OnePiecePerGroup) {
    SetCustomersClothes clothes;
    clothes.clothesObjects = {Group(3), Group(2), Group(4)};
    for (int seed = 1; seed <= 20; ++seed) {
        Random::Seed(static_cast<uint64_t>(seed));
        // The same outfit is dressed again for each seed, so SetClothes must also hide the piece
        // picked in the previous round, or two would be showing.
        clothes.SetClothes();
        int total = 0;
        for (const ClothesGroup& g : clothes.clothesObjects) {
            int shown = 0;
            for (const auto& piece : g.objs) shown += piece->activeSelf() ? 1 : 0;
            EXPECT_EQ(shown, 1) << "seed " << seed;
            total += shown;
        }
        EXPECT_EQ(total, 3);
    }
}

TEST_F(SetCustomersClothesTest, EmptyGroupsAndEntriesShowNothing) {
    SetCustomersClothes none;
    none.SetClothes();  // no groups: nothing happens

    SetCustomersClothes clothes;
    ClothesGroup holey = Group(2);
    // Puts an empty entry in front of the two real pieces, so one of the three possible picks
    // means wearing nothing from this group.
    holey.objs.insert(holey.objs.begin(), Ref<GameObject>());
    // The first group has no entries at all, so picking from it must be skipped rather than
    // drawing from a range of zero.
    clothes.clothesObjects = {ClothesGroup{}, holey};
    int emptyDraws = 0;
    for (int seed = 1; seed <= 30; ++seed) {
        Random::Seed(static_cast<uint64_t>(seed));
        clothes.SetClothes();
        int shown = 0;
        for (const auto& piece : clothes.clothesObjects[1].objs) shown += piece && piece->activeSelf() ? 1 : 0;
        EXPECT_LE(shown, 1);
        emptyDraws += shown == 0 ? 1 : 0;
    }
    // A single seed may never land on the empty entry, so the draws are counted over 30 seeds. If
    // empty entries were skipped and drawn again, this would stay 0.
    EXPECT_GT(emptyDraws, 0) << "drawing the empty entry shows no piece";
}

TEST_F(SetCustomersClothesTest, BodyMeshesGetTheirOwnRandomColours) {
    Materials::ResetLibrary();
    Materials::Register("ShirtCloth", ShaderKind::Lit, Color::White());
    Materials::Register("Atlas_New", ShaderKind::Lit, Color::White());
    Materials::Register("Eyeball", ShaderKind::Lit, Color::White());
    MeshRenderer* a = Renderer("ShirtCloth");
    MeshRenderer* b = Renderer("ShirtCloth");
    MeshRenderer* atlas = Renderer("Atlas_New");
    MeshRenderer* eye = Renderer("Eyeball");
    // Taken before SetClothes, because afterwards the renderer holds its own copy and the library
    // material could no longer be compared through it.
    const auto sharedShirt = a->sharedMaterial();

    SetCustomersClothes clothes;
    clothes.npcMeshes = {Ref<MeshRenderer>(a), Ref<MeshRenderer>(b), Ref<MeshRenderer>(atlas), Ref<MeshRenderer>(eye)};
    Random::Seed(11);
    clothes.SetClothes();

    std::set<Material*> seen;
    // Both renderers began with the same material. Two different pointers in the set mean that
    // each got its own copy, not one new copy shared by both.
    for (MeshRenderer* r : {a, b}) {
        auto m = r->sharedMaterial();
        EXPECT_NE(m, sharedShirt) << "a copy of its own";
        seen.insert(m.get());
        const Color c = m->color();
        for (float ch : {c.r, c.g, c.b}) {
            EXPECT_GE(ch, SetCustomersClothes::kMinChannel);
            EXPECT_LE(ch, SetCustomersClothes::kMaxChannel);
        }
        EXPECT_EQ(c.a, 1.0f);
    }
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_NE(a->sharedMaterial()->color(), b->sharedMaterial()->color()) << "shoppers look different";
    EXPECT_EQ(sharedShirt->color(), Color::White()) << "the library material is untouched";
    // These two materials are registered just like the shirt, so only their names can tell
    // SetClothes to leave them shared.
    EXPECT_EQ(atlas->sharedMaterial(), Materials::Get("Atlas_New")) << "atlas stays shared";
    EXPECT_EQ(eye->sharedMaterial(), Materials::Get("Eyeball")) << "eyes stay shared";
    SetCustomersClothes::ApplyRandomColors(nullptr);  // nothing without a renderer
}

TEST_F(SetCustomersClothesTest, SetFbxShowsOneBodyMesh) {
    Materials::ResetLibrary();
    SetCustomersClothes clothes;
    for (int i = 0; i < 3; ++i) clothes.npcMeshes.emplace_back(Renderer("Default"));
    Random::Seed(5);
    clothes.SetFbx();
    int shown = 0;
    for (const auto& m : clothes.npcMeshes) shown += m->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

// The colour a built character's part is drawn in.
Color PartColour(GameObject* character, const std::string& part) {
    // The flag includes inactive children, so a part is found even when it is switched off.
    for (MeshRenderer* r : character->GetComponentsInChildren<MeshRenderer>(true))
        if (r->gameObject()->name() == part) return r->sharedMaterial()->color();
    // Records a failure and goes on, because googletest's fatal assertions cannot be used in a
    // function that returns a value.
    ADD_FAILURE() << "no part " << part;
    return Color::Clear();
}

TEST_F(SetCustomersClothesTest, ShoppersClonedFromOneTemplateLookDifferent) {
    Materials::ResetLibrary();
    Scene& assets = Engine::Get().assetScene();
    // The template lives in the asset scene and only its copies are placed in play. It carries a
    // rig and a Customer but no finished body, so each copy has to pick its colours before its rig
    // builds the parts.
    GameObject* tpl = assets.CreateObject("ShopperTemplate");
    assets.CreateObject("Model", tpl->transform())->AddComponent<CharacterRig>();
    tpl->AddComponent<Customer>();
    Random::Seed(8);
    std::set<std::tuple<float, float, float>> shirts;
    for (int i = 0; i < 8; ++i) {
        GameObject* shopper = Instantiate(tpl);
        CharacterRig* rig = shopper->GetComponentInChildren<CharacterRig>();
        ASSERT_TRUE(rig->isComplete()) << "the body is built when the shopper wakes";
        const Color shirt = PartColour(shopper, "Torso");
        EXPECT_EQ(shirt, rig->look.shirtColor) << "built in the picked colours";
        EXPECT_EQ(PartColour(shopper, "SleeveL"), shirt) << "one shirt, one colour";
        EXPECT_EQ(PartColour(shopper, "ThighR"), rig->look.trousersColor);
        EXPECT_EQ(PartColour(shopper, "HeadMesh"), rig->look.skinColor);
        // The channels go in as a tuple because a set needs an ordering, which tuples of floats
        // provide.
        shirts.insert({shirt.r, shirt.g, shirt.b});
    }
    // Asks for only 4 different shirts among 8 shoppers, so a few repeated colours are allowed
    // while one shared colour is not.
    EXPECT_GE(shirts.size(), 4u) << "shoppers look different";
}

// Here the body already exists when the colours are picked, so changing the look alone is not
// enough: the new colours must reach the material of each part, such as both torso and belly for
// the shirt.
TEST_F(SetCustomersClothesTest, ABuiltCharacterIsRecolouredPartByPart) {
    Materials::ResetLibrary();
    GameObject* character = CharacterRig::Build(scene(), nullptr, CharacterLook{});
    CharacterRig* rig = character->GetComponent<CharacterRig>();
    const Color before = PartColour(character, "Torso");
    Random::Seed(3);
    SetCustomersClothes::ApplyRandomLook(rig);
    EXPECT_EQ(PartColour(character, "Torso"), rig->look.shirtColor);
    EXPECT_EQ(PartColour(character, "Belly"), rig->look.shirtColor);
    EXPECT_EQ(PartColour(character, "ShinL"), rig->look.trousersColor);
    EXPECT_EQ(PartColour(character, "Hair"), rig->look.hairColor);
    EXPECT_EQ(PartColour(character, "ShoeR"), rig->look.shoesColor);
    EXPECT_EQ(PartColour(character, "HandMeshR"), rig->look.skinColor);
    // Built from the same default look after the recolouring. If that had changed a shared
    // material instead of a copy, this torso would show the first character's new shirt colour.
    GameObject* other = CharacterRig::Build(scene(), nullptr, CharacterLook{});
    EXPECT_EQ(PartColour(other, "Torso"), before) << "the shared materials are untouched";
    SetCustomersClothes::ApplyRandomLook(nullptr);
}

}  // namespace
