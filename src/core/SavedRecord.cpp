/*
 * Checks the shape of stored JSON before its members are used, reporting failures through `error`
 * instead of exceptions.
 */
#include "core/SavedRecord.h"

bool SavedRecord::ParseObject(const std::string& text, nlohmann::json& out, std::string& error) {
    out = nlohmann::json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!out.is_object()) {
        error = "not a JSON object";
        return false;
    }
    return true;
}

bool SavedRecord::ReadFlags(const nlohmann::json& j, std::initializer_list<std::pair<const char*, bool*>> flags,
                            std::string& error) {
    for (const auto& [name, flag] : flags)
        if (j.contains(name) && !j[name].is_boolean()) {
            error = std::string("\"") + name + "\" is not true or false";
            return false;
        }
    // Starts only after the first loop has passed every member. The contains test must stay, since
    // operator[] on a const object requires the key to exist.
    for (const auto& [name, flag] : flags)
        if (j.contains(name)) *flag = j[name].get<bool>();
    return true;
}
