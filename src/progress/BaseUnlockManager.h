#pragma once
// Holds the unlock sequence: main rows that become active one after the other, each with a
// chain of sub-rows that starts when the main row is unlocked. Reached through the hub.
//
// On its first frame it loads currentUnlockLevel (clamped to the table), binds every main
// row's pad to its row (the pads bind their sub-rows and load their own records), then makes
// the current main row's pad active. It runs after the level manager's first frame, so pads
// with a level lock see the saved level from the start.
#include <vector>

#include "progress/BaseUnlocker.h"
#include "progress/BaseUnlockerEntry.h"
#include "scene/Component.h"

class BaseUnlockManager : public Component {
public:
    int currentUnlockLevel = 0;               // saved: index of the active main row
    std::vector<BaseUnlockerEntry> entries;   // editor-set: main rows in unlock order

    // Binds every main row's pad to its row.
    void UpdateData();
    // Activates the pad of the current main row (if any is left) and saves the manager.
    void SetBaseVisuls();

    void SaveGame();
    void LoadGame();

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    bool loaded_ = false;
};
