#include "autoplay/ShopPlay.h"

#include <algorithm>

#include "autoplay/Autopilot.h"
#include "cafe/CafeReception.h"
#include "core/GameManager.h"
#include "core/TimeAwayReward.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemBatchStacker.h"
#include "items/PublicRack.h"
#include "items/StorageHandler.h"
#include "items/StoreRack.h"
#include "night/NightManager.h"
#include "physics/Collider.h"
#include "player/OnTrigger.h"
#include "player/PlayerController.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "scene/Engine.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "shoppers/Casher.h"
#include "shoppers/CasherBot.h"
#include "shoppers/Customer.h"
#include "shoppers/MoneyBox.h"
#include "shoppers/WaitingQueue.h"
#include "ui/Button.h"

using namespace autoplay;

namespace {
// Scores of the jobs (see the header for the order they give).
constexpr float kWakeScore = 95.0f;
constexpr float kFreePadScore = 85.0f;
constexpr float kBuyPadScore = 80.0f;
constexpr float kServeBase = 50.0f;
constexpr float kServePerShopper = 8.0f;
constexpr float kServeWaitCap = 25.0f;
constexpr float kServeHold = 20.0f;     // bonus of the desk in hand during a stint
constexpr float kServeTired = -10.0f;   // and after it
constexpr float kStockBase = 60.0f;
constexpr float kFetchBase = 30.0f;
constexpr float kFetchLowFill = 0.8f;   // racks fuller than this are left alone
constexpr float kCollectBase = 30.0f;
constexpr float kPartialPadScore = 15.0f;
constexpr float kWaitDeskScore = 10.0f;
constexpr float kWakeIdle = 1.0f;       // seconds beside a sleeping cashier who does not wake
constexpr float kBodyClearance = 0.6f;  // the player's body is out of a zone this far past it
}  // namespace

ShopPlay::ShopPlay() = default;
ShopPlay::~ShopPlay() = default;

const char* ShopPlay::JobName(int kind) const {
    switch (kind) {
        case WakeCashier: return "wake cashier";
        case BuyPad: return "buy pad";
        case ServeDesk: return "serve desk";
        case StockRack: return "stock rack";
        case FetchGoods: return "fetch goods";
        case CollectMoney: return "collect money";
        case PayPad: return "pay toward pad";
        case WaitAtDesk: return "wait at desk";
    }
    return "?";
}

// ---- looking at the scene -----------------------------------------------------------------

void ShopPlay::Survey(Scene& s) {
    Keep(desks_, s.FindAll<Casher>());
    away_.Reset(FindFirstActive<TimeAwayReward>());  // the HUD lives in the persistent scene
    Keep(cashiers_, s.FindAll<CasherBot>());
    Keep(piles_, s.FindAll<MoneyBox>());
    Keep(pads_, s.FindAll<BaseUnlocker>());
    // Racks in the hub's fixed order; shelves from the storage area, then any others.
    racks_.clear();
    shelves_.clear();
    if (GameManager* hub = GameManager::Instance.Get()) {
        for (const auto& r : hub->publicRacks)
            if (r) racks_.push_back(r);
        if (StorageHandler* storage = hub->storageHandler.Get())
            for (const auto& sh : storage->rackers)
                if (sh) shelves_.push_back(sh);
    }
    for (const auto& r : racks_)
        if (StoreRack* own = r->storageRack.Get())
            if (std::none_of(shelves_.begin(), shelves_.end(), [own](const Ref<StoreRack>& x) { return x.Get() == own; }))
                shelves_.emplace_back(own);
}

// Keeps one entry per desk whose shoppers are waiting, stamped with the time the wait was first
// seen. The entry goes as soon as the queue empties, a cashier is hired or the player steps up, so
// the next wait starts again from zero.
void ShopPlay::Observe(Autopilot&, const AutopilotView& view) {
    std::erase_if(waiting_, [](const Waiting& w) { return !w.desk; });
    for (const auto& ref : desks_) {
        Casher* desk = ref.Get();
        if (!desk) continue;
        const bool waits = desk->isUnlocked && Unserved(desk) && QueueLength(desk) > 0 && !desk->isPlayerAtDesk;
        auto it = std::find_if(waiting_.begin(), waiting_.end(), [desk](const Waiting& w) { return w.desk.Get() == desk; });
        // The push can invalidate the iterator, so the erase on the next line must stay limited to
        // desks that do not wait.
        if (waits && it == waiting_.end()) waiting_.push_back({Ref<Casher>(desk), view.now});
        if (!waits && it != waiting_.end()) waiting_.erase(it);
    }
}

