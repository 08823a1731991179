#pragma once
// Sprites drawn in code at start-up (no image files ship with the game): white (plain
// rectangles), circle, ring, rounded panel (9-sliced), arrow (pointing up), soft glow and an
// outlined box. Each is made once, anti-aliased, white with alpha so images tint it.
#include <memory>
#include <string_view>

#include "ui/Sprite.h"

class Sprites {
public:
    static std::shared_ptr<Sprite> White();
    static std::shared_ptr<Sprite> Circle();
    static std::shared_ptr<Sprite> Ring();
    static std::shared_ptr<Sprite> RoundedPanel();
    static std::shared_ptr<Sprite> Arrow();
    static std::shared_ptr<Sprite> Glow();
    static std::shared_ptr<Sprite> Box();
    // A shaded coin seen face on (rim, face, inner ring, a shine), in greys so a tint turns
    // it gold or silver.
    static std::shared_ptr<Sprite> Coin();

    // By name, as scene files give it: "white", "circle", "ring", "panel", "arrow", "glow",
    // "box", "icon:<name>" for an icon (see Icons), or any name the game registered with
    // ModelIcons (the goods use "item:<kind>"). Unknown names log a warning once and give
    // nullptr.
    static std::shared_ptr<Sprite> ByName(std::string_view name);

    // Builds a sprite from RGBA pixels (rows from the top) into a new texture.
    static std::shared_ptr<Sprite> FromPixels(int width, int height, const unsigned char* rgba,
                                              glm::vec4 border, std::string name);
};
