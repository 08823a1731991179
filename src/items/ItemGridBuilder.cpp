/*
 * Turns a text pattern into slot transforms that other code can park things on.
 * BuildSelectedPattern drives the work: it refills the pattern library, looks up the selected
 * entry by name, empties the parent and creates one object per star, listing the results in
 * gridData.transforms. parentTransform has to be set before that call, while blockPrefab is
 * optional. The registrations at the end expose the settings and the build and destroy operations
 * by name.
 */
#include "items/ItemGridBuilder.h"

#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"

// The enum's integer value indexes the table, so the names must stay in enumerator order and the
// bound of 13 must grow with them. A value outside the table gives an empty string, never a null
// pointer.
const char* GridPatternTypeName(GridPatternType t) {
    static const char* names[] = {"Cube",          "Pyramid3D",      "VerticalSingleLine", "Cross",         "Wedge",
                                  "Cube_2",        "Doubleline",     "HorizontalSingleLine", "Single",      "FiveSingleLine",
                                  "SixSingleLine", "Square",         "MoneyBoxPair"};
    int i = static_cast<int>(t);
    return i >= 0 && i < 13 ? names[i] : "";
}

// Only the name is kept from the type, which is why GetPattern matches on strings.
LayeredPattern::LayeredPattern(GridPatternType type, std::vector<std::vector<std::string>> l)
    : name(GridPatternTypeName(type)), layers(std::move(l)) {}

// Clearing first makes repeated calls give the same list without duplicates, but it also
// invalidates pointers obtained earlier from GetPattern.
void ItemGridBuilder::LoadPatterns() {
    using T = GridPatternType;
    using Layer = std::vector<std::string>;
    auto repeat = [](int n, const Layer& layer) { return std::vector<Layer>(static_cast<std::size_t>(n), layer); };
    patterns.clear();
    // Three layers of 3 by 3 make 27 slots.
    patterns.emplace_back(T::Cube, repeat(3, {"***", "***", "***"}));
    patterns.emplace_back(T::Cube_2, repeat(3, {"**", "**"}));
    // Layers of one row each, with 4, 2 and 1 stars, so 7 slots. The blanks count as columns and
    // set where the upper slots sit.
    patterns.emplace_back(T::Pyramid3D, std::vector<Layer>{{"****"}, {" ** "}, {"  * "}});
    patterns.emplace_back(T::Doubleline, repeat(3, {"*", "*"}));
    patterns.emplace_back(T::VerticalSingleLine, repeat(4, {"*"}));
    patterns.emplace_back(T::Square, repeat(2, {"*", "*"}));
    // One layer of four rows, so the line runs along z; VerticalSingleLine has four layers of one
    // row and runs along y instead.
    patterns.emplace_back(T::HorizontalSingleLine, std::vector<Layer>{{"*", "*", "*", "*"}});
    patterns.emplace_back(T::SixSingleLine, std::vector<Layer>{{"*", "*", "*", "*", "*", "*"}});
    patterns.emplace_back(T::FiveSingleLine, std::vector<Layer>{{"*", "*", "*", "*", "*"}});
    patterns.emplace_back(T::Single, std::vector<Layer>{{"*"}});
    patterns.emplace_back(T::Cross, std::vector<Layer>{{"*     "}, {" *    "}, {"  *   "}});
    // The layers hold 1, 3, 5, 7 and 9 stars, 25 slots in all, with the single star in the bottom
    // layer at column 4.
    patterns.emplace_back(T::Wedge,
                          std::vector<Layer>{{"    *    "}, {"   ***   "}, {"  *****  "}, {" ******* "}, {"*********"}});
    patterns.emplace_back(T::MoneyBoxPair, repeat(3, {"*****", "*****", "*****", "*****", "*****"}));
}

// The result points into the patterns vector and lasts until the next LoadPatterns. Before the
// first load, or for a value without a name, it is nullptr.
const LayeredPattern* ItemGridBuilder::GetPattern(GridPatternType type) const {
    const std::string name = GridPatternTypeName(type);
    for (const auto& p : patterns)
        if (p.name == name && !name.empty()) return &p;
    return nullptr;
}

glm::vec3 ItemGridBuilder::GetDirectionOffset(LayeringDirection dir) const {
    Transform* p = parentTransform.Get();
    switch (dir) {
        case LayeringDirection::Forward: return p ? p->forward() : glm::vec3(0, 0, 1);
        case LayeringDirection::Right: return p ? p->right() : glm::vec3(1, 0, 0);
        case LayeringDirection::Up: return p ? p->up() : glm::vec3(0, 1, 0);
    }
    // Reached only by a value outside the three enumerators.
    return {0, 0, 1};
}

