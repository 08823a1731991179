/*
 * Keeps one upgrade row's numbers consistent between purchases, saves and loads. Rows are written
 * to JSON and parsed back with type checks that fill an error text. A parsed row is only raw data:
 * RestoreLevel then takes its level and recomputes the price on a row that still holds its
 * starting numbers, using the same rounding as a purchase. Parsing works on copies, so a failed
 * read leaves the caller's rows as they were.
 */
#include "upgrades/UpgradeOption.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "scene/Reflection.h"

REGISTER_STRUCT(UpgradeOption, [](auto& t) {
    t.Field("heading", &UpgradeOption::heading);
    t.Field("mainSprite", &UpgradeOption::mainSprite);
    t.Field("currUpVal", &UpgradeOption::currUpVal);
    t.Field("upGradeMultiplier", &UpgradeOption::upGradeMultiplier);
    t.Field("maxUpVal", &UpgradeOption::maxUpVal);
    t.Field("cashAmount", &UpgradeOption::cashAmount);
    t.Field("cashAmountUpGradeMultiplier", &UpgradeOption::cashAmountUpGradeMultiplier);
    t.Field("value", &UpgradeOption::value);
    // Registered here but not written by ToJson, so a row parsed from JSON keeps whatever effect
    // it already had.
    t.Field("effect", &UpgradeOption::effect);
});

int UpgradeOption::NextPrice(int cashAmount, float factor) {
    const float next = factor * static_cast<float>(cashAmount);
    if (std::isnan(next)) return cashAmount;
    // The int maximum becomes 2147483648 as a float, one more than an int holds, so equality must
    // be caught too: casting that value would be undefined.
    if (next >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (next <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(next);  // truncates toward zero
}

// Call this on a row at level 0: its current price and value are the starting point, so a second
// call on a raised row would compound both. Returns false when the saved row had to be corrected
// or was saved under other limits or multipliers.
bool UpgradeOption::RestoreLevel(const UpgradeOption& saved) {
    // The inner max keeps the clamp bounds in order when maxUpVal is negative.
    const int level = std::clamp(saved.currUpVal, 0, std::max(maxUpVal, 0));
    int price = cashAmount;
    // Replayed step by step because each purchase truncates: 25 at factor 1.5 goes to 37, then 55,
    // while 25 x 1.5 x 1.5 in one go would give 56.
    for (int i = 0; i < level; ++i) price = NextPrice(price, cashAmountUpGradeMultiplier);
    const float reach = value + upGradeMultiplier * static_cast<float>(level);
    // A little slack for the rounding of a total summed one purchase at a time.
    const float slack = 1e-4f * std::max({1.0f, std::fabs(value), std::fabs(reach)});
    // A negative step puts reach below value, hence min and max. With value 1, step 0.2 and level
    // 3, totals from about 1 to 1.6 are accepted.
    const float low = std::min(value, reach) - slack, high = std::max(value, reach) + slack;
    const float total = std::isfinite(saved.value) ? std::clamp(saved.value, low, high) : value;
    const bool asSaved = level == saved.currUpVal && price == saved.cashAmount && total == saved.value &&
                         maxUpVal == saved.maxUpVal && upGradeMultiplier == saved.upGradeMultiplier &&
                         cashAmountUpGradeMultiplier == saved.cashAmountUpGradeMultiplier;
    currUpVal = level;
    cashAmount = price;
    value = total;
    return asSaved;
}

nlohmann::ordered_json UpgradeOption::ToJson() const {
    nlohmann::ordered_json j;
    j["heading"] = heading;
    j["mainSprite"] = mainSprite;
    j["currUpVal"] = currUpVal;
    j["upGradeMultiplier"] = upGradeMultiplier;
    j["maxUpVal"] = maxUpVal;
    j["cashAmount"] = cashAmount;
    j["cashAmountUpGradeMultiplier"] = cashAmountUpGradeMultiplier;
    j["value"] = value;
    return j;
}

namespace {

bool ReadInt(const nlohmann::json& j, const char* key, int& out, const std::string& where, std::string& error) {
    auto it = j.find(key);
    // A missing key counts as success and leaves the field's current value.
    if (it == j.end()) return true;
    // A number written as 3.0 is refused, since the JSON library stores it as floating point.
    if (!it->is_number_integer() || it->get<long long>() < std::numeric_limits<int>::min() ||
        it->get<long long>() > std::numeric_limits<int>::max()) {
        error = where + "." + key + " is not a whole number (" + it->dump() + ")";
        return false;
    }
    out = it->get<int>();
    return true;
}

bool ReadFloat(const nlohmann::json& j, const char* key, float& out, const std::string& where, std::string& error) {
    auto it = j.find(key);
    if (it == j.end()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>())) {
        error = where + "." + key + " is not a number (" + it->dump() + ")";
        return false;
    }
    out = it->get<float>();
    return true;
}

bool ReadString(const nlohmann::json& j, const char* key, std::string& out, const std::string& where,
                std::string& error) {
    auto it = j.find(key);
    // Null is treated like a missing key here, whereas the number readers reject it.
    if (it == j.end() || it->is_null()) return true;
    if (!it->is_string()) {
        error = where + "." + key + " is not a text (" + it->dump() + ")";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

bool UpgradeOption::ReadJson(const nlohmann::json& j, const std::string& where, std::string& error) {
    if (!j.is_object()) {
        error = where + " is not an object";
        return false;
    }
    // Fields are read into a copy, so an error in a later field discards the earlier ones as well.
    UpgradeOption read = *this;
    if (!ReadString(j, "heading", read.heading, where, error) ||
        !ReadString(j, "mainSprite", read.mainSprite, where, error) ||
        !ReadInt(j, "currUpVal", read.currUpVal, where, error) ||
        !ReadFloat(j, "upGradeMultiplier", read.upGradeMultiplier, where, error) ||
        !ReadInt(j, "maxUpVal", read.maxUpVal, where, error) || !ReadInt(j, "cashAmount", read.cashAmount, where, error) ||
        !ReadFloat(j, "cashAmountUpGradeMultiplier", read.cashAmountUpGradeMultiplier, where, error) ||
        !ReadFloat(j, "value", read.value, where, error))
        return false;
    *this = read;
    return true;
}

nlohmann::ordered_json UpgradeOption::ListToJson(const std::vector<UpgradeOption>& options) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const UpgradeOption& o : options) list.push_back(o.ToJson());
    return list;
}

bool UpgradeOption::ListFromJson(const nlohmann::json& j, const std::string& where, std::vector<UpgradeOption>& out,
                                 std::string& error) {
    if (!j.is_array()) {
        error = where + " is not a list";
        return false;
    }
    // Starts from default rows, so keys missing in the JSON take the defaults, not values from
    // out.
    std::vector<UpgradeOption> read(j.size());
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!read[i].ReadJson(j[i], where + "[" + std::to_string(i) + "]", error)) return false;
    out = std::move(read);
    return true;
}
