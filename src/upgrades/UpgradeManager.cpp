/*
 * Runs an upgrade panel with a Manager tab for the player and a Staff tab for workers, both drawn
 * in the same row slots. A buy click goes through the lesson hold to the row's handler, which
 * spends the money, raises the level, applies the effect and reloads the rows, after which the
 * record is saved. Start collects its references first, then loads the record, whose levels are
 * applied to the player and to workers re-created one by one. Money events refresh prices and the
 * alert badge between clicks. Opening and closing are chains of tweens guarded by animating_.
 */
#include "upgrades/UpgradeManager.h"

#include <algorithm>
#include <cmath>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "items/ItemBatchHandler.h"
#include "log/Log.h"
#include "player/PlayerController.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "shoppers/PoolingManager.h"
#include "staff/WorkerBehaviour.h"
#include "staff/WorkerManager.h"
#include "storage/KeyValueStore.h"
#include "tween/Ease.h"
#include "tween/Sequence.h"
#include "tween/TransformTweens.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"
#include "ui/RectTransform.h"
#include "upgrades/UpgraderData.h"

REGISTER_COMPONENT(UpgradeManager, 0, [](auto& t) {
    t.Field("currType", &UpgradeManager::currType);
    t.Field("profilePanel", &UpgradeManager::profilePanel);
    t.Field("mainBgPanel", &UpgradeManager::mainBgPanel);
    t.Field("commonProperties", &UpgradeManager::commonProperties);
    t.Field("managerOptions", &UpgradeManager::managerOptions);
    t.Field("staffOptions", &UpgradeManager::staffOptions);
    t.Field("AlertBtn", &UpgradeManager::AlertBtn);
    t.Field("selectionImgT", &UpgradeManager::selectionImgT);
    t.Field("opstion_1_Btn", &UpgradeManager::opstion_1_Btn);
    t.Field("opstion_1_Txt", &UpgradeManager::opstion_1_Txt);
    t.Field("opstion_2_Btn", &UpgradeManager::opstion_2_Btn);
    t.Field("opstion_2_Txt", &UpgradeManager::opstion_2_Txt);
    t.Field("profileBtn", &UpgradeManager::profileBtn);
    t.Field("closeBtn", &UpgradeManager::closeBtn);
    t.Field("valPerUpgrade", &UpgradeManager::valPerUpgrade);
    // The kRuntime fields are the ones Start fills.
    t.Field("ecoManager", &UpgradeManager::ecoManager, kRuntime);
    t.Field("playerController", &UpgradeManager::playerController, kRuntime);
    t.Field("gameManager", &UpgradeManager::gameManager, kRuntime);
    t.Field("playerObjectStacking", &UpgradeManager::playerObjectStacking, kRuntime);
    t.Operation("OpenPanel", &UpgradeManager::OpenPanel);
    t.Operation("OnCloseBtnClick", &UpgradeManager::OnCloseBtnClick);
    t.Operation("SaveData", &UpgradeManager::SaveData);
});

