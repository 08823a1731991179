/*
 * Keeps named materials in one process-wide library, filled from a fixed colour palette the first
 * time it is needed. Callers look materials up by name and share the object they get, so a change
 * to it reaches everyone holding it. Each function goes through one accessor, so there is no setup
 * call to remember. Registered materials sit in the same map as the palette and can replace its
 * entries. A reset rebuilds the map in place, while pointers handed out earlier go on referring to
 * the old objects.
 */
#include "render/Materials.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "log/Log.h"
#include "render/RenderTextures.h"

namespace {

// One palette row. The trailing defaults let an opaque lit material be written as a name and a
// 0xRRGGBB colour alone; a row that sets alpha has to spell out its shader first, since the fields
// are filled in order.
struct Entry {
    const char* name;
    unsigned rgb;
    ShaderKind shader = ShaderKind::Lit;
    float alpha = 1.0f;
};

// A warm, soft palette: cream walls and beige floors, saturated but not harsh goods, and
// characters in a few friendly shirt colours.
const Entry kPalette[] = {
    // Building and outdoors
    {"Default", 0xDDDDDD}, {"Floor", 0xE8DCC8}, {"FloorTile", 0xD8C8AE}, {"FloorDark", 0xC4B393},
    {"Wall", 0xF3EDE2}, {"WallAccent", 0x7FB7A4}, {"WallTrim", 0x5F9C88}, {"Roof", 0xD9624B},
    {"Ground", 0x9CCB6B}, {"Grass", 0x8CC665}, {"Road", 0x5E6470}, {"RoadLine", 0xF4F1E8}, {"Sidewalk", 0xC9C4BA},
    {"Door", 0x5A9BD4}, {"Window", 0xBFE6F5, ShaderKind::TransparentLit, 0.45f}, {"Glass", 0xCFEFFA, ShaderKind::TransparentLit, 0.35f},
    {"Shelf", 0xF2F2F0}, {"ShelfWood", 0xC98F5A}, {"ShelfMetal", 0xB8BEC6}, {"Wood", 0xB9804F}, {"WoodDark", 0x7A4E2D},
    {"WoodLight", 0xD9AE7E}, {"Metal", 0xB8BEC6}, {"MetalDark", 0x6E7681}, {"Counter", 0x4F8FBF}, {"CounterTop", 0xF5F5F5},
    {"Cardboard", 0xC9A06A}, {"Tape", 0xE6C98A}, {"Fridge", 0xEAF2F5}, {"FridgeGlass", 0xBFE6F5, ShaderKind::TransparentLit, 0.3f},
    {"Lamp", 0xFFF3C4, ShaderKind::Unlit}, {"Plant", 0x5DAE55}, {"Pot", 0xC8694B}, {"Rug", 0xD76F5C},
    // Plain plastic colours
    {"Red", 0xE84A4A}, {"Orange", 0xF39A3B}, {"Yellow", 0xF6D04D}, {"Green", 0x6CC24A}, {"Blue", 0x4A90D9},
    {"Purple", 0x9B6AD6}, {"Pink", 0xF28DB2}, {"White", 0xFAFAFA}, {"Black", 0x2E2E33}, {"Grey", 0x9AA0A6},
    {"Brown", 0x8B5A3C}, {"Teal", 0x3FB8AF},
    // Goods
    {"ItemsAtlas", 0xFFFFFF}, {"AppleRed", 0xD93A3A}, {"AppleGreen", 0x8CCB3F}, {"Stem", 0x6B4423}, {"Leaf", 0x4CAF50},
    {"Banana", 0xF7D44C}, {"OrangeFruit", 0xF59A23}, {"Watermelon", 0x3F9A3A}, {"WatermelonStripe", 0x2A6B2A},
    {"WatermelonFlesh", 0xF2545B}, {"Grape", 0x7B3FA0}, {"Carrot", 0xF08A24}, {"Tomato", 0xE5452F},
    {"Lettuce", 0x8BD35B}, {"Milk", 0xF7F7F2}, {"MilkCap", 0x3D7DD8}, {"Bread", 0xD9A15B}, {"Cheese", 0xF5C542},
    {"Egg", 0xF4E7D1}, {"Fish", 0x8FB3C9}, {"Meat", 0xC8504F}, {"Juice", 0xF7A23B}, {"Soda", 0xE23B3B},
    {"WaterBottle", 0x8FD3F5, ShaderKind::TransparentLit, 0.7f}, {"Cereal", 0xE6B34A}, {"Chocolate", 0x6B3E26},
    {"Candy", 0xF06BA8}, {"Bag", 0xF3E3C3}, {"Basket", 0xE25A53},
    // Cafe
    {"Coffee", 0x6F4A33}, {"Cup", 0xFFFFFF}, {"Cake", 0xF8D7C4}, {"Cream", 0xFFF5E1}, {"CafeTable", 0xC98F5A},
    {"Chair", 0xE26D5A}, {"Tray", 0xB7C0C9}, {"Plate", 0xF7F7F7},
    // Characters
    {"Skin", 0xF1C6A1}, {"SkinTan", 0xD8A07A}, {"SkinDark", 0x9C6A48}, {"Hair", 0x4A3222}, {"HairBlond", 0xE2C16B},
    {"HairRed", 0xB5532C}, {"Shirt", 0x4A90D9}, {"ShirtRed", 0xE25A53}, {"ShirtGreen", 0x5CB85C},
    {"ShirtYellow", 0xF2C94C}, {"Pants", 0x3B4A6B}, {"Shoe", 0x2E2E33}, {"Apron", 0x2F7D5B}, {"Uniform", 0xF39A3B},
    {"Hat", 0xFAFAFA}, {"Eye", 0x222222, ShaderKind::Unlit},
    // Money, vehicles, markers
    {"Banknote", 0x6DBB5A}, {"BanknoteDark", 0x3E8E3E}, {"Coin", 0xF2C230}, {"Truck", 0xE8E8E8},
    {"TruckCab", 0xD9534F}, {"Tire", 0x2B2B2B}, {"Highlight", 0xFFE066, ShaderKind::TransparentUnlit, 0.6f},
    {"UnlockPad", 0xFFFFFF, ShaderKind::TransparentUnlit, 0.8f}, {"Arrow", 0xFFD23F, ShaderKind::Unlit},
    {"UnlitWhite", 0xFFFFFF, ShaderKind::Unlit},
    // Effects
    {"Particle", 0xFFFFFF, ShaderKind::TransparentUnlit}, {"ParticleAdditive", 0xFFFFFF, ShaderKind::Additive},
    {"BlobShadow", 0x000000, ShaderKind::TransparentUnlit, 0.35f},
    // Night: the deep-blue tint over the world, and the warm pools of lamplight drawn over it.
    {"NightTint", 0x16245C, ShaderKind::TransparentUnlit, 0.62f}, {"NightGlow", 0xFFB85C, ShaderKind::Additive, 0.5f},
    {"SpotlightMask", 0x000000, ShaderKind::SpotlightMask, 0.6f},
};

// The state behind Materials. The map owns one reference to each material, so an entry stays alive
// even when nobody draws with it.
struct Library {
    std::unordered_map<std::string, std::shared_ptr<Material>> byName;
    // Names already reported as unknown, so that a lookup repeated every frame does not flood the
    // log.
    std::set<std::string, std::less<>> warned;
    // Kept outside byName, so Has() and Names() do not report it unless someone registers a
    // material called "Missing".
    std::shared_ptr<Material> fallback;
};

std::shared_ptr<Material> FromEntry(const Entry& e) {
    auto m = Material::Create(e.name, e.shader, Color::Hex(e.rgb, e.alpha));
    // Flat unlit overlays such as shadows, glows and particles should show from either side, so
    // their back faces are kept.
    if (e.shader == ShaderKind::TransparentUnlit || e.shader == ShaderKind::Additive) m->SetDoubleSided(true);
    // These two are soft round spots: the shape comes from the blob texture, while colour and
    // alpha come from the palette row.
    if (std::string_view(e.name) == "BlobShadow" || std::string_view(e.name) == "NightGlow")
        m->SetTexture("_MainTex", RenderTextures::Blob());
    return m;
}

// Serves both first use and reset. Clearing the map drops registered extras, and clearing the
// warned names lets an unknown name be logged again. If two rows shared a name, the later one
// would win.
void Fill(Library& lib) {
    lib.byName.clear();
    lib.warned.clear();
    for (const Entry& e : kPalette) lib.byName[e.name] = FromEntry(e);
    lib.fallback = Material::Create("Missing", ShaderKind::Unlit, Color::Hex(0xFF00FF));
}

// A function-local static is built on the first call, so code running during static initialisation
// elsewhere can already ask for materials.
Library& Lib() {
    static Library lib = [] {
        Library l;
        Fill(l);
        return l;
    }();
    return lib;
}

}  // namespace

