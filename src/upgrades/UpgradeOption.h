#pragma once
// One row of an upgrade panel: its title and picture, its level (purchases made) and the
// level at which it is complete, its price and the factor the price grows by with every
// purchase, the effect step a purchase adds and, for staff rows, the running effect total.
// Initial values come from the scene; levels and prices are saved by the panel.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct UpgradeOption {
    static constexpr bool kReflectedStruct = true;

    std::string heading;
    std::string mainSprite;  // sprite name (see Sprites::ByName)
    int currUpVal = 0;
    float upGradeMultiplier = 0;
    int maxUpVal = 0;
    int cashAmount = 0;
    float cashAmountUpGradeMultiplier = 1;
    float value = 0;
    // What one purchase does, as the row shows it under its title ("+0.5 walk speed").
    // Editor text only: it is not part of the saved record.
    std::string effect;

    bool IsMaxed() const { return currUpVal >= maxUpVal; }
    // The price after a purchase: the factor times the price in single precision, truncated
    // toward zero (100 at 1.5 gives 150, 225, 337). Kept within the integer range.
    static int NextPrice(int cashAmount, float factor);

    // Takes the level of a saved copy of this row onto this row, which holds the scene's
    // values: the maximum, the effect step and the price factor stay the scene's, the level
    // is kept within 0..maximum, the price is the scene's price raised once per level, and
    // the running effect total stays within what the levels can have added. Returns false
    // when the saved row held anything else (the caller warns).
    bool RestoreLevel(const UpgradeOption& saved);

    // The option as a JSON object with its eight saved fields by name, in field order.
    nlohmann::ordered_json ToJson() const;
    // Reads an option written by ToJson. Fields missing from `j` keep their values; a field of
    // the wrong kind, or anything that is not an object, fails with `error` naming it.
    bool ReadJson(const nlohmann::json& j, const std::string& where, std::string& error);

    static nlohmann::ordered_json ListToJson(const std::vector<UpgradeOption>& options);
    // Reads a JSON array of options; false with `error` naming the bad entry.
    static bool ListFromJson(const nlohmann::json& j, const std::string& where, std::vector<UpgradeOption>& out,
                             std::string& error);
};
