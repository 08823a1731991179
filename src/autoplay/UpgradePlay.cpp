/*
 * Works out one tap at a time for the upgrade panel from the money in hand, the pads still to be
 * paid for and what the panel shows. Survey gathers the pads, PendingTap turns them into a reserve
 * and asks Wanted for a row, then returns a tap that opens the panel, switches tab, buys or
 * closes. A purchase therefore takes several calls, and each call decides afresh. Only the time
 * the panel was first seen open and the earliest time to reopen it carry over between calls.
 */
#include "autoplay/UpgradePlay.h"

#include <algorithm>
#include <limits>

#include "autoplay/Autopilot.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "progress/BaseUnlocker.h"
#include "scene/Scene.h"
#include "tutorial/TutorialManager.h"
#include "ui/Button.h"
#include "upgrades/UpgradeManager.h"

using namespace autoplay;

namespace {
// Covers the whole stay in the panel, not each purchase, so a buy tap that changes nothing cannot
// repeat for longer than this.
constexpr double kPanelPatience = 12.0;  // seconds with the panel open before giving up on it
constexpr double kReopenDelay = 20.0;    // seconds before opening it again after closing

}  // namespace

UpgradePlay::UpgradePlay() = default;
UpgradePlay::~UpgradePlay() = default;

void UpgradePlay::Survey(Scene& scene) {
    // Emptied first, so a repeated survey leaves no duplicates and no pads of an earlier scene.
    pads_.clear();
    for (BaseUnlocker* pad : scene.FindAll<BaseUnlocker>()) pads_.emplace_back(pad);
}

// Order decides, not price: with 500 in hand and a reserve of 300, the first row costing 200 or
// less wins, even if a later one is cheaper.
UpgradePlay::Want UpgradePlay::Wanted(const UpgradeManager& panel, double money, double reserve) {
    static constexpr std::pair<UpgradeType, int> kOrder[] = {
        {UpgradeType::Staff, UpgradeManager::kHireRow},          {UpgradeType::Manager, UpgradeManager::kPlayerCapacityRow},
        {UpgradeType::Manager, UpgradeManager::kPlayerSpeedRow}, {UpgradeType::Staff, UpgradeManager::kStaffSpeedRow},
        {UpgradeType::Staff, UpgradeManager::kStaffCapacityRow}, {UpgradeType::Manager, UpgradeManager::kPlayerProfitRow},
    };
    for (const auto& [tab, row] : kOrder) {
        const auto& options = tab == UpgradeType::Staff ? panel.staffOptions : panel.managerOptions;
        // A tab with fewer options than the table expects loses that row instead of being read
        // past its end.
        if (row >= static_cast<int>(options.size())) continue;
        const UpgradeOption& o = options[static_cast<std::size_t>(row)];
        if (!o.IsMaxed() && o.cashAmount <= money - reserve) return {tab, row};
    }
    return {};
}

AutopilotTap UpgradePlay::PendingTap(const AutopilotView& view) {
    GameManager* hub = GameManager::Instance.Get();
    UpgradeManager* panel = hub ? hub->upgradeManager() : nullptr;
    if (!panel || !panel->loaded()) return {};
    // The first hire is the manager lesson's: it walks the panel through on its own.
    if (const TutorialManager* tutorial = TutorialManager::instance.Get(); tutorial && !tutorial->IsManagerTutorialComplete)
        return {};
    // Progress first: only money beyond what the next pad lacks goes into upgrades.
    const double reserve = NextPadOwed(pads_);
    const Want want = Wanted(*panel, view.money, reserve);

    if (panel->isPanelOpen()) {
        // A negative time means the panel has not been seen open yet, so only the first such call
        // starts the clock.
        if (openedAt_ < 0) openedAt_ = view.now;
        const bool patienceLeft = view.now - openedAt_ < kPanelPatience;
        if (want.row >= 0 && patienceLeft) {
            if (want.tab != panel->currType) {
                Button* tab = (want.tab == UpgradeType::Staff ? panel->opstion_2_Btn : panel->opstion_1_Btn).Get();
                if (tab) return {tab, "switch upgrade tab"};
            } else if (want.row < static_cast<int>(panel->commonProperties.size())) {
                if (Button* buy = panel->commonProperties[static_cast<std::size_t>(want.row)].cashBtn.Get())
                    return {buy, "buy upgrade"};
            }
        }
        // Reached when nothing is wanted, patience has run out or the needed button is missing.
        // Each further call with the panel still open pushes the time on: closing at 100 allows
        // reopening from 120.
        reopenAfter_ = view.now + kReopenDelay;
        if (Button* close = panel->closeBtn.Get()) return {close, "close upgrades"};
        return {};
    }
    openedAt_ = -1;
    if (want.row < 0 || view.now < reopenAfter_ || UiManager::bIsUiOn) return {};
    // Only a badge that exists and is hidden holds the tap back; a panel without one can still be
    // opened.
    const GameObject* badge = panel->AlertBtn.Get();
    if (badge && !badge->activeInHierarchy()) return {};
    if (Button* open = panel->profileBtn.Get(); open && open->gameObject()->activeInHierarchy())
        return {open, "open upgrades"};
    return {};
}
