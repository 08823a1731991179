/*
 * Turns the state of the cafe into scored jobs for the autopilot and judges when each one is
 * finished. Survey caches the machines, tables, stocks and hired staff, and Propose reads that
 * cache with the player's stack to offer jobs. For a job in hand, Point says where to walk,
 * Arrived whether to stand there, Tend what to adjust on the way and Done when to drop it.
 * PendingTap works beside the jobs, returning one button at a time to hire a waiter. Both Propose
 * and PendingTap do nothing while the surveyed cafe is closed.
 */
#include "autoplay/CafePlay.h"

#include "autoplay/Autopilot.h"
#include "cafe/CafeChair.h"
#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeReception.h"
#include "shoppers/WaitingQueue.h"
#include "cafe/CafeTable.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "items/ItemAutoRefillStacker.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemDustbinHandler.h"
#include "items/StoreRack.h"
#include "night/NightManager.h"
#include "physics/Collider.h"
#include "progress/BaseUnlocker.h"
#include "player/PlayerController.h"
#include "scene/Scene.h"
#include "ui/Button.h"
#include "upgrades/CafeUpgradeManager.h"
#include "upgrades/UpgradeOption.h"

using namespace autoplay;

namespace {
// The gaps matter because bonuses are added on top: clearing plates can rise from 50 to 82,
// washing from 55 to 75 and fetching a cooked dish from 75 to 80. Serving, at 90, stays above them
// all.
constexpr float kServeScore = 90.0f;
constexpr float kTakeDishesScore = 82.0f;
constexpr float kCookScore = 78.0f;
constexpr float kFetchOrderScore = 75.0f;
constexpr float kFetchRawScore = 70.0f;
constexpr float kWashScore = 55.0f;
constexpr float kClearPlatesScore = 50.0f;
constexpr float kSeatsWantedBonus = 32.0f;  // plates to clear while guests queue for a seat
constexpr int kRawPerTrip = 4;
}  // namespace

// Defined here because the header only forward-declares the types its Refs point to, while this
// file includes them in full.
CafePlay::CafePlay() = default;
CafePlay::~CafePlay() = default;

const char* CafePlay::JobName(int kind) const {
    // The kind arrives as a plain int, so a new Kind without a case here shows up as "?" instead
    // of as a compiler warning.
    switch (kind) {
        case Serve: return "serve order";
        case TakeDishes: return "take dishes";
        case Cook: return "cook";
        case FetchRaw: return "fetch ingredients";
        case FetchOrder: return "fetch order";
        case ClearPlates: return "clear plates";
        case WashPlates: return "wash plates";
    }
    return "?";
}

void CafePlay::Survey(Scene& scene) {
    machines_.clear();
    tables_.clear();
    stocks_.clear();
    washer_ = nullptr;
    GameManager* hub = GameManager::Instance.Get();
    CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
    open_ = cafe && cafe->bIsUnlocked;
    // A closed cafe leaves the staff flags and pads from the last survey as they were; their
    // readers check open_ before using them.
    if (!open_) return;
    for (const auto& m : cafe->CafeCookingMachines)
        if (m) machines_.push_back(m);
    for (const auto& t : cafe->cafeTables)
        if (t) tables_.push_back(t);
    washer_ = cafe->dishWasher;
    chefsCook_ = cafe->IsAnyChefHired();
    waitersServe_ = !cafe->cafeWaiters.empty();
    // Stocks are searched for across the whole scene, not taken from the manager, so Propose
    // matches them to an order by item type.
    Keep(stocks_, scene.FindAll<ItemAutoRefillStacker>());
    pads_.clear();
    Keep(pads_, scene.FindAll<BaseUnlocker>());
}