namespace {

constexpr Color kTabOn{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kTabOff{1.0f, 1.0f, 1.0f, 1.0f};

// An empty reference gives nullptr, which BtnEffect accepts, so callers need no test of their own.
Transform* TransformOf(const Ref<Button>& b) { return b ? b->transform() : nullptr; }

void TweenTextColor(Text* text, const Color& to, float duration) {
    if (!text) return;
    // The setter runs on later frames, so it holds a Ref and tests it before each write.
    Ref<Text> label(text);
    Tweens::Value<Color>(text->color, to, duration,
                         [label](Color c) {
                             if (label) label->color = c;
                         })
        .SetTarget(text);
}

}  // namespace

UpgradeManager::UpgradeManager() = default;
UpgradeManager::~UpgradeManager() = default;

// An object "Panel" in scene "Shop" saves under "Panel_Data_Shop". Renaming either one makes an
// existing record unreachable, and the panel then starts from the scene's levels.
std::string UpgradeManager::SaveKey() const {
    Engine& e = Engine::Get();
    const std::string sceneName = e.HasActiveScene() ? e.scene().name() : std::string();
    return gameObject()->name() + "_Data_" + sceneName;
}

// ---- set-up --------------------------------------------------------------------------------

void UpgradeManager::Start() {
    GameManager* hub = GameManager::Instance.Get();
    // The references come before LoadData, because restoring adds the bought levels to the player
    // and the carried stack. Either one still empty at that point would be passed over silently.
    gameManager = hub;
    ecoManager = hub ? hub->economyManager() : nullptr;
    playerController = hub ? hub->playerController() : nullptr;
    if (PlayerController* player = playerController.Get())
        playerObjectStacking = player->gameObject()->GetComponentInChildren<ItemBatchHandler>(true);
    if (GameObject* alert = AlertBtn.Get()) alert->SetActive(false);
    LoadData();
    LoadButtons();
    // Runs after LoadData so that buttons and badge are judged by the restored levels and prices.
    UpdateAllBts();
}

void UpgradeManager::OnEnable() {
    // A token other than 0 means the handler is already registered; adding it again would refresh
    // the rows twice for one money change.
    if (moneyToken_) return;
    Ref<UpgradeManager> self(this);
    moneyToken_ = EconomyManager::OnMoneyUpdate.Add([self] {
        // An event that comes before Start has set ecoManager does nothing, since UpdateAllBts
        // returns without one.
        if (self) self->UpdateAllBts();
    });
}

void UpgradeManager::OnDisable() {
    if (moneyToken_) EconomyManager::OnMoneyUpdate.Remove(moneyToken_);
    // Back to 0, so that the next OnEnable registers again.
    moneyToken_ = 0;
}

void UpgradeManager::OnApplicationPause(bool paused) {
    if (paused) SaveData();
}

void UpgradeManager::OnApplicationQuit() { SaveData(); }

// Meant to run once, from Start. Only the profile button's list is emptied first, so a second call
// would give each buy button two handlers and one tap could buy two levels.
void UpgradeManager::LoadButtons() {
    Ref<UpgradeManager> self(this);
    if (Button* b = profileBtn.Get()) {
        b->onClick.RemoveAll();
        b->onClick.Add([self] {
            if (self) self->OpenPanel();
        });
    }
    if (Button* b = opstion_1_Btn.Get()) {
        Ref<Button> tab(b);
        b->onClick.Add([self, tab] {
            if (self) self->OnUpgradeTypeButtonClick(UpgradeType::Manager, tab.Get());
        });
    }
    if (Button* b = opstion_2_Btn.Get()) {
        Ref<Button> tab(b);
        b->onClick.Add([self, tab] {
            if (self) self->OnUpgradeTypeButtonClick(UpgradeType::Staff, tab.Get());
        });
    }
    for (std::size_t i = 0; i < commonProperties.size(); ++i) {
        // Each handler captures its own copy of the row number, since the click comes long after
        // the loop has ended.
        const int index = static_cast<int>(i);
        if (Button* b = commonProperties[i].cashBtn.Get())
            b->onClick.Add([self, index] {
                if (self) self->OnCashButtonClick(index);
            });
        if (Button* b = commonProperties[i].rvBtn.Get())
            b->onClick.Add([self, index] {
                if (self) self->OnRvButtonClick(index);
            });
    }
    if (Button* b = closeBtn.Get())
        b->onClick.Add([self] {
            // The hold is tested here and not in OnCloseBtnClick, so a direct call to that method
            // still closes the panel during a lesson.
            if (self && !self->lessonHold_.active) self->OnCloseBtnClick();
        });
}

// ---- rows ----------------------------------------------------------------------------------

std::vector<UpgradeOption>* UpgradeManager::GetCurrentOptions() {
    // Other upgrade types have no list here; callers must test for nullptr before using the
    // result.
    switch (currType) {
        case UpgradeType::Manager: return &managerOptions;
        case UpgradeType::Staff: return &staffOptions;
        default: return nullptr;
    }
}

void UpgradeManager::LoadUiOptions() {
    if (std::vector<UpgradeOption>* options = GetCurrentOptions()) LoadOptionsForType(*options);
}

void UpgradeManager::LoadOptionsForType(std::vector<UpgradeOption>& options) {
    for (std::size_t i = 0; i < options.size(); ++i) CommonLoad(options[i], static_cast<int>(i));
}

void UpgradeManager::CommonLoad(const UpgradeOption& option, int index) {
    // Options beyond the last slot are not drawn: with three slots, a fourth option keeps its data
    // but has no row.
    if (index < 0 || index >= static_cast<int>(commonProperties.size())) return;
    CommonProperties& slot = commonProperties[static_cast<std::size_t>(index)];
    slot.Load(option, valPerUpgrade, ecoManager.Get());
    // The hold comes last because Load has just set the buy flag by the money and shown the video
    // button again.
    lessonHold_.Apply(slot, currType, index);
}

// Redraws the tab on show and the badge. It must be called after a change of money, price, level
// or lesson hold; the money event does so by itself. Without an economy everything stays as it
// was.
void UpgradeManager::UpdateAllBts() {
    EconomyManager* eco = ecoManager.Get();
    if (!eco) return;
    if (std::vector<UpgradeOption>* options = GetCurrentOptions()) {
        for (std::size_t i = 0; i < options->size(); ++i) {
            // Load sets the flag of incomplete rows only, so this line is what keeps a complete
            // row's flag up to date. For the others CommonLoad sets it again and then applies the
            // hold.
            if (i < commonProperties.size())
                commonProperties[i].SetBuyInteractable(eco->bCanWeSpendMoney((*options)[i].cashAmount));
            CommonLoad((*options)[i], static_cast<int>(i));
        }
    }
    if (GameObject* alert = AlertBtn.Get()) alert->SetActive(IsAnyButtonInteractable());
}

// Works from levels and prices of both tabs, not from the buttons' flags. The badge can therefore
// light for the tab that is not on show, and a lesson hold does not put it out.
bool UpgradeManager::IsAnyButtonInteractable() const {
    const EconomyManager* eco = ecoManager.Get();
    if (!eco) return false;
    // A complete row offers nothing to buy, so it never lights the badge.
    for (const UpgradeOption& o : staffOptions)
        if (!o.IsMaxed() && eco->bCanWeSpendMoney(o.cashAmount)) return true;
    for (const UpgradeOption& o : managerOptions)
        if (!o.IsMaxed() && eco->bCanWeSpendMoney(o.cashAmount)) return true;
    return false;
}

// The price now asked for the hire row, or 0 when there are no staff rows.
float UpgradeManager::GetLittilData() const {
    return staffOptions.empty() ? 0.0f : static_cast<float>(staffOptions[kHireRow].cashAmount);
}

// Replaces an earlier hold completely. The tab on show is not changed: if it is not the lesson's
// tab, no row can be bought until the player chooses the right one, whose button still answers.
void UpgradeManager::HoldForLesson(UpgradeType tab, int row) {
    lessonHold_ = UpgradeLessonHold{true, tab, row};
    ApplyLessonHoldToButtons();
    UpdateAllBts();
}

void UpgradeManager::ReleaseLessonHold() {
    if (!lessonHold_.active) return;
    // A default hold is inactive, so the two calls below let the tabs and the close button answer
    // again and reload the rows by the money alone.
    lessonHold_ = UpgradeLessonHold{};
    ApplyLessonHoldToButtons();
    UpdateAllBts();
}

void UpgradeManager::ApplyLessonHoldToButtons() {
    // The types paired with the buttons must match those their click handlers pass in LoadButtons,
    // or the hold would block the lesson's own tab.
    lessonHold_.ApplyButtons(opstion_1_Btn.Get(), UpgradeType::Manager, opstion_2_Btn.Get(), UpgradeType::Staff, closeBtn.Get());
}

// Lasts only until the rows are next loaded: a money event, a purchase or a tab choice works the
// flags out again.
void UpgradeManager::SetBtnState(bool state) {
    for (CommonProperties& row : commonProperties) row.SetBuyInteractable(state);
}

// Gives nullptr for a row the list does not have, so a scene with fewer rows than the row
// constants expect is handled without reading past the end.
UpgradeOption* UpgradeManager::Row(std::vector<UpgradeOption>& options, int index) {
    if (index < 0 || index >= static_cast<int>(options.size())) return nullptr;
    return &options[static_cast<std::size_t>(index)];
}

// ---- purchases -----------------------------------------------------------------------------

void UpgradeManager::OnCashButtonClick(int index) {
    // The row is checked again here, so the rule does not rest on the button's flag alone, which
    // SetBtnState can turn on during a lesson.
    if (!lessonHold_.AllowsRow(currType, index)) return;
    if (currType == UpgradeType::Manager) ManagerCashClick(index);
    else if (currType == UpgradeType::Staff) StaffCashClick(index);
}

void UpgradeManager::ManagerCashClick(int index) {
    if (UpgradeOption* o = Row(managerOptions, index)) {
        if (index == kPlayerSpeedRow) OnPlayerSpeedUpgrade(*o, index);
        else if (index == kPlayerCapacityRow) OnPlayerCapacityUpgrade(*o, index);
        else if (index == kPlayerProfitRow) OnPlayerProfitUpgrade(*o, index);
    }
    // Saved after the handler has finished, so the record holds the new level together with the
    // new price. A click that bought nothing saves as well.
    SaveData();
}

void UpgradeManager::StaffCashClick(int index) {
    if (UpgradeOption* o = Row(staffOptions, index)) {
        if (index == kHireRow) OnStaffHire(*o, index);
        else if (index == kStaffSpeedRow) OnStaffSpeedUpgrade(*o, index);
        else if (index == kStaffCapacityRow) OnStaffCapacityUpgrade(*o, index);
    }
    SaveData();
}

// Takes the money and raises the level in one step, or returns false with both untouched. On false
// the caller must apply no effect. The price is still the one just paid; a caller that gets true
// has to move it on, as FinishPurchase does.
bool UpgradeManager::Spend(UpgradeOption& option) {
    EconomyManager* eco = ecoManager.Get();
    if (option.IsMaxed() || !eco || !eco->bCanWeSpendMoney(option.cashAmount)) return false;
    eco->SpendMoney(option.cashAmount);
    option.currUpVal += 1;
    return true;
}

void UpgradeManager::FinishPurchase(UpgradeOption& option) {
    // The next price grows from the current one, so this must run exactly once per level and
    // before the rows are drawn.
    option.cashAmount = UpgradeOption::NextPrice(option.cashAmount, option.cashAmountUpGradeMultiplier);
    LoadUiOptions();
    UpdateAllBts();
}

void UpgradeManager::OnPlayerSpeedUpgrade(UpgradeOption& upgradeOverlays, int /*index*/) {
    // The boost needs its player: without one nothing is sold, rather than money taken for
    // nothing.
    PlayerController* player = playerController.Get();
    if (!player) {
        Log::Warning("UpgradeManager {0}: no player to make faster; nothing bought.", name());
        return;
    }
    if (!Spend(upgradeOverlays)) return;
    player->playerControllerData.maxSpeed += upgradeOverlays.upGradeMultiplier;
    FinishPurchase(upgradeOverlays);
}

void UpgradeManager::OnPlayerCapacityUpgrade(UpgradeOption& upgradeOverlays, int /*index*/) {
    ItemBatchHandler* stack = playerObjectStacking.Get();
    if (!stack) {
        Log::Warning("UpgradeManager {0}: the player has no carried stack to enlarge; nothing bought.", name());
        return;
    }
    if (!Spend(upgradeOverlays)) return;
    // The cast drops the fraction, so a step of 1.5 adds 1.
    stack->itemStackerSetting.maxCapacity += static_cast<int>(upgradeOverlays.upGradeMultiplier);
    FinishPurchase(upgradeOverlays);
}

void UpgradeManager::OnPlayerProfitUpgrade(UpgradeOption& upgradeOverlays, int /*index*/) {
    // The level is the effect: desks read it through ProfitMultiplier.
    if (!Spend(upgradeOverlays)) return;
    FinishPurchase(upgradeOverlays);
}

// Each level adds one step to a base of 1: step 0.1 at level 3 gives 1.3. A missing row gives 1,
// and a negative level counts as 0.
float UpgradeManager::ProfitMultiplier() const {
    if (managerOptions.size() <= static_cast<std::size_t>(kPlayerProfitRow)) return 1.0f;
    const UpgradeOption& o = managerOptions[kPlayerProfitRow];
    const float factor = 1.0f + o.upGradeMultiplier * static_cast<float>(std::max(o.currUpVal, 0));
    // A broken step must not wipe out or reverse a price. Step -0.5 at level 2 gives 0, so 1 is
    // returned instead, as it is for an infinite or undefined factor.
    return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

// Checks what a hire needs without changing anything, so it can run before the money is taken. A
// true result also means that the hub exists, since the WorkerManager is reached only through it.
bool UpgradeManager::CanHire() const {
    GameManager* hub = GameManager::Instance.Get();
    PoolingManager* pool = hub && hub->poolingManager() ? hub->poolingManager() : PoolingManager::Instance.Get();
    WorkerManager* workers = hub ? hub->workerManager() : nullptr;
    if (!pool || !pool->workerPrefab) {
        Log::Error("UpgradeManager {0}: no worker template (PoolingManager.workerPrefab); no worker hired.", name());
        return false;
    }
    if (!workers) {
        Log::Error("UpgradeManager {0}: no WorkerManager in the scene; no worker hired.", name());
        return false;
    }
    return true;
}

WorkerBehaviour* UpgradeManager::CreateWorker() {
    if (!CanHire()) return nullptr;
    // The hub is used without a test because CanHire has just found a WorkerManager through it.
    GameManager* hub = GameManager::Instance.Get();
    PoolingManager* pool = hub->poolingManager() ? hub->poolingManager() : PoolingManager::Instance.Get();
    WorkerManager* workers = hub->workerManager();
    // Without a spawn point the worker appears at the world origin. The quaternion below has w =
    // 1, which means no rotation.
    const glm::vec3 at = workers->workerSpawnPoint ? workers->workerSpawnPoint->position() : glm::vec3(0.0f);
    GameObject* clone = Instantiate(pool->workerPrefab.Get(), at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    WorkerBehaviour* worker = clone ? clone->GetComponent<WorkerBehaviour>() : nullptr;
    if (!worker) {
        Log::Error("UpgradeManager {0}: the worker template {1} has no WorkerBehaviour.", name(),
                   pool->workerPrefab->name());
        // A clone without the component could not be managed as a worker, so it is removed instead
        // of staying in the scene.
        if (clone) Destroy(clone);
        return nullptr;
    }
    // Joining this list is what lets later speed and capacity purchases reach the worker. Bonuses
    // already bought are left to the caller.
    workers->workers.emplace_back(worker);
    return worker;
}

void UpgradeManager::OnStaffHire(UpgradeOption& upgradeOverlays, int /*index*/) {
    if (!CanHire()) return;  // checked before any money is taken
    if (!Spend(upgradeOverlays)) return;
    WorkerBehaviour* worker = CreateWorker();
    upgradeOverlays.cashAmount =
        UpgradeOption::NextPrice(upgradeOverlays.cashAmount, upgradeOverlays.cashAmountUpGradeMultiplier);
    // The clone starts with the template's figures, so the bonus held in each staff row's value is
    // added on top. If a row is missing, the template's figure stands.
    if (worker) {
        if (const UpgradeOption* speed = Row(staffOptions, kStaffSpeedRow))
            worker->moveSpeed(worker->moveSpeed() + speed->value);
        if (const UpgradeOption* capacity = Row(staffOptions, kStaffCapacityRow))
            worker->maxCapacity(worker->maxCapacity() + static_cast<int>(capacity->value));
    }
    LoadUiOptions();
    UpdateAllBts();
}

void UpgradeManager::OnStaffSpeedUpgrade(UpgradeOption& upgradeOverlays, int /*index*/) {
    if (!Spend(upgradeOverlays)) return;
    // The gathered value is read by OnStaffHire, while workers already present get just the new
    // step: with a step of 0.5, a third purchase adds 0.5 to each, not 1.5.
    upgradeOverlays.value += upgradeOverlays.upGradeMultiplier;
    // Entries whose worker is gone are skipped. With no workers at all the level is still bought
    // and counts for those who come later.
    if (GameManager* hub = GameManager::Instance.Get())
        if (WorkerManager* workers = hub->workerManager())
            for (const Ref<WorkerBehaviour>& w : workers->workers)
                if (WorkerBehaviour* worker = w.Get()) worker->moveSpeed(worker->moveSpeed() + upgradeOverlays.upGradeMultiplier);
    FinishPurchase(upgradeOverlays);
}

void UpgradeManager::OnStaffCapacityUpgrade(UpgradeOption& upgradeOverlays, int /*index*/) {
    if (!Spend(upgradeOverlays)) return;
    upgradeOverlays.value += upgradeOverlays.upGradeMultiplier;
    if (GameManager* hub = GameManager::Instance.Get())
        if (WorkerManager* workers = hub->workerManager())
            for (const Ref<WorkerBehaviour>& w : workers->workers)
                if (WorkerBehaviour* worker = w.Get()) {
                    worker->maxCapacity(worker->maxCapacity() + 1);
                    // A trace of a purchase that worked, so an info line, not an error.
                    Log::Info("Upgrade capacity: {0}", worker->maxCapacity());
                }
    FinishPurchase(upgradeOverlays);
}

void UpgradeManager::OnRvButtonClick(int index) {
    if (lessonHold_.active) return;
    if (currType == UpgradeType::Manager) OnManagerRvClick(index);
    else if (currType == UpgradeType::Staff) OnStaffRvClick(index);
}

void UpgradeManager::OnManagerRvClick(int /*index*/) {}
void UpgradeManager::OnStaffRvClick(int /*index*/) {}

// ---- panel ---------------------------------------------------------------------------------

bool UpgradeManager::isPanelOpen() const { return profilePanel && profilePanel->gameObject()->activeSelf(); }

void UpgradeManager::SetJoystickShown(bool shown) {
    if (PlayerController* player = playerController.Get())
        if (Transform* panel = player->playerControllerData.joystickPanel.Get()) panel->gameObject()->SetActive(shown);
}

// Punches the scale of btnT and runs action when the punch ends. Without a transform the action
// runs at once, so a panel that lacks the button or the card still opens and closes.
Tween UpgradeManager::BtnEffect(Transform* btnT, float punchOffset, std::function<void()> action) {
    if (!btnT) {
        if (action) action();
        return Tween();
    }
    Tween punch = Tweens::DOPunchScale(btnT, glm::vec3(punchOffset), kPunchTime, 1, 0.2f).SetEase(Ease::OutBounce);
    if (action) punch.OnComplete(std::move(action));
    return punch;
}

void UpgradeManager::OpenPanel() {
    // Another modal panel is open, or this one is on its way: the tap is ignored.
    if (UiManager::bIsUiOn || animating_ || isPanelOpen()) return;
    // Set before the punch starts, because the panel becomes active only at its end; a second tap
    // in between would otherwise start a second opening.
    animating_ = true;
    SetJoystickShown(false);
    Ref<UpgradeManager> self(this);
    BtnEffect(TransformOf(profileBtn), 0.2f, [self] {
        UpgradeManager* m = self.Get();
        if (!m) return;
        for (CommonProperties& row : m->commonProperties) {
            // Rows and buttons start from nothing so that LoadWithUiEffect can grow them in once
            // the card has finished its punch.
            if (Transform* t = row.mainT.Get()) t->SetLocalScale(glm::vec3(0.0f));
            if (Transform* t = TransformOf(row.cashBtn)) t->SetLocalScale(glm::vec3(0.0f));
            if (Transform* t = TransformOf(row.rvBtn)) t->SetLocalScale(glm::vec3(0.0f));
        }
        // Closing shrinks the card to 0, so it needs its full scale back before it is shown and
        // punched.
        if (Transform* bg = m->mainBgPanel.Get()) bg->SetLocalScale(glm::vec3(1.0f));
        // Filled while the panel is still hidden, so old prices are not seen when it appears.
        m->LoadUiOptions();
        if (Transform* panel = m->profilePanel.Get()) panel->gameObject()->SetActive(true);
        UiManager::bIsUiOn = true;
        // From here the close button answers again, although the card is still punching and the
        // rows have yet to grow in.
        m->animating_ = false;
        BtnEffect(m->mainBgPanel.Get(), 0.05f, [self] {
            if (self) self->LoadWithUiEffect();
        });
    });
}

void UpgradeManager::LoadWithUiEffect() {
    // A second run (a tab chosen while the panel is still opening) takes over from the
    // first: a punch left running would come back to a half-grown scale.
    const std::string id = "UpgradeRowsIn" + std::to_string(InstanceId());
    TweenManager::Kill(id);
    for (std::size_t i = 0; i < commonProperties.size(); ++i) {
        Ref<Transform> row = commonProperties[i].mainT;
        Ref<Transform> buy(TransformOf(commonProperties[i].cashBtn));
        Ref<Transform> rv(TransformOf(commonProperties[i].rvBtn));
        // The id covers the delayed starts only. The scale tweens they have already launched carry
        // no id and must be stopped through their transforms.
        for (Transform* t : {row.Get(), buy.Get(), rv.Get()})
            if (t) TweenManager::KillTarget(t);
        // Rows start one stagger apart, the first without delay. In each row the buy button grows
        // after the row and the video button after the buy button, or straight after the row when
        // there is no buy button.
        Tweens::DelayedCall(kRowStagger * static_cast<float>(i), [row, buy, rv] {
            if (!row) return;
            Tweens::DOScale(row.Get(), 1.0f, kRowInTime).OnComplete([row, buy, rv] {
                if (buy) {
                    Tweens::DOScale(buy.Get(), 1.0f, kButtonInTime).OnComplete([rv] {
                        if (rv) Tweens::DOScale(rv.Get(), 1.0f, kButtonInTime);
                    });
                } else if (rv) {
                    Tweens::DOScale(rv.Get(), 1.0f, kButtonInTime);
                }
                // The punch waits for the row to reach full scale, because it swings around the
                // scale it starts from.
                if (row) Tweens::DOPunchScale(row.Get(), glm::vec3(0.1f), kRowPunchTime, 2, 0.2f);
            });
        })
            .SetTarget(this)
            .SetId(id);
    }
}

void UpgradeManager::OnCloseBtnClick() {
    // A second tap during the closing, or one while the opening punch runs, is ignored.
    if (animating_ || !isPanelOpen()) return;
    animating_ = true;
    SetJoystickShown(true);
    Ref<UpgradeManager> self(this);
    BtnEffect(mainBgPanel.Get(), 0.1f, [self] {
        UpgradeManager* m = self.Get();
        if (!m) return;
        // Shared by both endings below, so the flags are cleared with or without a card. If
        // animating_ stayed set, OpenPanel would ignore later taps.
        auto hide = [self] {
            UpgradeManager* mm = self.Get();
            if (!mm) return;
            if (Transform* panel = mm->profilePanel.Get()) panel->gameObject()->SetActive(false);
            UiManager::bIsUiOn = false;
            mm->animating_ = false;
        };
        if (Transform* bg = m->mainBgPanel.Get())
            Tweens::DOScale(bg, 0.0f, kCloseTime).OnComplete(hide);
        else
            hide();
    });
}

void UpgradeManager::OnUpgradeTypeButtonClick(UpgradeType upgradeType, Button* tab) {
    if (!lessonHold_.AllowsTab(upgradeType)) return;
    // Must be set first: the label colours, the list to draw and the row hold are all chosen by
    // currType.
    currType = upgradeType;
    UpgradeManager::SlideSelection(selectionImgT.Get(), tab, kTabTime);
    UpdateButtonColors();
    // The rows are already at full scale when the panel has been open for a while, so a tab change
    // then shows just their punch.
    LoadWithUiEffect();
    LoadUiOptions();
}

Tween UpgradeManager::SlideSelection(Transform* selection, Button* tab, float time) {
    if (!selection || !tab) return Tween();
    // An earlier slide still running would pull the highlight towards the other tab at the same
    // time.
    TweenManager::KillTarget(selection);
    RectTransform* sel = RectTransform::Of(selection->gameObject());
    RectTransform* target = RectTransform::Of(tab->gameObject());
    // Without layout: to the tab's place beside it, or in world space from another parent.
    if (!sel || !target) {
        // Local positions can be compared only under one parent; otherwise the move is made in
        // world space.
        if (selection->parent() == tab->transform()->parent())
            return Tweens::DOLocalMove(selection, tab->transform()->localPosition(), time);
        return Tweens::DOMove(selection, tab->transform()->position(), time);
    }
    // The tween writes through this Ref and is tagged with selection, which is how the KillTarget
    // above finds it on the next tab choice.
    Ref<RectTransform> ref(sel);
    // The two share a parent in the panels; any other parent would need a conversion.
    return Tweens::To<glm::vec2>(
               [ref] { return ref ? ref->anchoredPosition : glm::vec2(0.0f); },
               [ref](glm::vec2 v) {
                   if (ref) ref->anchoredPosition = v;
               },
               target->anchoredPosition, time)
        .SetTarget(selection);
}

// Black marks the chosen tab and white the other. A currType that is neither leaves both labels
// white.
void UpgradeManager::UpdateButtonColors() {
    TweenTextColor(opstion_1_Txt.Get(), currType == UpgradeType::Manager ? kTabOn : kTabOff, kTabTime);
    TweenTextColor(opstion_2_Txt.Get(), currType == UpgradeType::Staff ? kTabOn : kTabOff, kTabTime);
}

// ---- saving --------------------------------------------------------------------------------

std::vector<UpgradeOption> UpgradeManager::SaveUpgradeOptions(const std::vector<UpgradeOption>& options) {
    return options;
}

void UpgradeManager::SaveData() {
    // Before the saved record has been read, saving would overwrite it with starting values.
    if (!loaded_) return;
    UpgraderData data;
    data.managerOptions = SaveUpgradeOptions(managerOptions);
    data.staffOptions = SaveUpgradeOptions(staffOptions);
    KeyValueStore::Instance().SetString(SaveKey(), data.ToJson());
}

void UpgradeManager::LoadData() {
    // Set before the early returns, so a first run without a record, or one with an unreadable
    // record, can still save its progress.
    loaded_ = true;
    KeyValueStore& store = KeyValueStore::Instance();
    const std::string key = SaveKey();
    if (!store.HasKey(key)) return;
    const std::string text = store.GetString(key);
    UpgraderData data;
    std::string error;
    if (!data.FromJson(text, error)) {
        // The record is kept aside, since the next save writes this run's values over it.
        store.SetString(key + ".corrupt", text);
        Log::Error("Saved upgrades {0} cannot be read ({1}); the upgrades start from their first levels. The "
                   "record is kept as {0}.corrupt.",
                   key, error);
        return;
    }
    // Levels go in before the two Apply calls, which read them. Those calls add to the current
    // figures, so loading twice would count the player's bonus twice: base 5 with step 0.5 at
    // level 2 gives 6, then 7.
    LoadUpgradeOptions(data.managerOptions, managerOptions);
    LoadUpgradeOptions(data.staffOptions, staffOptions);
    ApplyManagerUpgrades();
    ApplyStaffUpgrades();
}

void UpgradeManager::LoadUpgradeOptions(const std::vector<UpgradeOption>& savedOptions,
                                        std::vector<UpgradeOption>& targetOptions) {
    // Rows are matched by position. A record of two rows against three in the scene leaves the
    // third at its own level, and reordering the scene's rows would hand levels to the wrong ones.
    const std::size_t n = std::min(savedOptions.size(), targetOptions.size());
    for (std::size_t i = 0; i < n; ++i) {
        const UpgradeOption& s = savedOptions[i];
        UpgradeOption& t = targetOptions[i];
        // Only the level comes from the save; limits, steps and prices are the scene's.
        if (!t.RestoreLevel(s))
            Log::Warning("Saved upgrade {0} row {1} ({2}) held level {3} of {4} at price {5}; restored as level {6} "
                         "of {7} at price {8} from this game's limits.",
                         SaveKey(), i, t.heading, s.currUpVal, s.maxUpVal, s.cashAmount, t.currUpVal, t.maxUpVal,
                         t.cashAmount);
    }
}

void UpgradeManager::ApplyManagerUpgrades() {
    if (managerOptions.empty()) return;
    if (PlayerController* player = playerController.Get()) {
        const UpgradeOption& speed = managerOptions[kPlayerSpeedRow];
        // Adds in one go what the single purchases had added: step 0.5 at level 3 gives 1.5 above
        // the scene's speed.
        player->playerControllerData.maxSpeed += speed.upGradeMultiplier * static_cast<float>(speed.currUpVal);
    }
    if (managerOptions.size() >= 2)
        if (ItemBatchHandler* stack = playerObjectStacking.Get())
            stack->itemStackerSetting.maxCapacity += managerOptions[kPlayerCapacityRow].currUpVal;
}

void UpgradeManager::ApplyStaffUpgrades() {
    if (staffOptions.empty()) return;
    // The hire row's level is the number of workers bought, so level 4 brings back four. The count
    // is fixed now; a hire made while the routine runs creates its own worker and is not repeated.
    spawnRoutine_ = StartRoutine(SpawnHelpers(staffOptions[kHireRow].currUpVal));
}

Routine UpgradeManager::SpawnHelpers(int count) {
    for (int i = 0; i < count; ++i) {
        // The wait comes before each worker, the first included, so three workers arrive after
        // one, two and three intervals. One that cannot be created does not stop the rest.
        co_await Seconds(kSpawnInterval);
        SpawnHelper();
    }
}

// Levels are read when the worker appears, not when loading began. A speed level bought meanwhile
// therefore reaches workers still to come here and those already listed through
// OnStaffSpeedUpgrade, without counting twice for either.
WorkerBehaviour* UpgradeManager::SpawnHelper() {
    WorkerBehaviour* worker = CreateWorker();
    if (!worker) return nullptr;
    if (const UpgradeOption* speed = Row(staffOptions, kStaffSpeedRow))
        worker->moveSpeed(worker->moveSpeed() + speed->upGradeMultiplier * static_cast<float>(speed->currUpVal));
    // One unit per level, the same as OnStaffCapacityUpgrade gives a worker already present.
    if (const UpgradeOption* capacity = Row(staffOptions, kStaffCapacityRow))
        worker->maxCapacity(worker->maxCapacity() + capacity->currUpVal);
    return worker;
}
