/*
 * Converts the supermarket panel's two option lists to one JSON text and back, while UpgradeOption
 * handles the rows themselves.
 */
#include "upgrades/UpgraderData.h"

#include "core/SavedRecord.h"

std::string UpgraderData::ToJson() const {
    nlohmann::ordered_json j;
    j["managerOptions"] = UpgradeOption::ListToJson(managerOptions);
    j["staffOptions"] = UpgradeOption::ListToJson(staffOptions);
    return j.dump();
}

bool UpgraderData::FromJson(const std::string& text, std::string& error) {
    nlohmann::json j;
    if (!SavedRecord::ParseObject(text, j, error)) return false;
    // Both lists go into a fresh record first, so a bad staff row cannot leave new manager rows
    // beside old staff ones.
    UpgraderData read;
    if (auto it = j.find("managerOptions"); it != j.end())
        if (!UpgradeOption::ListFromJson(*it, "managerOptions", read.managerOptions, error)) return false;
    if (auto it = j.find("staffOptions"); it != j.end())
        if (!UpgradeOption::ListFromJson(*it, "staffOptions", read.staffOptions, error)) return false;
    *this = std::move(read);
    return true;
}