AutopilotTap CafePlay::PendingTap(const AutopilotView& view) {
    constexpr double kPanelPatience = 12.0;  // seconds with the panel open before giving up
    constexpr double kReopenDelay = 30.0;
    constexpr std::size_t kWaitersWanted = 1;
    GameManager* hub = GameManager::Instance.Get();
    CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
    CafeUpgradeManager* panel = hub ? hub->cafeUpgradeManager() : nullptr;
    if (!cafe || !panel || !panel->loaded() || !open_) return {};
    // Null when the panel has no hire row, which also makes `wanted` false. The price must fit in
    // what is left after the next pad: with 500 in hand and 300 owed, a hire at 200 passes and one
    // at 201 does not.
    const UpgradeOption* hire = CafeUpgradeManager::kHireRow < static_cast<int>(panel->waiterOptions.size())
                                    ? &panel->waiterOptions[CafeUpgradeManager::kHireRow]
                                    : nullptr;
    // The chef lesson hires the first chef and walks the panel through on its own.
    const bool wanted = hire && chefsCook_ && !hire->IsMaxed() && cafe->cafeWaiters.size() < kWaitersWanted &&
                        hire->cashAmount <= view.money - NextPadOwed(pads_);
    if (panel->isPanelOpen()) {
        if (!chefsCook_) return {};  // the lesson's panel
        // The clock starts on the first call that sees the panel open; -1 means it was closed at
        // the last look.
        if (panelOpenedAt_ < 0) panelOpenedAt_ = view.now;
        if (wanted && view.now - panelOpenedAt_ < kPanelPatience) {
            // One tap per call: the tab first, then, once the panel reports the Waiter type, the
            // hire button on a later call.
            if (panel->currType != UpgradeType::Waiter) {
                if (Button* tab = panel->opstion_2_Btn.Get()) return {tab, "switch to the waiter tab"};
            } else if (!panel->commonProperties.empty()) {
                if (Button* buy = panel->commonProperties[CafeUpgradeManager::kHireRow].cashBtn.Get())
                    return {buy, "hire a waiter"};
            }
        }
        // Reached when the hire is no longer wanted, patience has run out or a needed button is
        // missing. The delay stops the board from being reopened at once: opened at 100 s and
        // given up at 112 s, it stays shut until at least 142 s.
        reopenAfter_ = view.now + kReopenDelay;
        if (Button* close = panel->closeBtn.Get()) return {close, "close cafe upgrades"};
        return {};
    }
    panelOpenedAt_ = -1;
    if (!wanted || view.now < reopenAfter_ || UiManager::bIsUiOn || NightManager::isNightActive) return {};
    if (Button* board = panel->profileBtn.Get(); board && board->gameObject()->activeInHierarchy())
        return {board, "open cafe upgrades"};
    return {};
}

// A null stack counts as full, so callers that test for room need no null check of their own.
int CafePlay::Room(const ItemBatchHandler* stack) {
    return stack ? stack->itemStackerSetting.maxCapacity - stack->itemCount() : 0;
}

// True when a seated guest at this table still waits for food that the stack holds. With a null
// stack, any unfilled order counts.
bool CafePlay::Ordered(const CafeTable* table, const ItemBatchHandler* stack) const {
    for (const auto& ref : table->chairs) {
        const CafeChair* chair = ref.Get();
        if (chair && chair->customer && chair->itemDetails && !chair->isFoodAllreadyGot &&
            (!stack || Carried(stack, chair->itemDetails->itemType) > 0))
            return true;
    }
    return false;
}

// Counts over all unlocked tables, so one trip to a counter can carry dishes for guests at several
// of them.
int CafePlay::OrdersFor(ItemType type) const {
    int n = 0;
    for (const auto& t : tables_)
        if (const CafeTable* table = t.Get(); table && table->isUnlocked)
            for (const auto& ref : table->chairs)
                if (const CafeChair* c = ref.Get();
                    c && c->customer && c->itemDetails && !c->isFoodAllreadyGot && c->itemDetails->itemType == type)
                    ++n;
    return n;
}

bool CafePlay::HasPlates(const CafeTable* table) {
    for (const auto& ref : table->chairs)
        if (const CafeChair* chair = ref.Get(); chair && chair->servedPlate) return true;
    return false;
}