AutopilotTap ShopPlay::PendingTap(const AutopilotView&) {
    if (TimeAwayReward* away = away_.Get(); away && away->isShowing()) return {away->collectBtn.Get(), "collect time away"};
    GameManager* hub = GameManager::Instance.Get();
    LevelManager* levels = hub ? hub->levelManager() : nullptr;
    GameObject* panel = levels ? levels->levelCompletePanel.Get() : nullptr;
    if (!panel || !panel->activeInHierarchy()) return {};
    return {levels->climBtn.Get(), "claim reward"};
}

// Counts only customers that exist and are active in the scene; a desk without a queue has 0.
// Observe, ProposeDesks and Done all use this count and so agree on when a desk is empty.
int ShopPlay::QueueLength(const Casher* desk) {
    const WaitingQueue* q = desk->waitingQueue.Get();
    if (!q) return 0;
    int n = 0;
    for (const auto& c : q->customersInQueue)
        if (c && c->gameObject()->activeInHierarchy()) ++n;
    return n;
}

// A hired cashier counts as serving even while asleep. Such a desk is handled by the wake job, not
// by the player taking over the billing.
bool ShopPlay::Unserved(const Casher* desk) {
    const CasherBot* bot = desk->casherBot.Get();
    return !(bot && bot->IsUnlocked);
}

// A desk without an entry has waited 0 seconds, and that includes the desk the player is standing
// at.
double ShopPlay::WaitedAt(const Casher* desk, double now) const {
    for (const Waiting& w : waiting_)
        if (w.desk.Get() == desk) return now - w.since;
    return 0.0;
}

ItemBatchStacker* ShopPlay::ShelfFor(const PublicRack* rack, const Autopilot& pilot, double now) const {
    // Its own shelf first, then the storage shelf of its kind holding the most goods. Only
    // goods of the shelf's own kind count: the carried stack takes nothing else from it.
    if (StoreRack* own = rack->storageRack.Get())
        if (Live(own) && own->itemType == rack->itemType && own->CanGiveOfType(rack->itemType) &&
            !pilot.IsShunned(own, now))
            return own;
    ItemBatchStacker* best = nullptr;
    for (const auto& sh : shelves_) {
        StoreRack* s = sh.Get();
        if (!Live(s) || s->itemType != rack->itemType || !s->CanGiveOfType(rack->itemType) || pilot.IsShunned(s, now))
            continue;
        // The strict comparison keeps the earlier shelf on a tie: with 12, 20 and 20 goods the
        // second one is chosen.
        if (!best || s->currentItems.size() > best->currentItems.size()) best = s;
    }
    return best;
}

// ---- proposing jobs -----------------------------------------------------------------------

void ShopPlay::Propose(Autopilot& pilot, const AutopilotView& view) {
    ProposeCashiers(pilot);
    BaseUnlocker* cheapest = ProposePads(pilot, view);
    ProposeDesks(pilot, view);
    ProposeGoods(pilot, view);
    // What the purse lacks for the cheapest pad: owing 300 with 120 in hand gives 180. It is 0
    // when the purse covers the pad or no pad can be paid.
    const double shortfall = cheapest ? std::max(0.0, static_cast<double>(cheapest->OwedMoney()) - view.money) : 0.0;
    ProposePiles(pilot, shortfall);
}

void ShopPlay::ProposeCashiers(Autopilot& pilot) {
    for (const auto& ref : cashiers_) {
        CasherBot* bot = ref.Get();
        // Once the waking has begun no new job is needed; one already under way ends in Done when
        // bIsOnBrack clears.
        if (!Live(bot) || !bot->IsUnlocked || !bot->bIsOnBrack || bot->isWaking()) continue;
        AutopilotJob j;
        j.play = this;
        j.kind = WakeCashier;
        j.target = bot;
        j.score = kWakeScore;
        pilot.Consider(j);
    }
}

