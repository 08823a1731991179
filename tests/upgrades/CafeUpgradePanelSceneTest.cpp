// The cafe upgrade panel with chefs and waiters in the real game scene, loaded headless: once
// the cafe and its grill are open, a player taps the board in the cafe, hires a chef on the
// Chef tab and a waiter on the Waiter tab, and the chef runs the grill on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cafe/CafeChef.h"
#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeWaiter.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "items/ItemBatchHandler.h"
#include "items/StoreRack.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "scene/SceneLoader.h"
#include "shoppers/PoolingManager.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"
#include "upgrades/CafeUpgradeManager.h"

namespace {

// Loads the shipped game scene and drives its cafe upgrade panel by object path, so a renamed
// object or a lost reference in the scene data fails here. One test checks the references and the
// room in the staff templates; the other opens the cafe by code, buys through the buttons and then
// lets the simulation run until the hired chef has cooked. Both reach the managers through hub,
// which is set once the scene has loaded and run two frames. The key-value store and the static UI
// and night flags outlive a scene, so they are reset before and after each test.
class CafeUpgradePanelSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KeyValueStore::Instance().Close();  // memory only: a fresh start
        // The store has to be empty before the scene loads, or saved levels and unlocks could
        // change the starting state.
        KeyValueStore::Instance().DeleteAll();
        UiManager::bIsUiOn = false;
        NightManager::isNightActive = false;
        std::vector<std::string> errors;
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a
        // half-loaded scene. The empty check guards errors[0] when loading fails without a
        // message.
        ASSERT_TRUE(SceneLoader::LoadNamedScene("game", scene(), &errors)) << (errors.empty() ? "" : errors[0]);
        Frame();
        Frame();
        hub = GameManager::Instance.Get();
        ASSERT_NE(hub, nullptr);
    }
    void TearDown() override {
        KeyValueStore::Instance().DeleteAll();
        UiManager::bIsUiOn = false;
        NightManager::isNightActive = false;
        EngineTest::TearDown();
    }
    // Tries the loaded scene first and then the persistent one; the result is null when neither
    // has the path.
    static GameObject* Find(const std::string& path) {
        GameObject* go = Engine::Get().scene().Find(path);
        return go ? go : Engine::Get().persistentScene().Find(path);
    }
    // Null means either a missing object or one without a Button, so check the result before
    // clicking.
    static Button* ButtonAt(const std::string& path) {
        GameObject* go = Find(path);
        return go ? go->GetComponent<Button>() : nullptr;
    }

    GameManager* hub = nullptr;
};

TEST_F(CafeUpgradePanelSceneTest, ThePanelAndTheStaffTemplatesAreWired) {
    CafeUpgradeManager* panel = hub->cafeUpgradeManager();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->chefOptions.size(), 3u);
    EXPECT_EQ(panel->waiterOptions.size(), 3u);
    EXPECT_EQ(panel->currType, UpgradeType::Chef);
    // More slots than options are allowed, fewer are not: each of the three rows needs its own
    // slot.
    EXPECT_GE(panel->commonProperties.size(), 3u);
    for (const CommonProperties& row : panel->commonProperties)
        EXPECT_TRUE(row.mainT && row.headingTxt && row.upfillImg && row.cashBtn && row.cashTxt && row.maxBtn);
    EXPECT_TRUE(panel->profileBtn && panel->closeBtn && panel->opstion_1_Btn && panel->opstion_2_Btn);
    EXPECT_TRUE(panel->profilePanel && panel->mainBgPanel && panel->selectionImgT);
    EXPECT_EQ(panel->profileBtn.Get(), ButtonAt("Cafe/UpgradeBoard/Canvas/OpenBtn")) << "opened from the cafe";
    EXPECT_FALSE(Find("Cafe/UpgradeBoard")->activeSelf()) << "shown when the cafe opens";
    EXPECT_EQ(panel->SaveKey(), "CafeUpgradeManager_Data_" + scene().name());

    PoolingManager* pool = hub->poolingManager();
    ASSERT_TRUE(pool && pool->chefPrefab && pool->waiterPrefab && pool->spwanForCafeStaffPose);
    ASSERT_TRUE(pool->chefPrefab->GetComponent<CafeChef>());
    ASSERT_TRUE(pool->waiterPrefab->GetComponent<CafeWaiter>());
    // Capacity rows add one carried dish a level: the templates have room for every level.
    struct Case {
        GameObject* prefab;
        const UpgradeOption& capacity;
    } cases[] = {{pool->chefPrefab.Get(), panel->chefOptions[CafeUpgradeManager::kThirdRow]},
                 {pool->waiterPrefab.Get(), panel->waiterOptions[CafeUpgradeManager::kThirdRow]}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab->name());
        ItemBatchHandler* stack = c.prefab->GetComponentInChildren<ItemBatchHandler>(true);
        ASSERT_TRUE(stack);
        // The stack needs a place for each dish at the top level: a template carrying 3 with 3
        // levels to buy needs at least 6 places.
        EXPECT_LE(stack->itemStackerSetting.maxCapacity + c.capacity.maxUpVal, static_cast<int>(stack->numberOfEmptyObj));
    }
}

