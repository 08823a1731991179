#pragma once
// The supermarket's upgrade panel, and the owner of everything bought in it. Its Manager tab
// sells the player's walking speed, carrying capacity and profit; its Staff tab hires stock
// workers and raises the speed and capacity of all of them. Every row is an UpgradeOption:
// buying it spends its price, raises its level, applies its effect at once and multiplies its
// price. Levels and prices are saved as one JSON text under SaveKey (this object's name,
// "_Data_", the scene's name); at the next start the player's boosts are applied again and
// the hired workers are re-created one by one, 1.3 s apart.
//
// The panel opens from the HUD's profile button and closes with its close button; while it
// is open the joystick is hidden and UiManager::bIsUiOn is set. An alert badge outside the
// panel shows while the money would pay for some row that is not complete.
//
// The cafe's panel is the same machinery on its own rows: the row records (UpgradeOption,
// CommonProperties), the price rule (UpgradeOption::NextPrice), the JSON of a row list
// (UpgradeOption::ListToJson / ListFromJson) and the button punch (BtnEffect) are shared.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "tween/Tween.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "upgrades/CommonProperties.h"
#include "upgrades/UpgradeLessonHold.h"
#include "upgrades/UpgradeOption.h"
#include "upgrades/UpgradeType.h"
#include "util/Event.h"

class EconomyManager;
class GameManager;
class ItemBatchHandler;
class PlayerController;
class WorkerBehaviour;

class UpgradeManager : public Component {
public:
    static constexpr float kSpawnInterval = 1.3f;  // between two re-created workers at start-up
    static constexpr float kPunchTime = 0.3f;
    static constexpr float kRowStagger = 0.05f;
    static constexpr float kRowInTime = 0.4f;
    static constexpr float kButtonInTime = 0.5f;
    static constexpr float kRowPunchTime = 0.2f;
    static constexpr float kTabTime = 0.2f;
    static constexpr float kCloseTime = 0.1f;

    // Row meanings (index into each tab's options).
    static constexpr int kPlayerSpeedRow = 0, kPlayerCapacityRow = 1, kPlayerProfitRow = 2;
    static constexpr int kHireRow = 0, kStaffSpeedRow = 1, kStaffCapacityRow = 2;

    // Editor values.
    UpgradeType currType = UpgradeType::Manager;  // tab on show: Manager or Staff
    Ref<Transform> profilePanel;                  // root of the panel, shown and hidden
    Ref<Transform> mainBgPanel;                   // the panel's card, scaled in and out
    std::vector<CommonProperties> commonProperties;  // row slots, indexed like the options
    std::vector<UpgradeOption> managerOptions;
    std::vector<UpgradeOption> staffOptions;
    Ref<GameObject> AlertBtn;                     // badge shown while something is affordable
    Ref<Transform> selectionImgT;                 // tab highlight
    Ref<Button> opstion_1_Btn;                    // Manager tab
    Ref<Text> opstion_1_Txt;
    Ref<Button> opstion_2_Btn;                    // Staff tab
    Ref<Text> opstion_2_Txt;
    Ref<Button> profileBtn;                       // opens the panel
    Ref<Button> closeBtn;
    float valPerUpgrade = 0.2f;                   // level-bar fill per level

    // Taken from the hub on the first frame.
    Ref<EconomyManager> ecoManager;
    Ref<PlayerController> playerController;
    Ref<GameManager> gameManager;
    Ref<ItemBatchHandler> playerObjectStacking;   // the player's carried stack

    // This object's name, "_Data_", then the active scene's name.
    std::string SaveKey() const;

    // Fills every row slot from the options of the tab on show.
    virtual void LoadUiOptions();
    void LoadOptionsForType(std::vector<UpgradeOption>& options);
    void CommonLoad(const UpgradeOption& option, int index);
    // The options of the tab on show; nullptr for a tab this panel does not have.
    std::vector<UpgradeOption>* GetCurrentOptions();

