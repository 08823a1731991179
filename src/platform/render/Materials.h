#pragma once
// The library of named shared materials that scene and prefab files refer to ("Floor",
// "Wall", "AppleRed", "ItemsAtlas", ...), made from one low-poly palette. Game code may
// register more. An unknown name logs a warning once and gives the magenta "Missing"
// material, so a typo shows on screen instead of crashing.
#include <memory>
#include <string>
#include <vector>

#include "render/Material.h"

class Materials {
public:
    static std::shared_ptr<Material> Get(const std::string& name);
    static bool Has(const std::string& name);
    // Adds a material under its name, replacing one of the same name.
    static void Register(std::shared_ptr<Material> material);
    static std::shared_ptr<Material> Register(const std::string& name, ShaderKind shader, const Color& color);
    static std::shared_ptr<Material> Fallback();
    static std::vector<std::string> Names();
    // Back to the palette alone, with fresh materials (tests).
    static void ResetLibrary();
};
