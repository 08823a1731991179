#pragma once
// The cafe's upgrade panel. Its Chef tab hires chefs and sells their speed and efficiency;
// its Waiter tab hires waiters and sells their speed and capacity. Rows, prices, the panel's
// animations and the saved record work as on the supermarket's panel (same row records, same
// price rule, same JSON shape with the lists "chefOptions" and "waiterOptions", saved under
// this object's name, "_Data_", the scene's name).
//
// Unlike the supermarket panel, speed, efficiency and capacity levels change nobody at
// purchase: they are applied when the hired staff are re-created at the next start, one chef
// every 1.3 s and, side by side, one waiter every 1.3 s. The buy buttons follow the money only
// when the panel opens, when a tab is chosen and after a purchase.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "ui/Button.h"
#include "ui/Text.h"
#include "upgrades/CommonProperties.h"
#include "upgrades/UpgradeLessonHold.h"
#include "upgrades/UpgradeOption.h"
#include "upgrades/UpgradeType.h"

class CafeChef;
class CafeWaiter;
class EconomyManager;
class GameManager;
class PlayerController;

class CafeUpgradeManager : public Component {
public:
    static constexpr float kSpawnInterval = 1.3f;  // between two re-created chefs (or waiters)
    static constexpr float kPunchTime = 0.3f;
    static constexpr float kRowStagger = 0.05f;
    static constexpr float kRowInTime = 0.4f;
    static constexpr float kButtonInTime = 0.5f;
    static constexpr float kRowPunchTime = 0.2f;
    static constexpr float kTabTime = 0.2f;
    static constexpr float kCloseTime = 0.1f;

    // Row meanings (index into each tab's options).
    static constexpr int kHireRow = 0, kSpeedRow = 1, kThirdRow = 2;

    // Editor values.
    UpgradeType currType = UpgradeType::Chef;     // tab on show: Chef or Waiter
    Ref<Transform> profilePanel;                  // root of the panel, shown and hidden
    Ref<Transform> mainBgPanel;                   // the panel's card, scaled in and out
    std::vector<CommonProperties> commonProperties;  // row slots, indexed like the options
    std::vector<UpgradeOption> chefOptions;
    std::vector<UpgradeOption> waiterOptions;
    Ref<Transform> selectionImgT;                 // tab highlight
    Ref<Button> opstion_1_Btn;                    // Chef tab
    Ref<Text> opstion_1_Txt;
    Ref<Button> opstion_2_Btn;                    // Waiter tab
    Ref<Text> opstion_2_Txt;
    Ref<Button> profileBtn;                       // opens the panel
    Ref<Button> closeBtn;
    float valPerUpgrade = 0.2f;                   // level-bar fill per level

    // Taken from the hub on the first frame.
    Ref<EconomyManager> ecoManager;
    Ref<PlayerController> playerController;
    Ref<GameManager> gameManager;

    // This object's name, "_Data_", then the active scene's name.
    std::string SaveKey() const;

    void LoadUiOptions();
    void LoadOptionsForType(std::vector<UpgradeOption>& options);
    void CommonLoad(const UpgradeOption& option, int index);
    // The options of the tab on show; nullptr for a tab this panel does not have.
    std::vector<UpgradeOption>* GetCurrentOptions();
    // Buy buttons follow the money (called on opening, tab choice and purchase only).
    void UpdateAllBts();

    // Shows the tab `upgradeType`; the highlight slides to the tab's button `tab`.
    void OnUpgradeTypeButtonClick(UpgradeType upgradeType, Button* tab);
    void OnCashButtonClick(int index);
    void ChefCashClick(int index);
    void WaiterCashClick(int index);

    void OnChefHire(UpgradeOption& upgradeOverlays, int index);
    void OnChefSpeedUpgrade(UpgradeOption& upgradeOverlays, int index);
    void OnChefEfficiencyUpgrade(UpgradeOption& upgradeOverlays, int index);
    void OnWaiterHire(UpgradeOption& upgradeOverlays, int index);
    void OnWaiterSpeedUpgrade(UpgradeOption& upgradeOverlays, int index);
    void OnWaiterCapacityUpgrade(UpgradeOption& upgradeOverlays, int index);

    // The rewarded-video buttons: no advertising service exists, so they do nothing.
    void OnRvButtonClick(int index);
    void OnChefRvClick(int index);
    void OnWaiterRvClick(int index);

    void OpenPanel();
    void OnCloseBtnClick();
    void LoadWithUiEffect();
    void UpdateButtonColors();
    // For the tutorial: every buy button on or off.
    void SetBtnState(bool state);

    void SaveData();
    void LoadData();
    void LoadUpgradeOptions(const std::vector<UpgradeOption>& savedOptions, std::vector<UpgradeOption>& targetOptions);
    void ApplyChefUpgrades();
    void ApplyWaiterUpgrades();
    Routine SpawnHelpers(int count);
    Routine SpawnWaiters(int count);
    // One re-created chef (or waiter) with the bought levels applied; nullptr when it cannot
    // be created.
    CafeChef* SpawnHelper();
    CafeWaiter* SpawnWaiter();

    // A lesson's hold on the panel: only row `row` of tab `tab` can be bought until it is let
    // go; the other tab, the close button and the video buttons do not answer meanwhile.
    void HoldForLesson(UpgradeType tab, int row);
    void ReleaseLessonHold();
    const UpgradeLessonHold& lessonHold() const { return lessonHold_; }

    bool isPanelOpen() const;
    bool loaded() const { return loaded_; }

    CafeUpgradeManager();
    ~CafeUpgradeManager() override;

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void LoadButtons();
    bool Spend(UpgradeOption& option);
    void FinishPurchase(UpgradeOption& option);
    // The template a hire needs; logs why a hire cannot happen.
    GameObject* StaffTemplate(bool chef) const;
    CafeChef* CreateChef();
    CafeWaiter* CreateWaiter();
    GameObject* CloneStaff(GameObject* prefab);
    UpgradeOption* Row(std::vector<UpgradeOption>& options, int index);
    void SetJoystickShown(bool shown);

    void ApplyLessonHoldToButtons();

    UpgradeLessonHold lessonHold_;
    bool loaded_ = false;
    bool animating_ = false;  // the panel is opening or closing
    RoutineHandle chefSpawnRoutine_;
    RoutineHandle waiterSpawnRoutine_;
};
