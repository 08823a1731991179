/*
 * Dresses shoppers by two independent routes. SetClothes and SetFbx work on the pieces and meshes
 * listed in the struct, switching objects on and off and passing meshes to ApplyRandomColors.
 * ApplyRandomLook works on a CharacterRig, drawing a look from fixed palettes and painting it onto
 * the parts that ColourOf knows by name. Both routes colour a renderer by giving it its own copy
 * of its material, since changing the shared one would recolour every other renderer using it.
 */
#include "shoppers/SetCustomersClothes.h"

#include <memory>
#include <array>
#include <string>
#include <string_view>

#include "anim/CharacterLook.h"
#include "anim/CharacterRig.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "scene/Reflection.h"
#include "util/Random.h"

void SetCustomersClothes::SetClothes() {
    for (ClothesGroup& group : clothesObjects) {
        if (group.objs.empty()) continue;
        for (auto& piece : group.objs)
            if (piece) piece->SetActive(false);
        // The pick is used directly as an index, so Range must leave out its upper bound. With
        // three pieces it is 0, 1 or 2; if that entry is empty, the group shows nothing.
        const int pick = Random::Range(0, static_cast<int>(group.objs.size()));
        if (GameObject* piece = group.objs[static_cast<std::size_t>(pick)].Get()) piece->SetActive(true);
    }
    for (auto& mesh : npcMeshes)
        if (mesh) ApplyRandomColors(mesh.Get());
}

void SetCustomersClothes::SetFbx() {
    if (npcMeshes.empty()) return;
    for (auto& mesh : npcMeshes)
        if (mesh) mesh->gameObject()->SetActive(false);
    const int pick = Random::Range(0, static_cast<int>(npcMeshes.size()));
    if (MeshRenderer* mesh = npcMeshes[static_cast<std::size_t>(pick)].Get()) {
        mesh->gameObject()->SetActive(true);
        ApplyRandomColors(mesh);
    }
}

void SetCustomersClothes::ApplyRandomColors(MeshRenderer* skinnedRenderer) {
    if (!skinnedRenderer) return;
    std::shared_ptr<Material> shared = skinnedRenderer->sharedMaterial();
    if (!shared) return;
    const std::string& n = shared->name();
    // Materials with these names stay shared and unpainted. The match is case-sensitive and finds
    // the word anywhere in the name.
    if (n.find("Atlas") != std::string::npos || n.find("Eyeball") != std::string::npos) return;
    std::shared_ptr<Material> copy = shared->Instantiate();
    const float r = Random::Range(kMinChannel, kMaxChannel);
    const float g = Random::Range(kMinChannel, kMaxChannel);
    const float b = Random::Range(kMinChannel, kMaxChannel);
    copy->SetColor(Color(r, g, b, 1.0f));
    skinnedRenderer->SetSharedMaterial(copy);
}

namespace {

// Pleasant palettes for each part of a shopper.
constexpr std::array<unsigned, 6> kSkins = {0xF2C29B, 0xE0AC83, 0xC68A5E, 0x9C6B46, 0x7A4E31, 0xF7D7BF};
constexpr std::array<unsigned, 12> kShirts = {0xE85D5D, 0x4A90D9, 0x6DBB5A, 0xF3B33B, 0x9B6BD6, 0x3BBFB5,
                                               0xF07FB0, 0xFFFFFF, 0x2F3C4F, 0xF0893B, 0xA4D65E, 0x5E7CE2};
constexpr std::array<unsigned, 7> kTrousers = {0x3B4A5C, 0x2E4A7A, 0x4F5A2E, 0xB89E72, 0x2B2B2B, 0x6B6B6B, 0x7A3B3B};
constexpr std::array<unsigned, 7> kHair = {0x2B1D14, 0x5B3A29, 0x8A5A35, 0xD9B36C, 0xB5562E, 0x9A9A9A, 0x1A1A1A};
constexpr std::array<unsigned, 5> kShoes = {0x2E2A28, 0xF2F2F2, 0x7A4A2A, 0xC94A4A, 0x3A5AA0};
constexpr std::array<unsigned, 6> kHats = {0xE85D5D, 0x4A90D9, 0xF3B33B, 0x2F3C4F, 0xFFFFFF, 0x6DBB5A};
constexpr float kHatChance = 0.3f;

// N comes from the palette itself, so the index range follows its size: twelve shirts give indexes
// 0 to 11.
template <std::size_t N>
Color Pick(const std::array<unsigned, N>& palette) {
    return Color::Hex(palette[static_cast<std::size_t>(Random::Range(0, static_cast<int>(N)))]);
}

// Which colour of a look each body part of a built character wears.
const Color* ColourOf(std::string_view part, const CharacterLook& look) {
    // Names are compared whole, so they must equal the object names of the rig's parts exactly.
    // The returned pointer leads into `look` and is valid only as long as that look lives.
    static constexpr std::string_view kShirtParts[] = {"Belly", "Torso", "SleeveL", "SleeveR"};
    static constexpr std::string_view kTrouserParts[] = {"Pelvis", "ThighL", "ThighR", "ShinL", "ShinR"};
    static constexpr std::string_view kSkinParts[] = {"NeckMesh", "HeadMesh", "ForearmL", "ForearmR", "HandMeshL",
                                                      "HandMeshR"};
    for (auto n : kShirtParts)
        if (part == n) return &look.shirtColor;
    for (auto n : kTrouserParts)
        if (part == n) return &look.trousersColor;
    for (auto n : kSkinParts)
        if (part == n) return &look.skinColor;
    if (part == "Hair") return &look.hairColor;
    if (part == "ShoeL" || part == "ShoeR") return &look.shoesColor;
    if (part == "Hat" || part == "HatBrim") return &look.hatColor;
    return nullptr;
}

}  // namespace

CharacterLook SetCustomersClothes::RandomLook(const CharacterLook& base) {
    // Copying the base first keeps whatever fields are not drawn below.
    CharacterLook look = base;
    look.skinColor = Pick(kSkins);
    look.shirtColor = Pick(kShirts);
    look.trousersColor = Pick(kTrousers);
    look.hairColor = Pick(kHair);
    look.shoesColor = Pick(kShoes);
    // A draw of 0.25 gives a hat, a draw of 0.3 or more gives none.
    look.hasHat = Random::Range(0.0f, 1.0f) < kHatChance;
    look.hatColor = Pick(kHats);
    return look;
}

void SetCustomersClothes::ApplyRandomLook(CharacterRig* rig) {
    if (!rig) return;
    const bool built = rig->isComplete();
    // The look is stored even when the body is not built yet, because the later build takes its
    // colours from it; the repainting below is only for parts that already exist.
    rig->look = RandomLook(rig->look);
    if (!built) return;
    for (MeshRenderer* r : rig->gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
        const Color* c = ColourOf(r->gameObject()->name(), rig->look);
        // Parts that have no colour in the look keep their present material.
        if (!c) continue;
        std::shared_ptr<Material> m = r->sharedMaterial();
        if (!m) continue;
        std::shared_ptr<Material> copy = m->Instantiate();
        copy->SetColor(*c);
        r->SetSharedMaterial(copy);
    }
}

REGISTER_STRUCT(ClothesGroup, [](auto& t) { t.Field("objs", &ClothesGroup::objs); });
REGISTER_STRUCT(SetCustomersClothes, [](auto& t) {
    t.Field("clothesObjects", &SetCustomersClothes::clothesObjects);
    t.Field("npcMeshes", &SetCustomersClothes::npcMeshes);
});
