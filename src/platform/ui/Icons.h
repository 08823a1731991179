#pragma once
// Icon sprites from the Font Awesome 4.7 icon font, by code point or by name. Icons are
// rendered once into a shared atlas, white with alpha, in cells one em high whose width is
// the glyph's advance, so icons keep their proportions and line up when drawn the same height.
//
// Names (aliases in brackets): money, star, star-o, star-half, cog [gear, settings],
// shopping-cart [cart], cart-plus, shopping-bag, shopping-basket, lock, unlock, arrow-up,
// arrow-down, arrow-left, arrow-right [arrow], arrow-circle-up, chevron-up, chevron-down,
// chevron-left, chevron-right, user, users, coffee, cutlery, database, trash, trash-o, moon [moon-o],
// sun [sun-o], check, check-circle, times [close], times-circle, hand-pointer [hand],
// hand-up, volume-up, volume-down, volume-off, mobile [vibrate, phone], info, info-circle,
// question-circle, file-text, file-text-o, plus, minus, play, pause, home, truck, clock,
// bolt, gift, heart, trophy, level-up, refresh, usd [dollar], circle, thumbs-up, bell, fire,
// bars [menu].
//
// If the icon font is missing an error is logged once and every icon is an outlined box.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/Sprite.h"

class Icons {
public:
    static constexpr const char* kFontPath = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";
    static constexpr int kCellPixels = 96;  // em height of a baked icon

    // Icon by name; nullptr (and a warning, once per name) for an unknown name.
    static std::shared_ptr<Sprite> Get(std::string_view name);
    // Icon by code point (0xF000..0xF2FF); the box sprite for a code point the font lacks.
    static std::shared_ptr<Sprite> Get(char32_t codepoint);
    // Code point of a name, 0 if unknown.
    static char32_t Codepoint(std::string_view name);
    // The icon as UTF-8 text, for labels that mix icons and words ("" for unknown names).
    static std::string Utf8(std::string_view name);
    // Whether a code point belongs to the icon font's range.
    static bool IsIconCodepoint(char32_t cp) { return cp >= 0xF000 && cp <= 0xF2FF; }
    // Fraction of a cell below the baseline, to sit icons on a line of text.
    static float DescentFraction();
    // Whether the icon font loaded.
    static bool Available();
    static const std::vector<std::pair<std::string, char32_t>>& Table();
};
