/*
 * Runs the cafe's staff upgrade panel: two tabs, chefs and waiters, share one set of row slots,
 * and currType decides which option list fills them. A buy click goes through the lesson hold to
 * the handler for its tab and row, which charges the price, raises the level, sets the next price
 * and saves. At start the saved levels are restored into the scene's lists, and coroutines then
 * re-create the hired staff one by one with their upgrades. Opening and closing are animated, with
 * animating_ and the shared UiManager::bIsUiOn keeping clicks from overlapping.
 */
#include "upgrades/CafeUpgradeManager.h"

#include <algorithm>

#include "cafe/CafeChef.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeWaiter.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/SavedRecord.h"
#include "core/UiManager.h"
#include "log/Log.h"
#include "player/PlayerController.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "shoppers/PoolingManager.h"
#include "storage/KeyValueStore.h"
#include "tween/Ease.h"
#include "tween/TransformTweens.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"
#include "upgrades/UpgradeManager.h"

// The three kRuntime fields are filled by Start from the GameManager, unlike the others, which
// describe the scene's panel and options.
REGISTER_COMPONENT(CafeUpgradeManager, 0, [](auto& t) {
    t.Field("currType", &CafeUpgradeManager::currType);
    t.Field("profilePanel", &CafeUpgradeManager::profilePanel);
    t.Field("mainBgPanel", &CafeUpgradeManager::mainBgPanel);
    t.Field("commonProperties", &CafeUpgradeManager::commonProperties);
    t.Field("chefOptions", &CafeUpgradeManager::chefOptions);
    t.Field("waiterOptions", &CafeUpgradeManager::waiterOptions);
    t.Field("selectionImgT", &CafeUpgradeManager::selectionImgT);
    t.Field("opstion_1_Btn", &CafeUpgradeManager::opstion_1_Btn);
    t.Field("opstion_1_Txt", &CafeUpgradeManager::opstion_1_Txt);
    t.Field("opstion_2_Btn", &CafeUpgradeManager::opstion_2_Btn);
    t.Field("opstion_2_Txt", &CafeUpgradeManager::opstion_2_Txt);
    t.Field("profileBtn", &CafeUpgradeManager::profileBtn);
    t.Field("closeBtn", &CafeUpgradeManager::closeBtn);
    t.Field("valPerUpgrade", &CafeUpgradeManager::valPerUpgrade);
    t.Field("ecoManager", &CafeUpgradeManager::ecoManager, kRuntime);
    t.Field("playerController", &CafeUpgradeManager::playerController, kRuntime);
    t.Field("gameManager", &CafeUpgradeManager::gameManager, kRuntime);
    t.Operation("OpenPanel", &CafeUpgradeManager::OpenPanel);
    t.Operation("OnCloseBtnClick", &CafeUpgradeManager::OnCloseBtnClick);
    t.Operation("SaveData", &CafeUpgradeManager::SaveData);
});