    // Slides the tab highlight `selection` over `tab` in `time`. Both are laid out by their
    // RectTransforms (the layout rewrites their Transforms every frame), so the highlight's
    // anchored position is what moves; it ends where the tab is on any screen shape. Without
    // RectTransforms the highlight moves to the tab's world position.
    static Tween SlideSelection(Transform* selection, Button* tab, float time);

    // Money changed: buy buttons and the alert badge follow it.
    void UpdateAllBts();
    // Some row that is not complete has a price the money would pay.
    bool IsAnyButtonInteractable() const;

    // Shows the tab `upgradeType`; the highlight slides to the tab's button `tab`.
    void OnUpgradeTypeButtonClick(UpgradeType upgradeType, Button* tab);
    void OnCashButtonClick(int index);
    void ManagerCashClick(int index);
    void StaffCashClick(int index);

    void OnPlayerSpeedUpgrade(UpgradeOption& upgradeOverlays, int index);
    void OnPlayerCapacityUpgrade(UpgradeOption& upgradeOverlays, int index);
    void OnPlayerProfitUpgrade(UpgradeOption& upgradeOverlays, int index);
    void OnStaffHire(UpgradeOption& upgradeOverlays, int index);
    void OnStaffSpeedUpgrade(UpgradeOption& upgradeOverlays, int index);
    void OnStaffCapacityUpgrade(UpgradeOption& upgradeOverlays, int index);

    // The rewarded-video buttons: no advertising service exists, so they do nothing.
    void OnRvButtonClick(int index);
    void OnManagerRvClick(int index);
    void OnStaffRvClick(int index);

    void OpenPanel();
    void OnCloseBtnClick();
    // Punches `btnT` (0.3 s, one swing) and runs `action` when the punch ends (at once
    // without a transform).
    static Tween BtnEffect(Transform* btnT, float punchOffset, std::function<void()> action);
    void LoadWithUiEffect();
    void UpdateButtonColors();

    // What the profit row grants: the factor a desk's bill for a good is multiplied by
    // (1 + step x level of the Manager tab's profit row).
    float ProfitMultiplier() const;

    void SaveData();
    void LoadData();
    static std::vector<UpgradeOption> SaveUpgradeOptions(const std::vector<UpgradeOption>& options);
    void LoadUpgradeOptions(const std::vector<UpgradeOption>& savedOptions, std::vector<UpgradeOption>& targetOptions);
    void ApplyManagerUpgrades();
    void ApplyStaffUpgrades();
    Routine SpawnHelpers(int count);
    WorkerBehaviour* SpawnHelper();

    // For the tutorial: the hire price, and every buy button on or off.
    float GetLittilData() const;
    void SetBtnState(bool state);

    // A lesson's hold on the panel: only row `row` of tab `tab` can be bought until it is let
    // go; the other tab, the close button and the video buttons do not answer meanwhile.
    void HoldForLesson(UpgradeType tab, int row);
    void ReleaseLessonHold();
    const UpgradeLessonHold& lessonHold() const { return lessonHold_; }

    bool isPanelOpen() const;
    bool loaded() const { return loaded_; }

    UpgradeManager();
    ~UpgradeManager() override;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void LoadButtons();
    // The first two steps of every purchase: false (nothing changes) when the row is
    // complete or the money would not pay; else the price is spent and the level raised.
    bool Spend(UpgradeOption& option);
    // The last two steps: the new price, then the rows and buttons refreshed.
    void FinishPurchase(UpgradeOption& option);
    // The worker template and the manager a hire needs; logs why a hire cannot happen.
    bool CanHire() const;
    WorkerBehaviour* CreateWorker();
    UpgradeOption* Row(std::vector<UpgradeOption>& options, int index);
    void SetJoystickShown(bool shown);

    void ApplyLessonHoldToButtons();

    UpgradeLessonHold lessonHold_;
    bool loaded_ = false;
    bool animating_ = false;  // the panel is opening or closing
    EventToken moneyToken_ = 0;
    RoutineHandle spawnRoutine_;
};
