/*
 * Builds a humanoid figure as a tree of bone objects with primitive meshes hung on them, or adopts
 * bones that already exist under the rig's object. Waking first looks the bones up by name; only
 * if one is missing does the builder run, which places new bones from the rest table and dresses
 * them from the part list coloured by the look. Both steps share the bone array and walk it in
 * bone order, relying on each parent coming before its children. Meshes go only onto bones created
 * here, so adopted bones keep their own placement and contents.
 */
#include "anim/CharacterRig.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "render/MeshShape.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

namespace {

using Shape = CharacterPartShape;

// Rest offsets from each bone's parent, in Bone order. Feet on the ground at the root;
// hips at 0.9 m, shoulders at 1.35 m, top of the head at about 1.72 m.
constexpr std::array<glm::vec3, CharacterBones::kCount> kRestPositions = {{
    {0.0f, 0.0f, 0.0f},      // Root
    {0.0f, 0.90f, 0.0f},     // Hips
    {0.0f, 0.10f, 0.0f},     // Spine
    {0.0f, 0.18f, 0.0f},     // Chest
    {0.0f, 0.20f, 0.0f},     // Neck
    {0.0f, 0.06f, 0.0f},     // Head
    {-0.10f, 0.17f, 0.0f},   // ShoulderL
    {-0.12f, 0.0f, 0.0f},    // UpperArmL
    {0.0f, -0.28f, 0.0f},    // LowerArmL
    {0.0f, -0.26f, 0.0f},    // HandL
    {0.10f, 0.17f, 0.0f},    // ShoulderR
    {0.12f, 0.0f, 0.0f},     // UpperArmR
    {0.0f, -0.28f, 0.0f},    // LowerArmR
    {0.0f, -0.26f, 0.0f},    // HandR
    {-0.11f, -0.04f, 0.0f},  // UpperLegL
    {0.0f, -0.40f, 0.0f},    // LowerLegL
    {0.0f, -0.38f, 0.0f},    // FootL
    {0.11f, -0.04f, 0.0f},   // UpperLegR
    {0.0f, -0.40f, 0.0f},    // LowerLegR
    {0.0f, -0.38f, 0.0f},    // FootR
}};

// Repeats the centre height and half the size of "HeadMesh" in Parts, so change them together.
// Hair and hat rise above this point and are not counted.
constexpr float kHeadTop = 0.14f + 0.14f;  // head sphere centre above the Head bone + radius

// Depth-first search for a descendant named `name`.
Transform* FindDescendant(Transform* t, std::string_view name) {
    // Direct children are checked before going deeper, so a near match wins over an object of the
    // same name buried under an earlier sibling.
    for (Transform* c : t->children())
        if (c->name() == name) return c;
    for (Transform* c : t->children())
        if (Transform* f = FindDescendant(c, name)) return f;
    return nullptr;
}

MeshShape ShapeOf(const CharacterPart& part) {
    MeshShapeType type = MeshShapeType::Box;
    switch (part.shape) {
        case Shape::Box: type = MeshShapeType::Box; break;
        case Shape::RoundedBox: type = MeshShapeType::RoundedBox; break;
        case Shape::Sphere: type = MeshShapeType::Sphere; break;
        case Shape::Capsule: type = MeshShapeType::Capsule; break;
        case Shape::Cylinder: type = MeshShapeType::Cylinder; break;
    }
    // The radius is copied for every shape; parts that don't give one carry 0.
    MeshShape s = MeshShape::Of(type, part.size);
    s.radius = part.radius;
    return s;
}

// One shared lit material per colour: every character wearing the same shirt colour draws
// with the same material (a renderer still copies it when game code tints one part).
std::shared_ptr<Material> MaterialFor(const Color& c) {
    // The map holds a reference to each material, so a material outlives the characters that use
    // it and is handed out again to later ones.
    static std::map<std::uint32_t, std::shared_ptr<Material>> cache;
    // Clamps, then rounds to the nearest of 256 steps: 0.5 gives 127.5 + 0.5 = 128, or 0x80.
    // Colours that round to the same four bytes share one material, which keeps the exact colour
    // of whichever came first.
    auto channel = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    std::uint32_t key = channel(c.r) << 24 | channel(c.g) << 16 | channel(c.b) << 8 | channel(c.a);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    char name[32];
    std::snprintf(name, sizeof name, "Character #%08X", static_cast<unsigned>(key));
    return cache[key] = Material::Create(name, ShaderKind::Lit, c);
}

// Small facial details need no shadow of their own.
bool CastsShadow(const CharacterPart& part) {
    // All three sides must exceed 7 cm, so one thin side is enough to drop the shadow: the hat
    // brim, 34 cm wide but 2.5 cm high, casts none, while a shoe 9 cm high does.
    return part.size.x > 0.07f && part.size.y > 0.07f && part.size.z > 0.07f;
}

}  // namespace

glm::vec3 CharacterRig::RestPosition(Bone b) {
    // Bone::Count is the "no parent" marker and has no row in the table, so it must be caught
    // before indexing.
    return b == Bone::Count ? glm::vec3(0.0f) : kRestPositions[CharacterBones::Index(b)];
}