namespace {

// The selected tab's label turns black and the other one white.
constexpr Color kCafeTabOn{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kCafeTabOff{1.0f, 1.0f, 1.0f, 1.0f};

Transform* ButtonTransform(const Ref<Button>& b) { return b ? b->transform() : nullptr; }

// The setter holds a Ref rather than the raw pointer, so a label destroyed while its colour is
// still changing is skipped instead of written to.
void TweenTabTextColor(Text* text, const Color& to, float duration) {
    if (!text) return;
    Ref<Text> label(text);
    Tweens::Value<Color>(text->color, to, duration,
                         [label](Color c) {
                             if (label) label->color = c;
                         })
        .SetTarget(text);
}

// The saved record: {"chefOptions": [...], "waiterOptions": [...]}, a missing list reads as
// empty. False with `error` saying what is wrong.
bool ReadRecord(const std::string& text, std::vector<UpgradeOption>& chefs, std::vector<UpgradeOption>& waiters,
                std::string& error) {
    // A failure in the waiter list can leave the chef list already filled, so the caller must
    // ignore both lists when this returns false. LoadData does so by reading into locals.
    nlohmann::json j;
    if (!SavedRecord::ParseObject(text, j, error)) return false;
    if (auto it = j.find("chefOptions"); it != j.end())
        if (!UpgradeOption::ListFromJson(*it, "chefOptions", chefs, error)) return false;
    if (auto it = j.find("waiterOptions"); it != j.end())
        if (!UpgradeOption::ListFromJson(*it, "waiterOptions", waiters, error)) return false;
    return true;
}

}  // namespace

CafeUpgradeManager::CafeUpgradeManager() = default;
CafeUpgradeManager::~CafeUpgradeManager() = default;

// The key joins the object's name and the active scene's name: an object "CafePanel" in a scene
// "Main" saves under "CafePanel_Data_Main". Renaming either one makes existing saves unreachable
// under the new key.
std::string CafeUpgradeManager::SaveKey() const {
    Engine& e = Engine::Get();
    const std::string sceneName = e.HasActiveScene() ? e.scene().name() : std::string();
    return gameObject()->name() + "_Data_" + sceneName;
}

// ---- set-up --------------------------------------------------------------------------------

void CafeUpgradeManager::Start() {
    // The order matters: the economy manager must be known before the buttons are judged
    // affordable, and the saved levels must be in place before UpdateAllBts draws the rows.
    GameManager* hub = GameManager::Instance.Get();
    gameManager = hub;
    ecoManager = hub ? hub->economyManager() : nullptr;
    playerController = hub ? hub->playerController() : nullptr;
    LoadData();
    LoadButtons();
    UpdateAllBts();
}

// Saves on the way into the background only, since a paused app may be ended without a quit call.
// Resuming changes nothing.
void CafeUpgradeManager::OnApplicationPause(bool paused) {
    if (paused) SaveData();
}

void CafeUpgradeManager::OnApplicationQuit() { SaveData(); }

// Meant to run once, from Start: a second run would add every listener again, and one click would
// then buy twice. Each listener holds a Ref to this component and checks it, so a click that
// outlives the panel does nothing. The row index is copied into its listener because the loop
// variable is gone by the time of the click.
void CafeUpgradeManager::LoadButtons() {
    Ref<CafeUpgradeManager> self(this);
    if (Button* b = profileBtn.Get())
        b->onClick.Add([self] {
            if (self) self->OpenPanel();
        });
    if (Button* b = opstion_1_Btn.Get()) {
        Ref<Button> tab(b);
        b->onClick.Add([self, tab] {
            if (self) self->OnUpgradeTypeButtonClick(UpgradeType::Chef, tab.Get());
        });
    }
    if (Button* b = opstion_2_Btn.Get()) {
        Ref<Button> tab(b);
        b->onClick.Add([self, tab] {
            if (self) self->OnUpgradeTypeButtonClick(UpgradeType::Waiter, tab.Get());
        });
    }
    for (std::size_t i = 0; i < commonProperties.size(); ++i) {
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
            // The lesson hold is checked here and not in OnCloseBtnClick, so during a lesson the
            // player cannot close the panel while code calling OnCloseBtnClick directly still can.
            if (self && !self->lessonHold_.active) self->OnCloseBtnClick();
        });
}

// ---- rows ----------------------------------------------------------------------------------

std::vector<UpgradeOption>* CafeUpgradeManager::GetCurrentOptions() {
    // Any other upgrade type gives null, which the callers take as having no rows to show.
    switch (currType) {
        case UpgradeType::Chef: return &chefOptions;
        case UpgradeType::Waiter: return &waiterOptions;
        default: return nullptr;
    }
}

void CafeUpgradeManager::LoadUiOptions() {
    if (std::vector<UpgradeOption>* options = GetCurrentOptions()) LoadOptionsForType(*options);
}

void CafeUpgradeManager::LoadOptionsForType(std::vector<UpgradeOption>& options) {
    for (std::size_t i = 0; i < options.size(); ++i) CommonLoad(options[i], static_cast<int>(i));
}

