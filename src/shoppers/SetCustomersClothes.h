#pragma once
// A shopper's outfit, so that no two shoppers look alike: a random palette for the body
// (skin, shirt, trousers, hair, shoes and sometimes a hat), one piece shown from each
// clothing group, and random colours on the listed body meshes. Picked once per shopper;
// a pooled shopper keeps its outfit on reuse.
#include <vector>

#include "render/MeshRenderer.h"
#include "scene/Color.h"
#include "scene/GameObject.h"
#include "scene/Object.h"

// One slot of the outfit (hats, hair, bags, ...): exactly one of its pieces is worn.
struct ClothesGroup {
    static constexpr bool kReflectedStruct = true;
    std::vector<Ref<GameObject>> objs;
};

class CharacterRig;
struct CharacterLook;

struct SetCustomersClothes {
    static constexpr bool kReflectedStruct = true;
    // Channels of a random colour are drawn from this range.
    static constexpr float kMinChannel = 0.1f;
    static constexpr float kMaxChannel = 0.9f;

    std::vector<ClothesGroup> clothesObjects;  // one piece per group is shown
    std::vector<Ref<MeshRenderer>> npcMeshes;  // body meshes: coloured, or one picked by SetFbx

    // Shows one random piece of every group, then gives every body mesh random colours.
    void SetClothes();
    // Hides every body mesh, shows one drawn at random and gives it random colours.
    void SetFbx();
    // Replaces each material (except shared "Atlas" and "Eyeball" ones) by its own copy with
    // a random opaque colour.
    static void ApplyRandomColors(MeshRenderer* skinnedRenderer);
    // Gives the character a random body palette. A rig that has not built its body yet
    // builds it in these colours (with a hat now and then); a built one is recoloured.
    static void ApplyRandomLook(CharacterRig* rig);
    static CharacterLook RandomLook(const CharacterLook& base);
};