// Offers at most one pad job, and returns the cheapest pad even when it offers none, since Propose
// needs it for the shortfall. Pads of equal price keep the order of the survey.
BaseUnlocker* ShopPlay::ProposePads(Autopilot& pilot, const AutopilotView& view) {
    // The cheapest active pad: bought when the purse covers it, paid toward when idle.
    BaseUnlocker* cheapest = nullptr;
    for (const auto& ref : pads_) {
        BaseUnlocker* pad = ref.Get();
        if (!Live(pad) || !pad->CanTakeMoney() || pilot.IsShunned(pad, view.now)) continue;
        // A pad whose trigger is switched off is passed over, while a pad with no trigger at all
        // is still considered.
        if (Collider* c = TriggerOf(pad); c && !c->enabled()) continue;
        if (!cheapest || pad->OwedMoney() < cheapest->OwedMoney()) cheapest = pad;
    }
    if (!cheapest) return nullptr;
    AutopilotJob j;
    j.play = this;
    j.target = cheapest;
    const auto owed = static_cast<double>(cheapest->OwedMoney());
    // A pad that owes nothing needs only a visit, so it is taken whatever the purse holds.
    if (owed <= 0) {
        j.kind = BuyPad;
        j.score = kFreePadScore;
    } else if (view.money >= owed) {
        j.kind = BuyPad;
        j.score = kBuyPadScore;
    } else if (view.money >= 1.0) {
        // Paying in part needs at least 1.0 in the purse, the same limit below which Done gives up
        // on a pad that still owes money.
        j.kind = PayPad;
        j.score = kPartialPadScore;
    } else {
        return cheapest;
    }
    pilot.Consider(j);
    return cheapest;
}

void ShopPlay::ProposeDesks(Autopilot& pilot, const AutopilotView& view) {
    // Desks with shoppers and nobody to bill them; with nothing at all to do, wait at one.
    Casher* idleDesk = nullptr;
    const AutopilotJob& current = pilot.job();
    for (const auto& ref : desks_) {
        Casher* desk = ref.Get();
        if (!Live(desk) || !desk->isUnlocked || !Unserved(desk) || !desk->onTrigger) continue;
        if (!Live(desk->onTrigger.Get())) continue;
        // The cafe's reception checks a guest in only while a seat is free: with every seat
        // taken or dirty, standing there helps nobody (serving and clearing the tables does).
        if (const auto* reception = dynamic_cast<const CafeReception*>(desk); reception && !reception->CanSeatNext())
            continue;
        if (!idleDesk) idleDesk = desk;
        const int queue = QueueLength(desk);
        const bool serving = current.Is(this, ServeDesk) && current.target.Get() == desk;
        if (queue == 0 && !(serving && desk->bIsprocessStarted)) continue;
        AutopilotJob j;
        j.play = this;
        j.kind = ServeDesk;
        j.target = desk;
        j.zone = TriggerOf(desk->onTrigger.Get());
        j.holdBonus = false;  // the stint decides instead
        j.score = kServeBase + kServePerShopper * static_cast<float>(std::min(queue, 5)) +
                  static_cast<float>(std::min<double>(kServeWaitCap, WaitedAt(desk, view.now)));
        if (serving) j.score += view.now - current.startedAt < pilot.serveStint ? kServeHold : kServeTired;
        pilot.Consider(j);
    }
    if (idleDesk) {
        AutopilotJob j;
        j.play = this;
        j.kind = WaitAtDesk;
        j.target = idleDesk;
        j.zone = TriggerOf(idleDesk->onTrigger.Get());
        j.score = kWaitDeskScore;
        pilot.Consider(j);
    }
}

