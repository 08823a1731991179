/*
 * Keeps one process-wide table of 32 layer names and turns names into indices or bit masks by
 * linear search.
 */
#include "scene/Layers.h"

#include <array>

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> n = [] {
        std::array<std::string, 32> a{};
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return n;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    const auto& n = Names();
    // Unnamed slots such as 3 are skipped, so an empty name matches no layer. With duplicate names
    // the lowest index wins.
    for (int i = 0; i < 32; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) { return layer >= 0 && layer < 32 ? Names()[layer] : std::string(); }

void Layers::Define(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) Names()[layer] = name;
}

// "Default" and "UI" sit at 0 and 5, so together they give 1 | 32 = 33.
std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t m = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        if (l >= 0) m |= 1u << l;
    }
    return m;
}
