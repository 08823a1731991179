/*
 * Finds the one button the tutorial currently wants tapped, or returns an empty tap. Open hint
 * panels are checked first, then the pointing hands on the alert buttons, then the hands inside
 * the two upgrade panels. The first match wins, so the order of the checks is the priority.
 * Nothing is remembered between calls: each call reads the tutorial's objects afresh.
 */
#include "autoplay/TutorialPlay.h"

#include "core/GameManager.h"
#include "scene/GameObject.h"
#include "tutorial/TutorialManager.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "upgrades/CafeUpgradeManager.h"
#include "upgrades/CommonProperties.h"
#include "upgrades/UpgradeManager.h"

namespace {

// Looks for the Button on the component's own object, not on its children; null in gives null out.
Button* ButtonOf(Component* c) { return c ? c->gameObject()->GetComponent<Button>() : nullptr; }

// Tests the whole hierarchy, so a hand that is itself active under a hidden parent does not count.
bool Showing(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

}  // namespace

AutopilotTap TutorialPlay::PendingTap(const AutopilotView&) {
    TutorialManager* tutorial = TutorialManager::instance.Get();
    if (!tutorial) return {};
    // A hint panel: read it and close it.
    for (const auto& ref : {tutorial->StorageTutPanel, tutorial->TrollyTutPanel, tutorial->CafeTutPanel}) {
        GameObject* panel = ref.Get();
        if (!panel || !panel->activeInHierarchy()) continue;
        // A panel without a button does not end the search; the next panel and the hands still get
        // their turn.
        if (Button* close = panel->GetComponentInChildren<Button>()) return {close, "close hint"};
    }
    // A pointing hand: tap what it points at.
    if (Showing(tutorial->trollyAlartBtnHand))
        if (Button* b = ButtonOf(tutorial->trollyAlartBtn.Get())) return {b, "tap the lesson's alert"};
    if (Showing(tutorial->managerAlartBtnHand))
        if (Button* b = ButtonOf(tutorial->managerAlartBtn.Get())) return {b, "tap the lesson's alert"};
    if (Showing(tutorial->chefAlartBtnHand))
        if (Button* b = ButtonOf(tutorial->chefAlartBtn.Get())) return {b, "tap the lesson's alert"};
    GameManager* hub = GameManager::Instance.Get();
    // A missing hub gives a null panel, which skips this block instead of ending the function.
    if (UpgradeManager* panel = hub ? hub->upgradeManager() : nullptr) {
        if (Showing(tutorial->workerSelectBtnHand))
            if (Button* b = panel->opstion_2_Btn.Get()) return {b, "tap the lesson's tab"};
        if (Showing(tutorial->workBuyBtnHand) && !panel->commonProperties.empty())
            if (Button* b = panel->commonProperties[UpgradeManager::kHireRow].cashBtn.Get()) return {b, "tap the lesson's hire"};
    }
    if (CafeUpgradeManager* panel = hub ? hub->cafeUpgradeManager() : nullptr) {
        // The list is checked first because front() on an empty vector is undefined.
        if (Showing(tutorial->chefBuyBtnHand) && !panel->commonProperties.empty())
            if (Button* b = panel->commonProperties.front().cashBtn.Get()) return {b, "tap the lesson's hire"};
    }
    return {};
}
