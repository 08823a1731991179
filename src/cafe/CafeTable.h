#pragma once
// A cafe table with its chairs, its own money pile and its own unlocked state. While the
// player moves through the table's zone, dishes hop from the carried stack to the chairs
// that ordered them (dish run) and dirty plates hop into the carried stack (plate run).
// Only one player visit is served at a time; leaving the zone ends both runs at their next
// check (after a chair or a pause), so a hop under way always lands.
//
// The table is bought on an unlock pad (OnUnlock, called from scene data) and remembers it.
// Chairs, guests, orders and plates are not saved.
#include <vector>

#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"

class CafeChair;
class Collider;
class ItemBatchHandler;
class MoneyBox;
class SaveDataComponent;

class CafeTable : public Component {
public:
    static constexpr float kDishPassPause = 1.0f;
    static constexpr float kPlatePassPause = 0.5f;

    // ---- saved ----
    bool isUnlocked = false;

    // ---- editor-set ----
    std::vector<Ref<CafeChair>> chairs;
    Ref<MoneyBox> moneyBox;  // meals are paid in here

    // ---- run time ----
    Ref<Collider> _collider;  // the table's zone, on the same object; on once unlocked
    RoutineHandle dishRoutine;
    RoutineHandle plateRoutine;
    bool isItemHandlerInTrigger = false;  // the player is being served by this table

    // Opens the table. Bound to the table's unlock pad.
    void OnUnlock();
    // The first chair with no guest, clean and not reserved; null when none (or locked).
    CafeChair* CheckChairAveilabe() const;
    // The same chair, now reserved for a guest.
    CafeChair* GetUnQupyedChair();

    void SaveData();
    void LoadData();

    CafeTable();
    ~CafeTable() override;

    void OnEnable() override;
    void Start() override;
    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    Routine DishRoutine(Ref<ItemBatchHandler> handler);
    Routine PlateRoutine(Ref<ItemBatchHandler> handler);

private:
    Ref<SaveDataComponent> saveDataComponent_;
    bool loaded_ = false;
};