void CafePlay::Propose(Autopilot& pilot, const AutopilotView& view) {
    ItemBatchHandler* stack = view.stack;
    if (!open_ || !stack || NightManager::isNightActive || PlayerController::bIsCarryingTrolly) return;
    const int room = Room(stack);
    // Guests wait in line and every seat is taken or dirty: clearing a plate is what lets the
    // next one sit down.
    GameManager* hub = GameManager::Instance.Get();
    CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
    CafeReception* reception = cafe ? cafe->cafeReception.Get() : nullptr;
    // The cafe needs no null check here, as a reception can only have come from a cafe that
    // exists.
    const bool seatsWanted = reception && reception->waitingQueue && !reception->waitingQueue->customersInQueue.empty() &&
                             !cafe->CheckChairAviable();
    // Only the fetch jobs pass an item and a count. The count is the total to be carried at the
    // end, not the number to add, and Done compares it that way.
    auto offer = [&](int kind, Component* target, float score, ItemType item = ItemType::None, int want = 0) {
        AutopilotJob j;
        j.play = this;
        j.kind = kind;
        j.target = target;
        j.score = score;
        j.item = item;
        j.wantCarried = want;
        pilot.Consider(j);
    };

    for (const auto& ref : tables_) {
        CafeTable* table = ref.Get();
        if (!Live(table) || !table->isUnlocked) continue;
        // Serving comes before the room check because it hands items out and so works with a full
        // stack. A table that can be served is not offered for clearing in the same pass.
        if (Ordered(table, stack)) offer(Serve, table, kServeScore);
        else if (room > 0 && HasPlates(table))
            offer(ClearPlates, table, kClearPlatesScore + (seatsWanted ? kSeatsWantedBonus : 0.0f));
        // Orders that a ready shelf fills (drinks), when not carried yet.
        if (room <= 0) continue;
        for (const auto& c : table->chairs) {
            const CafeChair* chair = c.Get();
            if (!chair || !chair->customer || !chair->itemDetails || chair->isFoodAllreadyGot) continue;
            const ItemType wanted = chair->itemDetails->itemType;
            // Past this line none of the wanted item is carried, so a shelf job asks for 1 and a
            // counter job for the smaller of orders and room: 3 orders with room for 2 asks for 2.
            if (Carried(stack, wanted) > 0) continue;
            for (const auto& s : stocks_)
                if (ItemAutoRefillStacker* shelf = s.Get(); Live(shelf) && shelf->itemType == wanted && shelf->CanGiveOfType(wanted))
                    offer(FetchOrder, shelf, kFetchOrderScore, wanted, Carried(stack, wanted) + 1);
            // Cooked dishes wait on the machines' counters; with no waiter to carry them the
            // player fetches them, as while cooking the player takes them straight out.
            if (waitersServe_) continue;
            for (const auto& m : machines_)
                if (CafeCookingMachine* machine = m.Get(); Live(machine) && machine->bIsUnlocked)
                    if (StoreRack* counter = machine->itemReciverStacker.Get();
                        Live(counter) && counter->itemType == wanted && counter->CanGiveOfType(wanted))
                        offer(FetchOrder, counter, kFetchOrderScore + 5.0f, wanted,
                              std::min(Carried(stack, wanted) + OrdersFor(wanted), Carried(stack, wanted) + room));
        }
    }

    // Once a chef is hired the machines are the chefs' and take nothing from the player.
    for (const auto& ref : chefsCook_ ? std::vector<Ref<CafeCookingMachine>>{} : machines_) {
        CafeCookingMachine* machine = ref.Get();
        if (!Live(machine) || !machine->bIsUnlocked) continue;
        const int raw = Carried(stack, machine->itemType);
        // The order settles what a machine needs most: empty it, then feed it, then fetch for it.
        // A full stack cannot take dishes, so it falls through to cooking with what it holds. Raw
        // stock is fetched only when none is carried, up to 4 a trip, or 2 if only 2 fit.
        if (machine->CanGive() && room > 0) offer(TakeDishes, machine, kTakeDishesScore);
        else if (raw > 0 && machine->CanReceive()) offer(Cook, machine, kCookScore);
        else if (raw == 0 && room > 0 && machine->CanReceive())
            if (ItemAutoRefillStacker* shelf = machine->itemGiverStacker.Get();
                Live(shelf) && shelf->CanGiveOfType(machine->itemType))
                offer(FetchRaw, shelf, kFetchRawScore, machine->itemType, std::min(room, kRawPerTrip));
    }

    if (ItemDustbinHandler* washer = washer_.Get(); Live(washer)) {
        int plates = 0;
        for (const auto& item : stack->itemStackerSetting.currentItems)
            if (item && washer->ItemIsAccepted(item->itemType)) ++plates;
        // Plates that leave room for one item or none block most other jobs, so washing rises to
        // 75, above fetching ingredients at 70.
        if (plates > 0) offer(WashPlates, washer, kWashScore + (room <= 1 ? 20.0f : 0.0f));
    }
}

