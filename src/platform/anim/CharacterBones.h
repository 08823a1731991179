#pragma once
// The bones of a character rig: ids, names and parents.
//
//   Root > Hips > Spine > Chest > Neck > Head
//                         Chest > ShoulderL > UpperArmL > LowerArmL > HandL   (and R)
//          Hips > UpperLegL > LowerLegL > FootL                              (and R)
//
// Root stands on the ground at the character's feet; every bone's rest rotation is the
// identity, so limbs hang along -Y and a bone rotation reads in the character's own axes
// (+X right, +Y up, +Z forward). "L" bones sit on the character's left (-X).
#include <array>
#include <bitset>
#include <cstddef>
#include <string_view>

enum class Bone : int {
    Root,
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    ShoulderL,
    UpperArmL,
    LowerArmL,
    HandL,
    ShoulderR,
    UpperArmR,
    LowerArmR,
    HandR,
    UpperLegL,
    LowerLegL,
    FootL,
    UpperLegR,
    LowerLegR,
    FootR,
    Count
};

// A set of bones, e.g. the bones an animation layer may pose.
using BoneMask = std::bitset<static_cast<std::size_t>(Bone::Count)>;

struct CharacterBones {
    static constexpr std::size_t kCount = static_cast<std::size_t>(Bone::Count);

    static constexpr std::string_view kRoot = "Root";
    static constexpr std::string_view kHips = "Hips";
    static constexpr std::string_view kSpine = "Spine";
    static constexpr std::string_view kChest = "Chest";
    static constexpr std::string_view kNeck = "Neck";
    static constexpr std::string_view kHead = "Head";
    static constexpr std::string_view kShoulderL = "ShoulderL";
    static constexpr std::string_view kUpperArmL = "UpperArmL";
    static constexpr std::string_view kLowerArmL = "LowerArmL";
    static constexpr std::string_view kHandL = "HandL";
    static constexpr std::string_view kShoulderR = "ShoulderR";
    static constexpr std::string_view kUpperArmR = "UpperArmR";
    static constexpr std::string_view kLowerArmR = "LowerArmR";
    static constexpr std::string_view kHandR = "HandR";
    static constexpr std::string_view kUpperLegL = "UpperLegL";
    static constexpr std::string_view kLowerLegL = "LowerLegL";
    static constexpr std::string_view kFootL = "FootL";
    static constexpr std::string_view kUpperLegR = "UpperLegR";
    static constexpr std::string_view kLowerLegR = "LowerLegR";
    static constexpr std::string_view kFootR = "FootR";

    // Names in Bone order.
    static constexpr std::array<std::string_view, kCount> kNames = {
        kRoot,      kHips,      kSpine,     kChest,     kNeck,      kHead,      kShoulderL,
        kUpperArmL, kLowerArmL, kHandL,     kShoulderR, kUpperArmR, kLowerArmR, kHandR,
        kUpperLegL, kLowerLegL, kFootL,     kUpperLegR, kLowerLegR, kFootR};

    // Parent of each bone in Bone order; Root has none (Bone::Count).
    static constexpr std::array<Bone, kCount> kParents = {
        Bone::Count,     Bone::Root,      Bone::Hips,      Bone::Spine,     Bone::Chest,
        Bone::Neck,      Bone::Chest,     Bone::ShoulderL, Bone::UpperArmL, Bone::LowerArmL,
        Bone::Chest,     Bone::ShoulderR, Bone::UpperArmR, Bone::LowerArmR, Bone::Hips,
        Bone::UpperLegL, Bone::LowerLegL, Bone::Hips,      Bone::UpperLegR, Bone::LowerLegR};

    static constexpr std::size_t Index(Bone b) { return static_cast<std::size_t>(b); }
    static constexpr std::string_view Name(Bone b) { return kNames[Index(b)]; }
    static constexpr Bone Parent(Bone b) { return kParents[Index(b)]; }
    // Bone::Count for an unknown name.
    static constexpr Bone FromName(std::string_view name) {
        for (std::size_t i = 0; i < kCount; ++i)
            if (kNames[i] == name) return static_cast<Bone>(i);
        return Bone::Count;
    }

    // Spine, chest, neck, head, shoulders, arms and hands: what the upper-body layer poses.
    static BoneMask UpperBody() {
        BoneMask m;
        for (Bone b : {Bone::Spine, Bone::Chest, Bone::Neck, Bone::Head, Bone::ShoulderL, Bone::UpperArmL,
                       Bone::LowerArmL, Bone::HandL, Bone::ShoulderR, Bone::UpperArmR, Bone::LowerArmR,
                       Bone::HandR})
            m.set(Index(b));
        return m;
    }
    static BoneMask All() { return BoneMask().set(); }
};