TEST_F(CafeUpgradePanelSceneTest, APlayerHiresAChefWhoRunsTheGrillAndAWaiter) {
    CafeUpgradeManager* panel = hub->cafeUpgradeManager();
    CafeManager* cafe = hub->cafeManager();
    ASSERT_TRUE(panel && cafe);
    // What the cafe's and the grill's pads do.
    cafe->Unlocked();
    Find("Cafe/UpgradeBoard")->SetActive(true);
    GameObject* grillObject = Find("Cafe/Kitchen/Grill");
    // The grill is made active before it is told that it is unlocked, and half a second passes
    // before the panel is used.
    grillObject->SetActive(true);
    auto* grill = grillObject->GetComponent<CafeCookingMachine>();
    grill->OnUnlock();
    RunFor(0.5f);

    // Capturing starts here, so the error count at the end covers the purchases and the cooking,
    // not the scene's start-up.
    Log::Capture log;
    EconomyManager* eco = hub->economyManager();
    // Exactly the two hire prices, read before any purchase raises them. A wrong charge for the
    // chef would leave too little for the waiter or a remainder at the end.
    eco->AddMoney(static_cast<float>(panel->chefOptions[0].cashAmount + panel->waiterOptions[0].cashAmount));
    const std::string card = "Hud/Canvas/CafeUpgradeManager/ProfilePanel/Card/";
    Button* open = ButtonAt("Cafe/UpgradeBoard/Canvas/OpenBtn");
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->Click());
    RunFor(1.0f);
    ASSERT_TRUE(panel->isPanelOpen());
    Button* hire = ButtonAt(card + "Row0/BuyBtn");
    ASSERT_NE(hire, nullptr);
    ASSERT_TRUE(hire->IsInteractable());
    ASSERT_TRUE(hire->Click());
    ASSERT_EQ(cafe->cafeChefs.size(), 1u);
    ASSERT_TRUE(ButtonAt(card + "WaiterTab")->Click());
    RunFor(1.0f);
    // This is the same Row0 button as before; with the Waiter tab chosen it now hires a waiter.
    ASSERT_TRUE(hire->Click());
    EXPECT_EQ(eco->TotalMoney, 0.0f);
    ASSERT_EQ(cafe->cafeWaiters.size(), 1u);
    ASSERT_TRUE(ButtonAt(card + "CloseBtn")->Click());
    RunFor(1.0f);
    EXPECT_FALSE(panel->isPanelOpen());

    // Counts the grill's occupied cooking places; above zero means that something has been put on
    // to cook.
    auto cooking = [&] {
        int n = 0;
        for (const auto& s : grill->placementDatas)
            if (s.registerPos.bIsOccupied) ++n;
        return n;
    };
    // No player input follows the closing of the panel, so the food must be brought by the staff.
    // The 60 s is a limit, not a fixed wait.
    ASSERT_TRUE(RunUntil([&] { return cooking() > 0; }, 60.0f)) << "the chef feeds the grill";
    StoreRack* counter = grill->itemReciverStacker.Get();
    ASSERT_TRUE(counter);
    // A dish on the counter shows the whole round: ingredients fetched, cooked and delivered.
    ASSERT_TRUE(RunUntil([&] { return !counter->currentItems.empty(); }, 90.0f)) << "and fills its counter";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