// An option with no slot on the panel is skipped, so the list may be longer than the panel. The
// lesson hold is applied after Load, so that it has the last word on how the slot looks.
void CafeUpgradeManager::CommonLoad(const UpgradeOption& option, int index) {
    if (index < 0 || index >= static_cast<int>(commonProperties.size())) return;
    CommonProperties& slot = commonProperties[static_cast<std::size_t>(index)];
    slot.Load(option, valPerUpgrade, ecoManager.Get());
    lessonHold_.Apply(slot, currType, index);
}

// Run after anything that changes prices, levels, the tab or the hold. Affordability is set first
// and CommonLoad comes second, so that the lesson hold is laid over the result. Without an economy
// manager the buy buttons are set to not interactable.
void CafeUpgradeManager::UpdateAllBts() {
    EconomyManager* eco = ecoManager.Get();
    if (std::vector<UpgradeOption>* options = GetCurrentOptions()) {
        for (std::size_t i = 0; i < options->size(); ++i) {
            if (i < commonProperties.size())
                commonProperties[i].SetBuyInteractable(eco && eco->bCanWeSpendMoney((*options)[i].cashAmount));
            CommonLoad((*options)[i], static_cast<int>(i));
        }
    }
}

// Limits the panel to one tab and one row until ReleaseLessonHold. It neither opens the panel nor
// switches currType, so a lesson has to bring the player to that tab by other means. A new hold
// replaces the one before it.
void CafeUpgradeManager::HoldForLesson(UpgradeType tab, int row) {
    lessonHold_ = UpgradeLessonHold{true, tab, row};
    ApplyLessonHoldToButtons();
    UpdateAllBts();
}

// Returns early when nothing is held, so it can be called more than once. The tabs and close
// button are refreshed with the cleared hold, then the rows are redrawn without it.
void CafeUpgradeManager::ReleaseLessonHold() {
    if (!lessonHold_.active) return;
    lessonHold_ = UpgradeLessonHold{};
    ApplyLessonHoldToButtons();
    UpdateAllBts();
}

void CafeUpgradeManager::ApplyLessonHoldToButtons() {
    lessonHold_.ApplyButtons(opstion_1_Btn.Get(), UpgradeType::Chef, opstion_2_Btn.Get(), UpgradeType::Waiter, closeBtn.Get());
}

// Sets the buy buttons regardless of price; the next UpdateAllBts judges the current tab's rows by
// the player's money again.
void CafeUpgradeManager::SetBtnState(bool state) {
    for (CommonProperties& row : commonProperties) row.SetBuyInteractable(state);
}

// The pointer leads into the vector itself, so changes made through it are what SaveData writes.
// It must not be kept across a resize of the list.
UpgradeOption* CafeUpgradeManager::Row(std::vector<UpgradeOption>& options, int index) {
    if (index < 0 || index >= static_cast<int>(options.size())) return nullptr;
    return &options[static_cast<std::size_t>(index)];
}

// ---- purchases -----------------------------------------------------------------------------

void CafeUpgradeManager::OnCashButtonClick(int index) {
    // Checked again at the click, so a row outside the lesson cannot be bought even if its button
    // still reacts.
    if (!lessonHold_.AllowsRow(currType, index)) return;
    if (currType == UpgradeType::Chef) ChefCashClick(index);
    else if (currType == UpgradeType::Waiter) WaiterCashClick(index);
}

// The row's position alone decides what is bought, so the scene's list must keep the order of the
// kHireRow, kSpeedRow and kThirdRow indexes. Saving comes last so that the record holds the new
// level and price; it also happens when the purchase was refused.
void CafeUpgradeManager::ChefCashClick(int index) {
    if (UpgradeOption* o = Row(chefOptions, index)) {
        if (index == kHireRow) OnChefHire(*o, index);
        else if (index == kSpeedRow) OnChefSpeedUpgrade(*o, index);
        else if (index == kThirdRow) OnChefEfficiencyUpgrade(*o, index);
    }
    SaveData();
}

