#pragma once
// The cafe's central component. It holds whether the cafe is open, its reception, cooking
// machines, tables, menu, open orders and the waiting places shared by chefs and waiters; it
// seats guests, decides their orders and matches waiters to orders.
//
// Seats are reserved in the same call that finds them free (CafeChair.isTaken), and a waiter
// job reserves both the dish counter's and the chair's standing place (RegisterPos), so two
// guests never get one chair and two waiters never serve one counter or chair at once.
//
// The cafe is bought on an unlock pad (Unlocked, called from scene data) and remembers it.
// The menu, the open orders and the staff lists are rebuilt at every start.
#include <optional>
#include <vector>

#include "items/ItemType.h"
#include "items/ItemsData.h"
#include "items/RegisterPos.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"

class CafeChair;
class CafeCookingMachine;
class CafeReception;
class CafeTable;
class ItemBatchStacker;
class ItemDustbinHandler;
class SaveDataComponent;

class CafeManager : public Component {
public:
    // ---- saved ----
    bool bIsUnlocked = false;

    // ---- editor-set ----
    Ref<CafeReception> cafeReception;
    Ref<GameObject> servedPlate;             // the dirty plate cloned at a chair after a meal
    std::vector<ItemDetails> cafeRawItems;   // raw ingredients: kind and template
    std::vector<Ref<CafeCookingMachine>> CafeCookingMachines;  // locked or not
    std::vector<Ref<CafeTable>> cafeTables;  // locked or not
    Ref<ItemDustbinHandler> dishWasher;      // takes the dirty plates
    std::vector<RegisterPos> wattingListPositions;  // chefs' and waiters' waiting places

    // ---- run time ----
    std::vector<ItemDetails> cafeItems;      // the menu, in unlock order, no duplicates
    std::vector<Ref<CafeChair>> ordersChairs;  // chairs waiting for a waiter, no duplicates
    // Hired chefs and waiters. The cafe only asks whether any chef is hired and which one
    // came first, so the lists hold them as plain components.
    std::vector<Ref<Component>> cafeChefs;
    std::vector<Ref<Component>> cafeWaiters;
    int guestsSent = 0;  // guests the spawner sent to the reception (a run figure, not saved)

    // Opens the cafe: the reception starts taking guests. Bound to the cafe's unlock pad.
    void Unlocked();

    // Whether some unlocked table offers a free, clean, unreserved chair.
    bool CheckChairAviable() const;
    // The first such chair, in table order then chair order, now reserved; null when none.
    CafeChair* GetUnQupyedChair();

    // A dish drawn uniformly from the menu; none while the menu is empty.
    std::optional<ItemDetails> DecideOrder() const;
    // Adds a dish to the menu unless a dish of that kind is on it.
    void AddItemDetails(const ItemDetails& itemDetails);
    // The template of the first raw-ingredient row of that kind; null when none.
    GameObject* GetItemPrefab(ItemType itemType) const;

    void AddOrderChair(CafeChair* chair);
    void RemoveOrderChair(CafeChair* chair);
    bool CheckIsAnyOrderAvilable() const;

    // The waiter job matcher: a dish counter holding dishes and a chair waiting for that dish,
    // both with free standing places, drawn uniformly from every such pair. Reserves both
    // places and takes the chair off the open orders. False (both outputs cleared) when none.
    bool FindWorkByReceiverNeeds(ItemBatchStacker*& giver, CafeChair*& receiver);
    bool TryGetWork(ItemBatchStacker*& giver, CafeChair*& receiver);
    // A chair that still waits for a dish of that kind (see the matcher); not reserved here.
    CafeChair* GetItemTakerPublicRack(ItemType itemType) const;
    // The first free waiting place in array order (not reserved here); null when none.
    RegisterPos* GetRandomWattingListPos();
    // The waiting place at `index`, or null for an index outside the list.
    RegisterPos* WattingPos(int index);

    // Whether any chef is hired: the player then no longer works the cooking machines.
    bool IsAnyChefHired() const;

    void SaveData();
    void LoadData();

    CafeManager();
    ~CafeManager() override;

    void Start() override;

private:
    Ref<SaveDataComponent> saveDataComponent_;
};