bool CafePlay::Done(const AutopilotJob& job, const Autopilot&, const AutopilotView& view) const {
    const ItemBatchHandler* stack = view.stack;
    // Nightfall ends every job, matching Propose, which offers none at night.
    if (!stack || NightManager::isNightActive) return true;
    switch (job.kind) {
        // The casts here rely on Propose having paired each kind with its target type; changing a
        // target there means changing the cast here.
        case Serve: return !Ordered(static_cast<CafeTable*>(job.target.Get()), stack);
        case ClearPlates: return Room(stack) <= 0 || !HasPlates(static_cast<CafeTable*>(job.target.Get()));
        case TakeDishes: return Room(stack) <= 0 || !static_cast<CafeCookingMachine*>(job.target.Get())->CanGive();
        case Cook: {
            auto* machine = static_cast<CafeCookingMachine*>(job.target.Get());
            return !machine->CanReceive() || Carried(stack, machine->itemType) == 0;
        }
        case FetchRaw:
        case FetchOrder: {
            // A fetch may point at a refill shelf or a machine's counter, so the cast goes to the
            // stacker base that serves both. The job also ends when the stack fills or the source
            // runs out, even short of the count.
            auto* shelf = static_cast<ItemBatchStacker*>(job.target.Get());
            return Carried(stack, job.item) >= job.wantCarried || Room(stack) <= 0 || !shelf->CanGiveOfType(job.item);
        }
        case WashPlates: {
            auto* washer = static_cast<ItemDustbinHandler*>(job.target.Get());
            for (const auto& item : stack->itemStackerSetting.currentItems)
                if (item && washer->ItemIsAccepted(item->itemType)) return false;
            return true;
        }
    }
    return true;
}

bool CafePlay::Arrived(const AutopilotJob& job, const Autopilot& pilot, const AutopilotView& view) const {
    switch (job.kind) {
        case Serve:
        case ClearPlates: return false;  // tables deal only with a player on the move
        case FetchRaw:
        case FetchOrder: return DealingWith(job, view, pilot);
        default:
            // While the walker is stepping out of a zone to come back in, being near the target
            // does not count as arriving.
            if (pilot.walker().reentering()) return false;
            return AutopilotPlay::Arrived(job, pilot, view);
    }
}

glm::vec3 CafePlay::Point(const AutopilotJob& job) const {
    glm::vec3 p = AutopilotPlay::Point(job);
    if (job.kind == Serve || job.kind == ClearPlates)
        if (const Collider* zone = job.zone.Get()) {
            // Back and forth between the two ends of the table's zone.
            const Bounds b = zone->bounds();
            // Uses the longer side of the zone: with extents of 2 by 1 the target lies 1.2 to
            // either side along x, giving a 2.4 walk between the ends.
            if (b.extents.x >= b.extents.z) p.x += side_ * 0.6f * b.extents.x;
            else p.z += side_ * 0.6f * b.extents.z;
        }
    return p;
}

void CafePlay::Tend(AutopilotJob& job, Autopilot& pilot, const AutopilotView& view) {
    switch (job.kind) {
        case Serve:
        case ClearPlates:
            // Point reads side_, so flipping it near one end moves the target to the other and
            // keeps the player moving. Since Arrived stays false for these kinds, the pacing goes
            // on until Done ends the job.
            if (FlatDistance(view.at, Point(job)) < 0.5f) side_ = -side_;
            break;
        case FetchRaw:
        case FetchOrder: TendStackTransfer(job, pilot, view); break;
        case WashPlates: {
            const auto* washer = static_cast<ItemDustbinHandler*>(job.target.Get());
            TendBinVisit(job, pilot, view, washer->destroyRoutine.IsRunning());
            break;
        }
        default: break;
    }
}