void CafeUpgradeManager::WaiterCashClick(int index) {
    if (UpgradeOption* o = Row(waiterOptions, index)) {
        if (index == kHireRow) OnWaiterHire(*o, index);
        else if (index == kSpeedRow) OnWaiterSpeedUpgrade(*o, index);
        else if (index == kThirdRow) OnWaiterCapacityUpgrade(*o, index);
    }
    SaveData();
}

// All checks come before the money is taken, so false means that nothing has changed: a maxed row,
// a missing economy manager or too little money. On success the level is already raised but
// cashAmount is still the price just paid, which FinishPurchase needs.
bool CafeUpgradeManager::Spend(UpgradeOption& option) {
    EconomyManager* eco = ecoManager.Get();
    if (option.IsMaxed() || !eco || !eco->bCanWeSpendMoney(option.cashAmount)) return false;
    eco->SpendMoney(option.cashAmount);
    option.currUpVal += 1;
    return true;
}

// Must follow a successful Spend, because the next price is worked out from the one just paid;
// calling it after a refusal would raise the price for nothing. Both the rows and the
// affordability of every row are then refreshed, since the spent money may put other rows out of
// reach.
void CafeUpgradeManager::FinishPurchase(UpgradeOption& option) {
    option.cashAmount = UpgradeOption::NextPrice(option.cashAmount, option.cashAmountUpGradeMultiplier);
    LoadUiOptions();
    UpdateAllBts();
}

// Tells whether a hire can be carried out at all and returns the template for it. It also insists
// on a CafeManager, which is what lets CreateChef and CreateWaiter use that manager without
// checking it again. The hub's pool is preferred, with the PoolingManager singleton as the
// fallback.
GameObject* CafeUpgradeManager::StaffTemplate(bool chef) const {
    GameManager* hub = GameManager::Instance.Get();
    PoolingManager* pool = hub && hub->poolingManager() ? hub->poolingManager() : PoolingManager::Instance.Get();
    GameObject* prefab = pool ? (chef ? pool->chefPrefab.Get() : pool->waiterPrefab.Get()) : nullptr;
    if (!prefab) {
        Log::Error("CafeUpgradeManager {0}: no {1} template (PoolingManager.{2}); no one hired.", name(),
                   chef ? "chef" : "waiter", chef ? "chefPrefab" : "waiterPrefab");
        return nullptr;
    }
    if (!hub || !hub->cafeManager()) {
        Log::Error("CafeUpgradeManager {0}: no CafeManager in the scene; no one hired.", name());
        return nullptr;
    }
    return prefab;
}