float CharacterRig::Height() {
    float y = 0.0f;
    // Climbs from the head until Root's parent, Bone::Count, ends the loop: 0.06 + 0.20 + 0.18 +
    // 0.10 + 0.90 + 0 = 1.44, and the head top adds 0.28 to make 1.72 m.
    for (Bone b = Bone::Head; b != Bone::Count; b = CharacterBones::Parent(b)) y += RestPosition(b).y;
    return y + kHeadTop;
}

std::vector<CharacterPart> CharacterRig::Parts(const CharacterLook& look) {
    const Color dark = Color::Hex(0x2B2222);
    const Color mouth = Color::Hex(0xB5615A);
    // Sizes are full extents and centres are relative to the bone, so they depend on the rest
    // offsets. The foot bone rests at 0.90 - 0.04 - 0.40 - 0.38 = 0.08 m and the shoe reaches
    // 0.035 + 0.045 = 0.08 m below it, putting the sole on the ground. Limb capsules overrun their
    // bones to cover the joints: a thigh spans +0.03 to -0.43 on a 0.40 m bone.
    std::vector<CharacterPart> parts = {
        {"Pelvis", Bone::Hips, Shape::RoundedBox, {0.0f, -0.02f, 0.0f}, {0.36f, 0.18f, 0.24f}, {}, look.trousersColor, 0.05f},
        {"Belly", Bone::Spine, Shape::RoundedBox, {0.0f, 0.09f, 0.0f}, {0.38f, 0.20f, 0.25f}, {}, look.shirtColor, 0.05f},
        {"Torso", Bone::Chest, Shape::RoundedBox, {0.0f, 0.10f, 0.0f}, {0.44f, 0.26f, 0.27f}, {}, look.shirtColor, 0.07f},
        {"NeckMesh", Bone::Neck, Shape::Cylinder, {0.0f, 0.04f, 0.0f}, {0.11f, 0.09f, 0.11f}, {}, look.skinColor},
        {"HeadMesh", Bone::Head, Shape::Sphere, {0.0f, 0.14f, 0.0f}, {0.28f, 0.28f, 0.27f}, {}, look.skinColor},
        {"Hair", Bone::Head, Shape::Sphere, {0.0f, 0.19f, -0.02f}, {0.30f, 0.20f, 0.29f}, {}, look.hairColor},
        {"EyeL", Bone::Head, Shape::Sphere, {-0.055f, 0.15f, 0.128f}, {0.04f, 0.05f, 0.03f}, {}, dark},
        {"EyeR", Bone::Head, Shape::Sphere, {0.055f, 0.15f, 0.128f}, {0.04f, 0.05f, 0.03f}, {}, dark},
        {"Mouth", Bone::Head, Shape::Box, {0.0f, 0.085f, 0.13f}, {0.06f, 0.015f, 0.02f}, {}, mouth},
        {"SleeveL", Bone::UpperArmL, Shape::Capsule, {0.0f, -0.13f, 0.0f}, {0.12f, 0.32f, 0.12f}, {}, look.shirtColor},
        {"SleeveR", Bone::UpperArmR, Shape::Capsule, {0.0f, -0.13f, 0.0f}, {0.12f, 0.32f, 0.12f}, {}, look.shirtColor},
        {"ForearmL", Bone::LowerArmL, Shape::Capsule, {0.0f, -0.12f, 0.0f}, {0.10f, 0.28f, 0.10f}, {}, look.skinColor},
        {"ForearmR", Bone::LowerArmR, Shape::Capsule, {0.0f, -0.12f, 0.0f}, {0.10f, 0.28f, 0.10f}, {}, look.skinColor},
        {"HandMeshL", Bone::HandL, Shape::Sphere, {0.0f, -0.05f, 0.0f}, {0.10f, 0.12f, 0.10f}, {}, look.skinColor},
        {"HandMeshR", Bone::HandR, Shape::Sphere, {0.0f, -0.05f, 0.0f}, {0.10f, 0.12f, 0.10f}, {}, look.skinColor},
        {"ThighL", Bone::UpperLegL, Shape::Capsule, {0.0f, -0.20f, 0.0f}, {0.17f, 0.46f, 0.17f}, {}, look.trousersColor},
        {"ThighR", Bone::UpperLegR, Shape::Capsule, {0.0f, -0.20f, 0.0f}, {0.17f, 0.46f, 0.17f}, {}, look.trousersColor},
        {"ShinL", Bone::LowerLegL, Shape::Capsule, {0.0f, -0.18f, 0.0f}, {0.14f, 0.42f, 0.14f}, {}, look.trousersColor},
        {"ShinR", Bone::LowerLegR, Shape::Capsule, {0.0f, -0.18f, 0.0f}, {0.14f, 0.42f, 0.14f}, {}, look.trousersColor},
        {"ShoeL", Bone::FootL, Shape::RoundedBox, {0.0f, -0.035f, 0.04f}, {0.15f, 0.09f, 0.26f}, {}, look.shoesColor, 0.03f},
        {"ShoeR", Bone::FootR, Shape::RoundedBox, {0.0f, -0.035f, 0.04f}, {0.15f, 0.09f, 0.26f}, {}, look.shoesColor, 0.03f},
    };
    // The hat spans 0.24 to 0.36 above the head bone and the brim 0.2325 to 0.2575, so they
    // overlap without a gap. The brim's forward offset makes it stick out further over the face.
    if (look.hasHat) {
        parts.push_back({"Hat", Bone::Head, Shape::Cylinder, {0.0f, 0.30f, 0.0f}, {0.27f, 0.12f, 0.27f}, {}, look.hatColor});
        parts.push_back(
            {"HatBrim", Bone::Head, Shape::Cylinder, {0.0f, 0.245f, 0.04f}, {0.34f, 0.025f, 0.36f}, {}, look.hatColor});
    }
    return parts;
}

