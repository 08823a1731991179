#include "autoplay/DevUnlockAll.h"

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "log/Log.h"
#include "progress/BaseUnlocker.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "tutorial/TutorialManager.h"
#include "upgrades/CafeUpgradeManager.h"
#include "upgrades/UpgradeManager.h"

// After the unlock manager and the pads have loaded their records.
REGISTER_COMPONENT(DevUnlockAll, 900, [](auto& t) {
    t.Field("unlockedAtStart", &DevUnlockAll::unlockedAtStart, kRuntime);
    t.Field("hiredAtStart", &DevUnlockAll::hiredAtStart, kRuntime);
});

void DevUnlockAll::UnlockPad(BaseUnlocker* pad) {
    if (!pad || pad->bIsUnlock) return;
    pad->CompleteUnlock();  // as if the player had paid it in full
}

int DevUnlockAll::UnlockEverything(Scene& scene) {
    int count = 0;
    // Each unlock may open further pads; every round takes the first pad that is waiting,
    // so the bound only guards against a pad that refuses to stay unlocked.
    const std::size_t limit = 4 * scene.FindAll<BaseUnlocker>(true).size() + 4;
    for (std::size_t round = 0; round < limit; ++round) {
        const std::vector<BaseUnlocker*> pads = scene.FindAll<BaseUnlocker>(true);
        BaseUnlocker* next = nullptr;
        for (BaseUnlocker* p : pads)
            if (!p->bIsUnlock && p->bIsUnLockerActive) {
                next = p;
                break;
            }
        if (!next)
            for (BaseUnlocker* p : pads)
                if (!p->bIsUnlock) {
                    next = p;
                    break;
                }
        if (!next) return count;
        UnlockPad(next);
        if (!next->bIsUnlock) {
            Log::Error("Unlock pad {0} did not stay unlocked; unlocking every pad stopped there.", next->name());
            return count;
        }
        ++count;
    }
    return count;
}

namespace {
// Buys the hire row of one tab of an upgrade panel through the panel's own purchase, with
// its price given first, unless someone was hired there before (a later start on the save).
template <class Panel>
bool HireOne(Panel& panel, UpgradeType tab, std::vector<UpgradeOption>& rows) {
    constexpr int row = Panel::kHireRow;
    GameManager* hub = GameManager::Instance.Get();
    EconomyManager* economy = hub ? hub->economyManager() : nullptr;
    if (!economy || rows.size() <= static_cast<std::size_t>(row) || rows[row].currUpVal > 0) return false;
    const int before = rows[row].currUpVal;
    economy->AddMoney(rows[row].cashAmount);
    const UpgradeType shown = panel.currType;
    panel.currType = tab;
    panel.OnCashButtonClick(row);
    panel.currType = shown;
    return rows[row].currUpVal > before;
}
}  // namespace

int DevUnlockAll::HireStaff() {
    GameManager* hub = GameManager::Instance.Get();
    int hired = 0;
    if (UpgradeManager* shop = hub ? hub->upgradeManager() : nullptr)
        hired += HireOne(*shop, UpgradeType::Staff, shop->staffOptions);
    if (CafeUpgradeManager* cafe = hub ? hub->cafeUpgradeManager() : nullptr) {
        hired += HireOne(*cafe, UpgradeType::Chef, cafe->chefOptions);
        hired += HireOne(*cafe, UpgradeType::Waiter, cafe->waiterOptions);
    }
    return hired;
}

void DevUnlockAll::Awake() {
    if (TutorialManager* tutorial = TutorialManager::instance.Get()) tutorial->MarkAllLessonsDone();
}

void DevUnlockAll::Update() {
    if (Scene* s = scene()) unlockedAtStart = UnlockEverything(*s);
    // The late game has its staff: a stock worker, a chef and a waiter.
    hiredAtStart = HireStaff();
    Log::Info("Developer option: {0} unlock pads unlocked at start.", unlockedAtStart);
    SetEnabled(false);
}
