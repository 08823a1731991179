// Text on the pads, price tags and stock counters in the world is read at a glance from a
// moving camera: every label stands out from what is behind it by a contrast ratio of at
// least 4.5 : 1 (the usual rule for small text), read from the templates themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "scene/SceneLoader.h"

namespace {

struct Rgb {
    double r, g, b, a;
};

Rgb ParseHex(std::string s) {
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    auto byte = [&](std::size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0; };
    return {byte(0), byte(2), byte(4), s.size() >= 8 ? byte(6) : 1.0};
}

// `top` laid over `under` by its alpha.
Rgb Over(const Rgb& top, const Rgb& under) {
    const double a = top.a;
    return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1.0};
}

double Luminance(const Rgb& c) {
    auto lin = [](double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double Contrast(const Rgb& a, const Rgb& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

nlohmann::json Prefab(const std::string& name) {
    std::ifstream in(SceneLoader::AssetRoot() / "prefabs" / (name + ".json"));
    EXPECT_TRUE(in) << name;
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
}

// The object at a slash-separated path of child names under `root`.
const nlohmann::json* Find(const nlohmann::json& root, const std::string& path) {
    const nlohmann::json* at = &root;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/')) {
        const nlohmann::json* next = nullptr;
        if (!at->is_object() || !at->contains("children")) return nullptr;
        for (const auto& c : (*at)["children"])
            if (c.is_object() && c.value("name", "") == part) next = &c;
        if (!next) return nullptr;
        at = next;
    }
    return at;
}

// The colour of a component of `type` on an object (white, opaque, when not set).
Rgb ColourOf(const nlohmann::json* object, const std::string& type) {
    if (object)
        for (const auto& c : object->value("components", nlohmann::json::array()))
            if (c.is_object() && c.value("type", "") == type)
                return ParseHex(c.value("color", std::string("#FFFFFF")));
    ADD_FAILURE() << "no " << type;
    return {1, 1, 1, 1};
}

TEST(BillboardContrastTest, WorldLabelsStandOutFromTheirBackground) {
    const Rgb floor = ParseHex("#E8DCC8");          // the shop floor under a pad
    const Rgb pad = Over(ParseHex("#FFFFFFCC"), floor);  // the pad's white, 0.8 opaque
    struct Case {
        const char* prefab;
        const char* text;        // object with the Text
        const char* background;  // object with the Image behind it; empty: the pad
    };
    const Case cases[] = {
        {"UnlockPad", "Base/Plane/Face/Name", ""},
        {"UnlockPad", "Base/Plane/Face/Cost", ""},
        {"UnlockPad", "Base/Plane/Face/Icon", ""},
        {"ShopRack", "Info/Bill/Tag/Price", "Info/Bill/Tag"},
        {"ShopRack", "Info/Bill/Tag/Icon", "Info/Bill/Tag"},
        {"ShopRack", "Info/Bill/Count/Label", "Info/Bill/Count/Plate"},
        {"ShopRack", "Info/Bill/Count/Label", "Info/Bill/Count/Full"},
        {"StorageShelf", "Info/Count/Label", "Info/Count/Plate"},
        {"StorageShelf", "Info/Count/Label", "Info/Count/Full"},
    };
    for (const Case& c : cases) {
        const nlohmann::json root = Prefab(c.prefab);
        const nlohmann::json* label = Find(root, c.text);
        if (!label) {
            ADD_FAILURE() << c.prefab << ": no " << c.text;
            continue;
        }
        const bool isText = [&] {
            for (const auto& comp : label->value("components", nlohmann::json::array()))
                if (comp.is_object() && comp.value("type", "") == "Text") return true;
            return false;
        }();
        const Rgb fg = ColourOf(label, isText ? "Text" : "Image");
        const Rgb bg = *c.background ? Over(ColourOf(Find(root, c.background), "Image"), floor) : pad;
        EXPECT_GE(Contrast(Over(fg, bg), bg), 4.5) << c.prefab << " " << c.text;
    }
}

}  // namespace
