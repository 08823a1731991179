#pragma once
// The shop floor, played as a person plays it:
//   claim the level reward    the level-complete panel shows: tap its claim button
//   wake a cashier            a hired cashier is on a break: walk into its zone
//   buy a pad                 the cheapest active pad the purse covers: stand on it until it
//                             unlocks or the money runs out
//   serve a desk              shoppers queue at a desk with no hired cashier: stand in its
//                             service zone while they do (a long stint yields to other jobs
//                             for a while, and the desk's claim grows the longer it waits)
//   stock a rack              carrying goods a rack of their kind has room for: walk into the
//                             emptiest such rack's zone
//   fetch goods               a rack runs low and a storage shelf holds its kind: walk into
//                             the shelf's zone until carrying what the rack can take
//   collect money             a money pile holds money: walk onto it (more urgent when it
//                             covers what the cheapest pad still lacks)
//   pay toward a pad          nothing better to do: stand on the cheapest active pad
//   wait at a desk            nothing at all to do: stand at a desk that has no cashier
// Goods move between stacks only from the moment the carried stack comes into a stack's
// zone, so standing in a rack's or shelf's zone with nothing moving makes it step out and
// back in; the same goes for a cashier who fell asleep while the player stood beside it.
#include <vector>

#include "autoplay/AutopilotPlay.h"

class BaseUnlocker;
class Casher;
class TimeAwayReward;
class CasherBot;
class MoneyBox;
class PublicRack;
class StoreRack;

class ShopPlay : public AutopilotPlay {
public:
    enum Kind { WakeCashier, BuyPad, ServeDesk, StockRack, FetchGoods, CollectMoney, PayPad, WaitAtDesk };

    // Out of line: the referenced types are only declared here.
    ShopPlay();
    ~ShopPlay() override;

    const char* JobName(int kind) const override;
    void Survey(Scene& scene) override;
    void Observe(Autopilot& pilot, const AutopilotView& view) override;
    AutopilotTap PendingTap(const AutopilotView& view) override;
    void Propose(Autopilot& pilot, const AutopilotView& view) override;
    bool Done(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const override;
    bool Arrived(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const override;
    glm::vec3 Point(const AutopilotJob& job) const override;
    void Tend(AutopilotJob& job, Autopilot& pilot, const AutopilotView& view) override;

private:
    struct Waiting {  // a desk with shoppers and nobody serving, since when
        Ref<Casher> desk;
        double since = 0;
    };

    void ProposeCashiers(Autopilot& pilot);
    BaseUnlocker* ProposePads(Autopilot& pilot, const AutopilotView& view);
    void ProposeDesks(Autopilot& pilot, const AutopilotView& view);
    void ProposeGoods(Autopilot& pilot, const AutopilotView& view);
    void ProposePiles(Autopilot& pilot, double shortfall);
    void TendWake(AutopilotJob& job, Autopilot& pilot, const AutopilotView& view);

    ItemBatchStacker* ShelfFor(const PublicRack* rack, const Autopilot& pilot, double now) const;
    static int QueueLength(const Casher* desk);
    static bool Unserved(const Casher* desk);
    double WaitedAt(const Casher* desk, double now) const;

    std::vector<Ref<Casher>> desks_;
    Ref<TimeAwayReward> away_;
    std::vector<Ref<CasherBot>> cashiers_;
    std::vector<Ref<MoneyBox>> piles_;
    std::vector<Ref<BaseUnlocker>> pads_;
    std::vector<Ref<PublicRack>> racks_;
    std::vector<Ref<StoreRack>> shelves_;
    std::vector<Waiting> waiting_;
};
