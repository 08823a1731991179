#pragma once
// A trolley bay: trolleys parked in a row of slots laid out by a grid builder among the
// area's children. Shoppers take the front trolley (index 0) through the hub; the player
// returns gathered trolleys into the area's trigger volume (tagged "TrollyArea"), and for each
// one a fresh trolley is parked at the front while the others move one slot back.
//
// The area is bought on an unlock pad (OnUnlock). Once unlocked it fills with maxCapacity
// fresh trolleys at every start; only bIsUnlocked is saved, through the SaveDataComponent on
// the area's object. A locked area hides its object on its first frame.
#include <vector>

#include "core/SaveDataComponent.h"
#include "items/ItemGridBuilder.h"
#include "items/TrollyController.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "scene/Transform.h"

class TrollyArea : public Component {
public:
    bool bIsUnlocked = false;  // saved
    Ref<GameObject> trollyPrefab;
    int maxCapacity = 10;
    std::vector<Ref<Transform>> trollySlots;           // the built parking slots, in slot order
    std::vector<Ref<TrollyController>> currentTrollys;  // parked; index 0 is the front
    Ref<ItemGridBuilder> gridBuilder;
    Ref<SaveDataComponent> saveDataComponent;

    // Out of line: the trolley's type is only declared here.
    TrollyArea();
    ~TrollyArea() override;

    bool CanReceive() const;  // fewer parked than maxCapacity
    bool CanGive() const;     // at least one parked
    // Takes the front trolley out of the area, unparented where it stood; null when empty.
    virtual TrollyController* GiveTrolly();
    // Parks a trolley in the first empty slot; nothing happens when the area is full, the
    // trolley is missing or no slot is free.
    virtual void ReceiveTrolly(TrollyController* newTrolly);
    // A trolley returned by the player: a fresh clone is parked at the front, the others
    // move one slot back (one with no slot behind it is destroyed).
    void AddTrolly();
    Transform* GetFirstEmptySlot() const;
    Transform* GetLastEmptySlot() const;
    bool IsSlotOccupied(Transform* slot) const;
    void PositionTrolly(GameObject* trollyObject, Transform* slot);
    // Fills the area with maxCapacity fresh trolleys.
    void ShowDisplayObjects();
    // Builds the parking slots (once per run) and fills them.
    void InitializeTrollyGrid();
    // Bound to the area's unlock pad.
    void OnUnlock();
    void SaveData();
    void LoadData();

    int parkedCount() const { return static_cast<int>(currentTrollys.size()); }
    bool isGridBuilt() const { return gridBuilt_; }
    // Active and its Start (which parks the row of a bought bay) has not run yet: shoppers
    // asking now would find the bay empty.
    bool isParkingPending() const { return isActiveAndEnabled() && !started_; }

    void Awake() override;
    void Start() override;

private:
    TrollyController* Clone();
    void Seat(TrollyController* trolly, Transform* slot);
    void ForgetDestroyed();

    bool gridBuilt_ = false;
    bool started_ = false;
};