// The parent and the pattern are checked before anything is destroyed, so a failed build leaves
// the previous slots and their list as they were.
void ItemGridBuilder::BuildSelectedPattern() {
    LoadPatterns();
    Transform* parent = parentTransform.Get();
    if (!parent) {
        Log::Error("Parent transform not assigned.");
        return;
    }
    const LayeredPattern* pattern = GetPattern(gridData.selectedPatternType);
    if (!pattern) {
        // A value outside the name table has an empty name, so its number is logged instead.
        const char* n = GridPatternTypeName(gridData.selectedPatternType);
        Log::Error("Pattern not found: {0}",
                   *n ? std::string(n) : std::to_string(static_cast<int>(gridData.selectedPatternType)));
        return;
    }
    // This also empties gridData.transforms, so the new slots are numbered from 0 again.
    DestroyGeneratedBlocks();
    const glm::vec3 d = GetDirectionOffset(gridData.layeringDirection);
    const float F = gridData.forwardLayerSpacing;
    Scene* scene = parent->scene();
    // A count of zero or less creates nothing, yet the old slots are already gone by now.
    for (int a = 0; a < gridData.forwardLayerCount; ++a) {
        for (std::size_t h = 0; h < pattern->layers.size(); ++h) {
            const auto& rows = pattern->layers[h];
            for (std::size_t r = 0; r < rows.size(); ++r) {
                for (std::size_t c = 0; c < rows[r].size(); ++c) {
                    // Any other character leaves a gap but still uses up its column.
                    if (rows[r][c] != '*') continue;
                    // With the default spacings, layer 2, row 1, column 2 of copy 0 lands at (3,
                    // 4, 1.5). For copy 1 and a direction of (0, 0, 1), the forward spacing of 3
                    // moves it to z 4.5.
                    glm::vec3 p(d.x * static_cast<float>(a) * F + gridData.colSpacing * static_cast<float>(c),
                                d.y * static_cast<float>(a) * F + gridData.layerSpacing * static_cast<float>(h),
                                d.z * static_cast<float>(a) * F + gridData.rowSpacing * static_cast<float>(r));
                    // Laid out in the parent's own space: a stack that grows in from a zero
                    // scale as its pad unlocks builds its slots at that moment, and a
                    // detour through world space would have no way back. The slot faces
                    // the world's axes turned by the offset, as the goods expect.
                    GameObject* slot = blockPrefab ? Instantiate(blockPrefab.Get(), parent)
                                                   : scene->CreateObject("EmptyBlock", parent);
                    // A slot that could not be created gets no entry, so later slots take lower
                    // indices.
                    if (!slot) continue;
                    Transform* t = slot->transform();
                    t->SetLocalPosition(p);
                    // Undoing the parent's rotation first cancels it: under a parent turned 90
                    // degrees about y, a zero offset gives a local turn of -90 degrees.
                    t->SetLocalRotation(glm::inverse(parent->rotation()) * Math::Euler(gridData.blockRotationOffset));
                    t->SetLocalScale(gridData.scale);
                    gridData.transforms.emplace_back(t);
                }
            }
        }
    }
}

// Removes every child of the parent, not just those built here, so nothing that must survive a
// rebuild may be kept under it.
void ItemGridBuilder::DestroyGeneratedBlocks() {
    Transform* parent = parentTransform.Get();
    if (!parent) return;
    // Counting down keeps the remaining indices valid while children disappear. The removal is
    // immediate so that the old slots are gone before new ones are created.
    for (std::size_t i = parent->childCount(); i-- > 0;) parent->scene()->DestroyImmediate(parent->GetChild(i)->gameObject());
    gridData.transforms.clear();
}

// The names repeat the table in GridPatternTypeName, in the same order; change both together.
REGISTER_ENUM(GridPatternType, {"Cube", "Pyramid3D", "VerticalSingleLine", "Cross", "Wedge", "Cube_2", "Doubleline",
                                "HorizontalSingleLine", "Single", "FiveSingleLine", "SixSingleLine", "Square",
                                "MoneyBoxPair"});
REGISTER_ENUM(LayeringDirection, {"Forward", "Right", "Up"});
REGISTER_STRUCT(GridData, [](auto& t) {
    t.Field("startPointOffset", &GridData::startPointOffset);
    t.Field("selectedPatternType", &GridData::selectedPatternType);
    t.Field("forwardLayerCount", &GridData::forwardLayerCount);
    t.Field("forwardLayerSpacing", &GridData::forwardLayerSpacing);
    t.Field("layeringDirection", &GridData::layeringDirection);
    t.Field("rowSpacing", &GridData::rowSpacing);
    t.Field("colSpacing", &GridData::colSpacing);
    t.Field("layerSpacing", &GridData::layerSpacing);
    t.Field("blockRotationOffset", &GridData::blockRotationOffset);
    t.Field("scale", &GridData::scale);
    // A result rather than a setting: building fills it and destroying empties it.
    t.Field("transforms", &GridData::transforms, kRuntime);
});
REGISTER_COMPONENT(ItemGridBuilder, 0, [](auto& t) {
    t.Field("parentTransform", &ItemGridBuilder::parentTransform);
    t.Field("blockPrefab", &ItemGridBuilder::blockPrefab);
    t.Field("gridData", &ItemGridBuilder::gridData);
    t.Operation("BuildSelectedPattern", &ItemGridBuilder::BuildSelectedPattern);
    t.Operation("DestroyGeneratedBlocks", &ItemGridBuilder::DestroyGeneratedBlocks);
});
