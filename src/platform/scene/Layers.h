#pragma once
// Named layers (0..31) shared by physics masks and camera culling masks.
#include <cstdint>
#include <string>
#include <string_view>

namespace Layers {
// Index of a layer name, or -1. Built-in names: "Default" 0, "TransparentFX" 1,
// "Ignore Raycast" 2, "Water" 4, "UI" 5; others are added by Define.
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
void Define(int layer, const std::string& name);
// Mask with the bits of the named layers; unknown names are ignored.
std::uint32_t GetMask(std::initializer_list<std::string_view> names);
constexpr std::uint32_t kAll = 0xFFFFFFFFu;
}  // namespace Layers
