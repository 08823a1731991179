#pragma once
// A cooking machine: raw items placed in its free slots cook for the slot's cooking time and
// are replaced by the finished dish, which waits in the slot until taken out. Beside it stand
// a self-refilling raw stock and a dish counter.
//
// Until the first chef is hired the player works the machine: standing still in its zone,
// the player hands in raw items of the machine's kind from the carried stack (giving run)
// and takes finished dishes into it (taking run), one item every itemAraiveTime seconds.
// Once any chef is hired the machine ignores the player; chefs use the same operations.
//
// The machine is bought on an unlock pad (OnUnlock, called from scene data), which puts its
// dish on the cafe menu, and remembers it. Slots are not saved: raw items, cooking progress
// and dishes are lost on restart. Night does not affect the machine.
#include <vector>

#include <glm/glm.hpp>

#include "cafe/PlacementData.h"
#include "items/ItemType.h"
#include "items/ItemsData.h"
#include "items/RegisterPos.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"

class CafeManager;
class Collider;
class ItemAutoRefillStacker;
class ItemBatchHandler;
class Items;
class SaveDataComponent;
class StoreRack;
class Transform;

class CafeCookingMachine : public Component {
public:
    // ---- saved ----
    bool bIsUnlocked = false;

    // ---- editor-set ----
    ItemType itemType = ItemType::None;    // the raw kind it takes
    ItemDetails itemDetails;               // the dish it makes
    float itemAraiveTime = 0.5f;           // pause after each item the player hands in or takes out
    glm::vec3 afterCookedScale{1.0f};      // local scale of each finished dish
    Ref<StoreRack> itemReciverStacker;     // the dish counter
    Ref<ItemAutoRefillStacker> itemGiverStacker;  // the raw stock
    std::vector<PlacementData> placementDatas;    // the cooking slots, in a fixed order
    RegisterPos registerPos;               // where a chef stands; reserves the machine for one chef

    // ---- run time ----
    RoutineHandle givingRoutine;
    RoutineHandle takingRoutine;
    bool isItemHandlerInTrigger = false;   // the player is being served by this machine

    // Opens the machine and puts its dish on the menu. Bound to the machine's unlock pad.
    void OnUnlock();
    bool CanReceive() const;  // some slot is free
    bool CanGive() const;     // some slot is cooked
    PlacementData* GetAvliableCookingSlot();  // first free slot, or null
    PlacementData* GetAvliableCookedItem();   // first cooked slot, or null
    // The completion action of a slot's timer: the raw item becomes the dish.
    void Cooking(PlacementData& slot);

    void SaveData();
    void LoadData();

    CafeCookingMachine();
    ~CafeCookingMachine() override;

    void Start() override;
    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void OnDisable() override;

    // The player's two runs (also usable by tests); each needs the carried stack it serves.
    Routine GivingRoutine(Ref<ItemBatchHandler> handler);
    Routine TakingRoutine(Ref<ItemBatchHandler> handler);

private:
    // Starts the player's runs on `handler` (the body's carried stack).
    void ServePlayer(ItemBatchHandler* handler);
    static CafeManager* Manager();
    // Chefs are hired: the player no longer works the machine.
    static bool ChefsRunIt();
    // The player's stay ends: both runs stop (an item in mid-hop lands first).
    void StopServingPlayer();
    // Index of a slot in placementDatas, so routines refer to slots by position.
    int IndexOf(const PlacementData* slot) const;

    Ref<SaveDataComponent> saveDataComponent_;
    bool givingHop_ = false;  // the giving run is hopping an item into a slot
    bool takingHop_ = false;  // the taking run is hopping a dish into the stack
};
