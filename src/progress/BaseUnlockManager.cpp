/*
 * Drives the main unlock rows: it restores how far the player got, hands each main row to its pad
 * and opens the pad whose turn it is. Start fixes the order, because the level must be loaded
 * before a pad can be chosen, and pads must be bound before one is shown. A main-row pad that
 * unlocks raises currentUnlockLevel and calls SetBaseVisuls again, which opens the next row and
 * saves.
 */
#include "progress/BaseUnlockManager.h"

#include <algorithm>

#include "core/SaveDataComponent.h"
#include "log/Log.h"
#include "progress/BaseUnlocker.h"
#include "scene/Reflection.h"

// After the level manager (50), so the saved level is known when the pads first refresh.
REGISTER_COMPONENT(BaseUnlockManager, 60, [](auto& t) {
    t.Field("currentUnlockLevel", &BaseUnlockManager::currentUnlockLevel, kEditor | kSaveable | kNonNegative);
    t.Field("entries", &BaseUnlockManager::entries);
    t.Operation("SetBaseVisuls", &BaseUnlockManager::SetBaseVisuls);
});

void BaseUnlockManager::Start() {
    LoadGame();
    UpdateData();
    SetBaseVisuls();
}

namespace {

// Walks the rows depth first, so nested sub-rows are collected too; empty references are left out.
void CollectPads(const std::vector<BaseUnlockerEntry>& rows, std::vector<BaseUnlocker*>& out) {
    for (const BaseUnlockerEntry& row : rows) {
        if (BaseUnlocker* pad = row.baseUnlocker.Get()) out.push_back(pad);
        CollectPads(row.subRows, out);
    }
}

}  // namespace

void BaseUnlockManager::UpdateData() {
    for (const BaseUnlockerEntry& entry : entries) {
        if (BaseUnlocker* pad = entry.baseUnlocker.Get())
            pad->UpdateBaseEntry(entry);
        else
            Log::Error("No baseUnlock found" + entry.baseName);
    }
    // A pad waiting for required pads was first refreshed before the pads it waits for had
    // read their saved state; with every pad loaded, those waits are decided again.
    std::vector<BaseUnlocker*> pads;
    CollectPads(entries, pads);
    for (BaseUnlocker* pad : pads)
        if (pad->bIsUnLockerActive && !pad->bIsUnlock && pad->bIsAcceptRuleOfUnlock && !pad->requiredUnlockers.empty())
            pad->UpdateVisual();
}

void BaseUnlockManager::SetBaseVisuls() {
    // After the last row is unlocked the level equals the number of rows, so no pad is opened and
    // just the save runs.
    if (currentUnlockLevel >= 0 && currentUnlockLevel < static_cast<int>(entries.size())) {
        const BaseUnlockerEntry& entry = entries[static_cast<std::size_t>(currentUnlockLevel)];
        if (BaseUnlocker* pad = entry.baseUnlocker.Get()) {
            pad->bIsUnLockerActive = true;
            pad->UpdateVisual();
        } else {
            Log::Error("No baseUnlock found" + entry.baseName);
        }
    }
    SaveGame();
}

void BaseUnlockManager::SaveGame() {
    // Before LoadGame has run, a pause or quit must not write scene defaults over the saved level.
    if (!loaded_) return;
    if (auto* s = GetComponent<SaveDataComponent>()) s->Save();
}

void BaseUnlockManager::LoadGame() {
    loaded_ = true;
    if (auto* s = GetComponent<SaveDataComponent>()) s->Load();
    currentUnlockLevel = std::clamp(currentUnlockLevel, 0, static_cast<int>(entries.size()));
}

void BaseUnlockManager::OnApplicationPause(bool paused) {
    if (paused) SaveGame();
}

void BaseUnlockManager::OnApplicationQuit() { SaveGame(); }
