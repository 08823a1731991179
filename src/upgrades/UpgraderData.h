#pragma once
// The supermarket upgrade panel's saved record: the options of its two tabs, written as one
// compact JSON object {"managerOptions": [...], "staffOptions": [...]}.
#include <string>
#include <vector>

#include "upgrades/UpgradeOption.h"

struct UpgraderData {
    std::vector<UpgradeOption> managerOptions;
    std::vector<UpgradeOption> staffOptions;

    std::string ToJson() const;
    // Parses a saved record; false with `error` saying what is wrong (the record is then
    // left as it was). A missing list reads as empty.
    bool FromJson(const std::string& text, std::string& error);
};