void ShopPlay::ProposeGoods(Autopilot& pilot, const AutopilotView& view) {
    ItemBatchHandler* stack = view.stack;
    // Pushing trolleys the carried stack takes and gives nothing; at night shelves and racks
    // deal in nothing but stinking goods.
    if (!stack || PlayerController::bIsCarryingTrolly || NightManager::isNightActive) return;
    // Goods in hand that a rack of their kind can take: the emptiest such rack.
    for (const auto& ref : racks_) {
        PublicRack* rack = ref.Get();
        if (!Live(rack) || !rack->bIsUnlocked || !rack->CanReceive()) continue;
        if (Carried(stack, rack->itemType) == 0) continue;
        AutopilotJob j;
        j.play = this;
        j.kind = StockRack;
        j.target = rack;
        j.item = rack->itemType;
        // Ranges from 60 for a full rack to 80 for an empty one; a Fill of 0.25 gives 75.
        j.score = kStockBase + 20.0f * (1.0f - Fill(rack));
        pilot.Consider(j);
    }
    // Racks running low whose kind a shelf holds.
    const int room = stack->itemStackerSetting.maxCapacity - stack->itemCount();
    // Only fetching needs room in the stack; the stocking jobs above have already been offered.
    if (room <= 0) return;
    for (const auto& ref : racks_) {
        PublicRack* rack = ref.Get();
        if (!Live(rack) || !rack->bIsUnlocked || rack->maxCapacity <= 0) continue;
        const float fill = Fill(rack);
        if (fill >= kFetchLowFill) continue;
        const int carried = Carried(stack, rack->itemType);
        // Goods in hand count as if already on the rack, so a trip does not bring more than fits.
        // With capacity 12, 4 on the rack and 3 carried, 5 are needed.
        const int need = rack->maxCapacity - static_cast<int>(rack->currentItems.size()) - carried;
        if (need <= 0) continue;
        ItemBatchStacker* shelf = ShelfFor(rack, pilot, view.now);
        if (!shelf) continue;
        AutopilotJob j;
        j.play = this;
        j.kind = FetchGoods;
        j.target = shelf;
        j.item = rack->itemType;
        // A total to be carried, not an amount to pick up, because Done compares it with all goods
        // of the kind in the stack. With 3 carried, 5 needed and room for 2, it is 5.
        j.wantCarried = carried + std::min(room, need);
        // A Fill of 0.25 gives 30 + 30 = 60. An empty rack gives 30 + 40 + 10 = 80, the extra 10
        // setting it apart from one that still has something to sell.
        j.score = kFetchBase + 40.0f * (1.0f - fill) + (rack->currentItems.empty() ? 10.0f : 0.0f);
        pilot.Consider(j);
    }
}

// With a shortfall of 200, a pile of 100 scores 30 + 5 + 17.5 = 52.5, and one that covers it all
// scores 70. Without a shortfall the same 100 scores 45 + 5 = 50, rising to 80 at 700.
void ShopPlay::ProposePiles(Autopilot& pilot, double shortfall) {
    for (const auto& ref : piles_) {
        MoneyBox* pile = ref.Get();
        if (!Live(pile) || pile->totalMoney <= 0) continue;
        AutopilotJob j;
        j.play = this;
        j.kind = CollectMoney;
        j.target = pile;
        const double total = pile->totalMoney;
        // More urgent when it covers what the next pad lacks, and the bigger it grows.
        j.score = shortfall > 0 ? kCollectBase + 5.0f + 35.0f * static_cast<float>(std::min(1.0, total / shortfall))
                                : kCollectBase + 15.0f + static_cast<float>(std::min(35.0, total / 20.0));
        pilot.Consider(j);
    }
}

// ---- doing them ---------------------------------------------------------------------------

bool ShopPlay::Done(const AutopilotJob& job, const Autopilot&, const AutopilotView& view) const {
    Component* target = job.target.Get();
    ItemBatchHandler* stack = view.stack;
    switch (job.kind) {
        case WakeCashier: return !static_cast<CasherBot*>(target)->bIsOnBrack;
        case BuyPad:
        case PayPad: {
            auto* pad = static_cast<BaseUnlocker*>(target);
            if (pad->bIsUnlock || !pad->CanTakeMoney()) return true;
            return pad->OwedMoney() > 0 && view.money < 1.0;
        }
        case ServeDesk: {
            auto* desk = static_cast<Casher*>(target);
            if (const auto* reception = dynamic_cast<const CafeReception*>(desk);
                reception && !reception->bIsWoking && !reception->CanSeatNext())
                return true;
            return QueueLength(desk) == 0 && !desk->bIsprocessStarted;
        }
        case StockRack: {
            auto* rack = static_cast<PublicRack*>(target);
            return !rack->CanReceive() || Carried(stack, job.item) == 0;
        }
        case FetchGoods: {
            auto* shelf = static_cast<ItemBatchStacker*>(target);
            if (!stack || Carried(stack, job.item) >= job.wantCarried || !stack->itemStackerSetting.CanReceive())
                return true;
            // A shelf hands over only goods of its own kind.
            return !shelf->CanGiveOfType(shelf->itemType);
        }
        case CollectMoney: return static_cast<MoneyBox*>(target)->totalMoney <= 0;
        case WaitAtDesk: {
            auto* desk = static_cast<Casher*>(target);
            return !desk->isUnlocked || !Unserved(desk);
        }
    }
    return true;
}

