/*
 * Brings a storage shelf to life when its shop rack calls, either with its saved goods or with a
 * full display.
 */
#include "items/StoreRack.h"

#include "core/SaveDataComponent.h"
#include "scene/Reflection.h"

// Must run before LoadData, since both entry points load through this component.
void StoreRack::FetchSaveData() { saveDataComponent = GetComponent<SaveDataComponent>(); }

void StoreRack::OnRestart() {
    FetchSaveData();
    LoadData();
    SetGrider();
    LoadObjects();
}

void StoreRack::OnUnlock() {
    FetchSaveData();
    LoadData();
    SetGrider();
    ShowDisplayObjects();
}

REGISTER_COMPONENT(StoreRack, 0, [](auto& t) {
    t.template Base<ItemBatchStacker>();
    t.Field("ItemFillerPos", &StoreRack::ItemFillerPos);
    t.Operation("OnRestart", &StoreRack::OnRestart);
    t.Operation("OnUnlock", &StoreRack::OnUnlock);
});