GameObject* CafeUpgradeManager::CloneStaff(GameObject* prefab) {
    GameManager* hub = GameManager::Instance.Get();
    PoolingManager* pool = hub && hub->poolingManager() ? hub->poolingManager() : PoolingManager::Instance.Get();
    // Without a spawn point the clone appears at the world origin. The rotation's first number is
    // w, so 1, 0, 0, 0 means unrotated.
    const glm::vec3 at = pool && pool->spwanForCafeStaffPose ? pool->spwanForCafeStaffPose->position() : glm::vec3(0.0f);
    return Instantiate(prefab, at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

CafeChef* CafeUpgradeManager::CreateChef() {
    GameObject* prefab = StaffTemplate(true);
    if (!prefab) return nullptr;
    GameObject* clone = CloneStaff(prefab);
    CafeChef* chef = clone ? clone->GetComponent<CafeChef>() : nullptr;
    if (!chef) {
        Log::Error("CafeUpgradeManager {0}: the chef template {1} has no CafeChef.", name(), prefab->name());
        // The clone is removed again, or a figure that no list knows would be left standing in the
        // cafe.
        if (clone) Destroy(clone);
        return nullptr;
    }
    // The chef lists itself when first enabled; a disabled template's clone is listed here.
    CafeManager* cafe = GameManager::Instance->cafeManager();
    if (std::none_of(cafe->cafeChefs.begin(), cafe->cafeChefs.end(),
                     [chef](const Ref<Component>& c) { return c.Get() == chef; }))
        cafe->cafeChefs.emplace_back(chef);
    return chef;
}

// Follows the same path as CreateChef: template check, clone, component check, then entry in the
// manager's list. Null means that no waiter was added and no clone was kept.
CafeWaiter* CafeUpgradeManager::CreateWaiter() {
    GameObject* prefab = StaffTemplate(false);
    if (!prefab) return nullptr;
    GameObject* clone = CloneStaff(prefab);
    CafeWaiter* waiter = clone ? clone->GetComponent<CafeWaiter>() : nullptr;
    if (!waiter) {
        Log::Error("CafeUpgradeManager {0}: the waiter template {1} has no CafeWaiter.", name(), prefab->name());
        if (clone) Destroy(clone);
        return nullptr;
    }
    GameManager::Instance->cafeManager()->cafeWaiters.emplace_back(waiter);
    return waiter;
}

void CafeUpgradeManager::OnChefHire(UpgradeOption& upgradeOverlays, int /*index*/) {
    // Checked before any money is taken, so a scene without a template sells nothing.
    if (!StaffTemplate(true)) return;
    if (!Spend(upgradeOverlays)) return;
    // A chef hired here starts with the template's own speed and capacity; the bought levels are
    // added only in SpawnHelper, when the staff are re-created.
    CreateChef();
    FinishPurchase(upgradeOverlays);
}

void CafeUpgradeManager::OnWaiterHire(UpgradeOption& upgradeOverlays, int /*index*/) {
    // The template is checked before Spend for the same reason as with chefs: the player must not
    // pay for a waiter who cannot appear.
    if (!StaffTemplate(false)) return;
    if (!Spend(upgradeOverlays)) return;
    CreateWaiter();
    FinishPurchase(upgradeOverlays);
}

// Speed, efficiency and capacity levels are applied to the staff re-created at the next
// start; a purchase only records them.
void CafeUpgradeManager::OnChefSpeedUpgrade(UpgradeOption& upgradeOverlays, int /*index*/) {
    if (!Spend(upgradeOverlays)) return;
    // value grows by one step with each level, but SpawnHelper does not read it: it works the
    // speed out again from the step and the level.
    upgradeOverlays.value += upgradeOverlays.upGradeMultiplier;
    FinishPurchase(upgradeOverlays);
}

void CafeUpgradeManager::OnChefEfficiencyUpgrade(UpgradeOption& upgradeOverlays, int /*index*/) {
    if (!Spend(upgradeOverlays)) return;
    upgradeOverlays.value += upgradeOverlays.upGradeMultiplier;
    FinishPurchase(upgradeOverlays);
}

void CafeUpgradeManager::OnWaiterSpeedUpgrade(UpgradeOption& upgradeOverlays, int /*index*/) {
    if (!Spend(upgradeOverlays)) return;
    upgradeOverlays.value += upgradeOverlays.upGradeMultiplier;
    FinishPurchase(upgradeOverlays);
}

void CafeUpgradeManager::OnWaiterCapacityUpgrade(UpgradeOption& upgradeOverlays, int /*index*/) {
    if (!Spend(upgradeOverlays)) return;
    upgradeOverlays.value += upgradeOverlays.upGradeMultiplier;
    FinishPurchase(upgradeOverlays);
}

void CafeUpgradeManager::OnRvButtonClick(int index) {
    if (lessonHold_.active) return;
    if (currType == UpgradeType::Chef) OnChefRvClick(index);
    else if (currType == UpgradeType::Waiter) OnWaiterRvClick(index);
}

void CafeUpgradeManager::OnChefRvClick(int /*index*/) {}
void CafeUpgradeManager::OnWaiterRvClick(int /*index*/) {}

// ---- panel ---------------------------------------------------------------------------------

bool CafeUpgradeManager::isPanelOpen() const { return profilePanel && profilePanel->gameObject()->activeSelf(); }

// Does nothing without a player or a joystick panel, so the upgrade panel also works in a scene
// that has neither.
void CafeUpgradeManager::SetJoystickShown(bool shown) {
    if (PlayerController* player = playerController.Get())
        if (Transform* panel = player->playerControllerData.joystickPanel.Get()) panel->gameObject()->SetActive(shown);
}

void CafeUpgradeManager::OpenPanel() {
    // bIsUiOn is static and so shared with other panels, which keeps this one from opening over
    // them. animating_ covers the time between the click and the moment the panel is shown, when
    // neither of the other two checks would stop a second click.
    if (UiManager::bIsUiOn || animating_ || isPanelOpen()) return;
    // A trace of the panel opening; logged as info since nothing is wrong.
    Log::Info("Cafe upgrade panel {0} opens", name());
    animating_ = true;
    SetJoystickShown(false);
    Ref<CafeUpgradeManager> self(this);
    UpgradeManager::BtnEffect(ButtonTransform(profileBtn), 0.2f, [self] {
        CafeUpgradeManager* m = self.Get();
        if (!m) return;
        // Rows and buttons are shrunk to nothing while the panel is still hidden, so they do not
        // flash at full size before LoadWithUiEffect grows them.
        for (CommonProperties& row : m->commonProperties) {
            if (Transform* t = row.mainT.Get()) t->SetLocalScale(glm::vec3(0.0f));
            if (Transform* t = ButtonTransform(row.cashBtn)) t->SetLocalScale(glm::vec3(0.0f));
            if (Transform* t = ButtonTransform(row.rvBtn)) t->SetLocalScale(glm::vec3(0.0f));
        }
        // Closing leaves the background at scale 0, so it has to be restored or a reopened panel
        // would stay invisible.
        if (Transform* bg = m->mainBgPanel.Get()) bg->SetLocalScale(glm::vec3(1.0f));
        m->LoadUiOptions();
        m->UpdateAllBts();
        if (Transform* panel = m->profilePanel.Get()) panel->gameObject()->SetActive(true);
        UiManager::bIsUiOn = true;
        // Cleared before the rows have finished growing, so the player can close the panel without
        // waiting for them.
        m->animating_ = false;
        UpgradeManager::BtnEffect(m->mainBgPanel.Get(), 0.05f, [self] {
            if (self) self->LoadWithUiEffect();
        });
    });
}

// Grows the rows in one after another: row 0 starts at once and row 2 after twice kRowStagger. It
// can be called again while an earlier run is still going, as on a quick tab change, so the
// waiting calls are killed by id and the running tweens by target. The instance number in the id
// keeps one panel from stopping another's rows.
void CafeUpgradeManager::LoadWithUiEffect() {
    const std::string id = "CafeUpgradeRowsIn" + std::to_string(InstanceId());
    TweenManager::Kill(id);
    for (std::size_t i = 0; i < commonProperties.size(); ++i) {
        Ref<Transform> row = commonProperties[i].mainT;
        Ref<Transform> buy(ButtonTransform(commonProperties[i].cashBtn));
        Ref<Transform> rv(ButtonTransform(commonProperties[i].rvBtn));
        for (Transform* t : {row.Get(), buy.Get(), rv.Get()})
            if (t) TweenManager::KillTarget(t);
        Tweens::DelayedCall(kRowStagger * static_cast<float>(i), [row, buy, rv] {
            if (!row) return;
            // Each step starts the next: the row, then its buy button, then its second button,
            // which follows the row directly if there is no buy button. Scaling to a fixed 1 also
            // brings back a row whose earlier punch was cut short.
            Tweens::DOScale(row.Get(), 1.0f, kRowInTime).OnComplete([row, buy, rv] {
                if (buy) {
                    Tweens::DOScale(buy.Get(), 1.0f, kButtonInTime).OnComplete([rv] {
                        if (rv) Tweens::DOScale(rv.Get(), 1.0f, kButtonInTime);
                    });
                } else if (rv) {
                    Tweens::DOScale(rv.Get(), 1.0f, kButtonInTime);
                }
                if (row) Tweens::DOPunchScale(row.Get(), glm::vec3(0.1f), kRowPunchTime, 2, 0.2f);
            });
        })
            .SetTarget(this)
            .SetId(id);
    }
}

// The joystick returns at once, but bIsUiOn stays true until the panel is really hidden, so
// another panel that respects the flag waits for the closing animation.
void CafeUpgradeManager::OnCloseBtnClick() {
    if (animating_ || !isPanelOpen()) return;
    animating_ = true;
    SetJoystickShown(true);
    Ref<CafeUpgradeManager> self(this);
    UpgradeManager::BtnEffect(mainBgPanel.Get(), 0.1f, [self] {
        CafeUpgradeManager* m = self.Get();
        if (!m) return;
        // Has to run with or without a background to shrink: otherwise animating_ would stay true
        // and the panel could be neither closed nor opened again.
        auto hide = [self] {
            CafeUpgradeManager* mm = self.Get();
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

void CafeUpgradeManager::OnUpgradeTypeButtonClick(UpgradeType upgradeType, Button* tab) {
    if (!lessonHold_.AllowsTab(upgradeType)) return;
    // Set before the calls below, since the label colours, the row contents and the prices are all
    // chosen by currType.
    currType = upgradeType;
    UpgradeManager::SlideSelection(selectionImgT.Get(), tab, kTabTime);
    UpdateButtonColors();
    LoadWithUiEffect();
    LoadUiOptions();
    UpdateAllBts();
}

void CafeUpgradeManager::UpdateButtonColors() {
    TweenTabTextColor(opstion_1_Txt.Get(), currType == UpgradeType::Chef ? kCafeTabOn : kCafeTabOff, kTabTime);
    TweenTabTextColor(opstion_2_Txt.Get(), currType == UpgradeType::Waiter ? kCafeTabOn : kCafeTabOff, kTabTime);
}

// ---- saving --------------------------------------------------------------------------------

void CafeUpgradeManager::SaveData() {
    // Before the saved record has been read, saving would overwrite it with starting values.
    if (!loaded_) return;
    // The ordered JSON type writes the lists in the order they are added here, chefs before
    // waiters.
    nlohmann::ordered_json j;
    j["chefOptions"] = UpgradeOption::ListToJson(chefOptions);
    j["waiterOptions"] = UpgradeOption::ListToJson(waiterOptions);
    KeyValueStore::Instance().SetString(SaveKey(), j.dump());
}

void CafeUpgradeManager::LoadData() {
    // Set before the early returns, so a first run without a record, or with an unreadable one,
    // can still save its progress later. In both of those cases no staff are spawned.
    loaded_ = true;
    KeyValueStore& store = KeyValueStore::Instance();
    const std::string key = SaveKey();
    if (!store.HasKey(key)) return;
    const std::string text = store.GetString(key);
    // The record is read into locals so that one that fails halfway leaves the scene's own options
    // untouched.
    std::vector<UpgradeOption> chefs;
    std::vector<UpgradeOption> waiters;
    std::string error;
    if (!ReadRecord(text, chefs, waiters, error)) {
        // The record is kept aside, since the next save writes this run's values over it.
        store.SetString(key + ".corrupt", text);
        Log::Error("Saved cafe upgrades {0} cannot be read ({1}); the cafe upgrades start from their first levels. "
                   "The record is kept as {0}.corrupt.",
                   key, error);
        return;
    }
    LoadUpgradeOptions(chefs, chefOptions);
    LoadUpgradeOptions(waiters, waiterOptions);
    // Called only once both lists hold their restored levels, because the spawning takes its head
    // count from the hire rows.
    ApplyChefUpgrades();
    ApplyWaiterUpgrades();
}

void CafeUpgradeManager::LoadUpgradeOptions(const std::vector<UpgradeOption>& savedOptions,
                                            std::vector<UpgradeOption>& targetOptions) {
    // Rows are matched by position. With three saved rows and four in the scene, the fourth keeps
    // its scene values; saved rows beyond the scene's list are ignored. Reordering the scene's
    // rows would hand a saved level to the wrong upgrade.
    const std::size_t n = std::min(savedOptions.size(), targetOptions.size());
    for (std::size_t i = 0; i < n; ++i) {
        const UpgradeOption& s = savedOptions[i];
        UpgradeOption& t = targetOptions[i];
        // Only the level comes from the save; limits, steps and prices are the scene's.
        if (!t.RestoreLevel(s))
            Log::Warning("Saved cafe upgrade {0} row {1} ({2}) held level {3} of {4} at price {5}; restored as level {6} "
                         "of {7} at price {8} from this game's limits.",
                         SaveKey(), i, t.heading, s.currUpVal, s.maxUpVal, s.cashAmount, t.currUpVal, t.maxUpVal,
                         t.cashAmount);
    }
}

void CafeUpgradeManager::ApplyChefUpgrades() {
    if (chefOptions.empty()) return;
    // The hire row's level is the number of chefs to bring back. It is passed by value, so a chef
    // hired while the others are still arriving raises the level without being spawned a second
    // time.
    chefSpawnRoutine_ = StartRoutine(SpawnHelpers(chefOptions[kHireRow].currUpVal));
}

void CafeUpgradeManager::ApplyWaiterUpgrades() {
    if (waiterOptions.empty()) return;
    waiterSpawnRoutine_ = StartRoutine(SpawnWaiters(waiterOptions[kHireRow].currUpVal));
}

// The wait comes before each chef, the first included: with a level of 3 they appear after one,
// two and three intervals. A count of 0 ends the coroutine at once.
Routine CafeUpgradeManager::SpawnHelpers(int count) {
    for (int i = 0; i < count; ++i) {
        co_await Seconds(kSpawnInterval);
        SpawnHelper();
    }
}

Routine CafeUpgradeManager::SpawnWaiters(int count) {
    for (int i = 0; i < count; ++i) {
        co_await Seconds(kSpawnInterval);
        SpawnWaiter();
    }
}

// Adds the bought levels to the template's own figures. A speed step of 0.5 at level 3 adds 1.5,
// while the third row adds one unit of capacity per level whatever its step is. The levels are
// read when the chef appears, so an upgrade bought while the spawning is under way reaches those
// still to come.
CafeChef* CafeUpgradeManager::SpawnHelper() {
    CafeChef* chef = CreateChef();
    if (!chef) return nullptr;
    if (const UpgradeOption* speed = Row(chefOptions, kSpeedRow))
        chef->moveSpeed(chef->moveSpeed() + speed->upGradeMultiplier * static_cast<float>(speed->currUpVal));
    if (const UpgradeOption* efficiency = Row(chefOptions, kThirdRow))
        chef->maxCapacity(chef->maxCapacity() + efficiency->currUpVal);
    return chef;
}

// The waiter version of SpawnHelper, with the same sums: a template capacity of 2 with the third
// row at level 3 gives 5. A missing speed or capacity row leaves that figure as the template has
// it.
CafeWaiter* CafeUpgradeManager::SpawnWaiter() {
    CafeWaiter* waiter = CreateWaiter();
    if (!waiter) return nullptr;
    if (const UpgradeOption* speed = Row(waiterOptions, kSpeedRow))
        waiter->moveSpeed(waiter->moveSpeed() + speed->upGradeMultiplier * static_cast<float>(speed->currUpVal));
    if (const UpgradeOption* capacity = Row(waiterOptions, kThirdRow))
        waiter->maxCapacity(waiter->maxCapacity() + capacity->currUpVal);
    return waiter;
}