// Both desk kinds head for the trigger's position. The base class decides for other jobs, and for
// a desk without a trigger.
glm::vec3 ShopPlay::Point(const AutopilotJob& job) const {
    if (job.kind == ServeDesk || job.kind == WaitAtDesk) {
        // The desk's service spot: the zone's own place, where the player is set up.
        if (auto* desk = dynamic_cast<Casher*>(job.target.Get()))
            if (OnTrigger* zone = desk->onTrigger.Get()) return zone->transform()->position();
    }
    return AutopilotPlay::Point(job);
}

bool ShopPlay::Arrived(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const {
    Component* target = job.target.Get();
    if (!target) return false;
    const glm::vec3 p = view.at;
    Collider* zone = job.zone.Get();
    // A positive margin widens the zone and a negative one shrinks it. The fallback is a flat
    // distance to the target, used only when the job has no zone.
    auto over = [&](float margin, float fallback) {
        return zone ? OverZone(zone->bounds(), p, margin) : FlatDistance(p, target->transform()->position()) <= fallback;
    };
    const bool reentering = pilot.walker().reentering();
    switch (job.kind) {
        case StockRack:
        case FetchGoods: return DealingWith(job, view, pilot);
        case BuyPad:
        case PayPad: {
            // Firmly on the pad: the drain only runs while the player stands still on it.
            if (!zone) return over(0.0f, 0.4f);
            const Bounds b = zone->bounds();
            // Limited to half the smaller half-width, so a narrow pad keeps an area that counts as
            // arrived: extents of 1.0 and 0.4 give an inset of 0.2, not 0.35.
            const float inset = std::min(0.35f, 0.5f * std::min(b.extents.x, b.extents.z));
            return OverZone(b, p, -inset);
        }
        case ServeDesk:
        // The desk's own flag is enough; the position test, drawn in by 0.15, serves when the flag
        // is not set.
        case WaitAtDesk: return static_cast<Casher*>(target)->isPlayerAtDesk || over(-0.15f, 0.4f);
        case CollectMoney: return static_cast<MoneyBox*>(target)->isPlayerInside || over(0.0f, 0.5f);
        // During a re-entry the player may still be over the zone while walking out of it, so
        // position must not count as arrival then.
        case WakeCashier: return !reentering && (static_cast<CasherBot*>(target)->isWaking() || over(0.0f, 0.6f));
    }
    return false;
}

void ShopPlay::Tend(AutopilotJob& job, Autopilot& pilot, const AutopilotView& view) {
    if (job.kind == WakeCashier) TendWake(job, pilot, view);
    else if (job.kind == StockRack || job.kind == FetchGoods) TendStackTransfer(job, pilot, view);
    else if (pilot.walker().reentering()) pilot.walker().BackOutside();
}

// Works over several frames: it first asks for a re-entry once the player has stood idle for
// kWakeIdle beside a sleeping cashier, and on later frames tells the walker when the player is far
// enough out to turn back.
void ShopPlay::TendWake(AutopilotJob& job, Autopilot& pilot, const AutopilotView& view) {
    auto* bot = static_cast<CasherBot*>(job.target.Get());
    const Collider* zone = job.zone.Get();
    if (!bot || !zone) return;
    const Bounds b = zone->bounds();
    AutopilotWalker& walker = pilot.walker();
    if (walker.reentering()) {
        // Out far enough that the cashier will feel the player come in again.
        if (!OverZone(b, view.at, kBodyClearance)) walker.BackOutside();
        // Leaves before the request below, so no second re-entry is asked for while one is under
        // way.
        return;
    }
    // Standing by a cashier who fell asleep while the player was already there: the wake
    // starts only when the player comes in.
    pilot.ReenterWhenIdle(b, bot->bIsOnBrack && OverZone(b, view.at, 0.0f), bot->isWaking(), view, kWakeIdle);
}