GameObject* CharacterRig::Build(Scene& scene, Transform* parent, const CharacterLook& look) {
    // One batch: the rig wakes once the whole hierarchy exists.
    scene.BeginBatch();
    GameObject* root = scene.CreateObject(std::string(CharacterBones::kRoot), parent);
    CharacterRig* r = root->AddComponent<CharacterRig>();
    // Must come before BuildMissing, which reads the colours while creating the parts.
    r->look = look;
    r->BuildMissing();
    scene.EndBatch();
    return root;
}

Transform* CharacterRig::GetBone(Bone b) const {
    // Root is the rig's own object, so it is available even before the bones are bound; other
    // bones give null until then.
    if (b == Bone::Root) return transform();
    return b == Bone::Count ? nullptr : bones_[CharacterBones::Index(b)].Get();
}

bool CharacterRig::isComplete() const {
    for (std::size_t i = 1; i < CharacterBones::kCount; ++i)
        if (!bones_[i]) return false;
    return true;
}

bool CharacterRig::BindBones() {
    bones_[0] = transform();
    for (std::size_t i = 1; i < CharacterBones::kCount; ++i) {
        Bone b = static_cast<Bone>(i);
        Transform* parentBone = bones_[CharacterBones::Index(CharacterBones::Parent(b))].Get();
        // Each bone is sought at any depth below its own parent bone, so other objects may sit in
        // between. A missing parent leaves its whole branch null: without Chest, the neck, head
        // and both arms stay unbound too.
        bones_[i] = parentBone ? FindDescendant(parentBone, CharacterBones::Name(b)) : nullptr;
    }
    return isComplete();
}

void CharacterRig::BuildMissing() {
    Scene* s = scene();
    if (!s) return;
    // Refreshes the array first, so bones already present are kept and not created twice.
    BindBones();
    std::vector<CharacterPart> parts = Parts(look);
    // Build already has a batch open when it calls this, so batches nest here and each begin needs
    // its matching end.
    s->BeginBatch();
    // Bone order lists every parent before its children.
    for (std::size_t i = 1; i < CharacterBones::kCount; ++i) {
        if (bones_[i]) continue;
        Bone b = static_cast<Bone>(i);
        Transform* parentBone = bones_[CharacterBones::Index(CharacterBones::Parent(b))].Get();
        // A parent created earlier in this loop is already in the array, so a whole missing branch
        // grows in one pass: a lost Chest brings back 11 bones, from itself to both hands.
        if (!parentBone) continue;
        GameObject* go = s->CreateObject(std::string(CharacterBones::Name(b)), parentBone);
        go->SetLayer(gameObject()->layer());
        go->transform()->SetLocalPosition(RestPosition(b));
        bones_[i] = go->transform();
        for (const CharacterPart& part : parts) {
            if (part.bone != b) continue;
            GameObject* p = s->CreateObject(part.name, go->transform());
            p->SetLayer(gameObject()->layer());
            p->transform()->SetLocalPosition(part.center);
            p->transform()->SetLocalEulerAngles(part.euler);
            auto* mr = p->AddComponent<MeshRenderer>();
            mr->SetShape(ShapeOf(part));
            mr->SetSharedMaterial(MaterialFor(part.color));
            mr->castShadows = CastsShadow(part);
            // Listeners run after the shape, material and shadow flag are set, so they can
            // override them, but before later parts and bones exist.
            onBuildPart.Invoke(*p, part);
        }
    }
    s->EndBatch();
}

void CharacterRig::Awake() {
    // A complete skeleton is left untouched, so a rig that Build has already filled gains no
    // second set of parts.
    if (!BindBones()) BuildMissing();
}

REGISTER_STRUCT(CharacterLook, [](auto& t) {
    t.Field("skinColor", &CharacterLook::skinColor);
    t.Field("shirtColor", &CharacterLook::shirtColor);
    t.Field("trousersColor", &CharacterLook::trousersColor);
    t.Field("hairColor", &CharacterLook::hairColor);
    t.Field("shoesColor", &CharacterLook::shoesColor);
    t.Field("hasHat", &CharacterLook::hasHat);
    t.Field("hatColor", &CharacterLook::hatColor);
});

// Only the look is registered as a field; the bone references are found again by name on waking.
REGISTER_COMPONENT(CharacterRig, 0, [](auto& t) { t.Field("look", &CharacterRig::look); });