// Does not return null for an unknown name: the caller gets the shared fallback, so tinting that
// result would change it for every unknown name.
std::shared_ptr<Material> Materials::Get(const std::string& name) {
    Library& lib = Lib();
    auto it = lib.byName.find(name);
    if (it != lib.byName.end()) return it->second;
    // insert().second is true just the first time a name goes in, which gives one warning per name
    // until the library is reset.
    if (lib.warned.insert(name).second)
        Log::Warning("Unknown material \"{0}\"; drawing it magenta.", name);
    return lib.fallback;
}

bool Materials::Has(const std::string& name) { return Lib().byName.count(name) != 0; }

// A null pointer is ignored. Replacing an entry affects later lookups; holders of the previous
// material keep it.
void Materials::Register(std::shared_ptr<Material> material) {
    if (!material) return;
    // std::move is just a cast here; the pointer is emptied inside the assignment, after name()
    // has been read for the key.
    Lib().byName[material->name()] = std::move(material);
}

std::shared_ptr<Material> Materials::Register(const std::string& name, ShaderKind shader, const Color& color) {
    auto m = Material::Create(name, shader, color);
    Register(m);
    return m;
}

std::shared_ptr<Material> Materials::Fallback() { return Lib().fallback; }

// The hash map has no stable order, so the names are sorted to give callers the same list each
// time.
std::vector<std::string> Materials::Names() {
    std::vector<std::string> out;
    for (const auto& [k, v] : Lib().byName) out.push_back(k);
    std::sort(out.begin(), out.end());
    return out;
}

void Materials::ResetLibrary() { Fill(Lib()); }
