#pragma once
// The cafe, played as a person plays it (guests check in at the reception like shoppers at
// a desk, and table piles are collected like any pile, both by the shop floor's play):
//   serve an order     carrying what a seated guest ordered: walk through the table's zone
//                      (a table serves only a player on the move)
//   take dishes out    a machine has cooked dishes and the stack has room: stand at it
//   cook               carrying a machine's raw ingredient and it has a free slot: stand at it
//   fetch ingredients  an unlocked machine has a free slot: walk into its raw stock
//                      (machine jobs stop once a chef is hired: the machines are the chefs')
//   fetch an order     a guest ordered something a cafe shelf holds ready (a drink), or a
//                      dish waiting on a machine's counter while no waiter is hired
//   clear plates       a table has dirty plates and the stack has room: walk through it
//   wash plates        carrying plates: stand at the dish washer
// Once the chef lesson has hired the first chef and the money beyond the next pad pays for
// it, it hires a waiter on the cafe's upgrade board (open it, the Waiter tab, hire, close),
// as a person does once carrying every dish becomes the chore.
#include <vector>

#include "autoplay/AutopilotPlay.h"

class BaseUnlocker;
class CafeCookingMachine;
class CafeTable;
class ItemAutoRefillStacker;
class ItemDustbinHandler;

class CafePlay : public AutopilotPlay {
public:
    enum Kind { Serve, TakeDishes, Cook, FetchRaw, FetchOrder, ClearPlates, WashPlates };

    CafePlay();
    ~CafePlay() override;

    const char* JobName(int kind) const override;
    void Survey(Scene& scene) override;
    void Propose(Autopilot& pilot, const AutopilotView& view) override;
    bool Done(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const override;
    bool Arrived(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const override;
    glm::vec3 Point(const AutopilotJob& job) const override;
    void Tend(AutopilotJob& job, Autopilot& pilot, const AutopilotView& view) override;
    AutopilotTap PendingTap(const AutopilotView& view) override;

private:
    bool Ordered(const CafeTable* table, const ItemBatchHandler* stack) const;
    static bool HasPlates(const CafeTable* table);
    // Seated guests still waiting for a dish of that kind.
    int OrdersFor(ItemType type) const;
    static int Room(const ItemBatchHandler* stack);

    std::vector<Ref<CafeCookingMachine>> machines_;
    std::vector<Ref<CafeTable>> tables_;
    std::vector<Ref<ItemAutoRefillStacker>> stocks_;
    Ref<ItemDustbinHandler> washer_;
    std::vector<Ref<BaseUnlocker>> pads_;
    double panelOpenedAt_ = -1;
    double reopenAfter_ = 0;
    bool open_ = false;
    bool chefsCook_ = false;  // a chef is hired: the machines are the chefs'
    bool waitersServe_ = false;  // a waiter is hired: dishes on the counters are the waiters'
    float side_ = 1.0f;  // which end of a table's zone it heads for, walking through
};
