// The upgrade panel and the stock workers in the real game scene, loaded headless: a player
// taps the profile button, the Staff tab and the hire row's buy button, and the new worker
// restocks the apple rack from its storage shelf on its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "items/ItemBatchHandler.h"
#include "items/PublicRack.h"
#include "items/StoreRack.h"
#include "log/Log.h"
#include "scene/SceneLoader.h"
#include "shoppers/PoolingManager.h"
#include "staff/WorkerBehaviour.h"
#include "staff/WorkerManager.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"
#include "upgrades/UpgradeManager.h"

namespace {

class UpgradePanelSceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KeyValueStore::Instance().Close();  // memory only: a fresh start
        KeyValueStore::Instance().DeleteAll();
        UiManager::bIsUiOn = false;
        std::vector<std::string> errors;
        ASSERT_TRUE(SceneLoader::LoadNamedScene("game", scene(), &errors)) << (errors.empty() ? "" : errors[0]);
        Frame();
        Frame();
        hub = GameManager::Instance.Get();
        ASSERT_NE(hub, nullptr);
    }
    void TearDown() override {
        KeyValueStore::Instance().DeleteAll();
        UiManager::bIsUiOn = false;
        EngineTest::TearDown();
    }
    // The HUD survives scene loads, so it may live in the persistent scene.
    static Button* ButtonAt(const std::string& path) {
        GameObject* go = Engine::Get().scene().Find(path);
        if (!go) go = Engine::Get().persistentScene().Find(path);
        return go ? go->GetComponent<Button>() : nullptr;
    }

    GameManager* hub = nullptr;
};

TEST_F(UpgradePanelSceneTest, ThePanelAndTheWorkersAreWired) {
    UpgradeManager* panel = hub->upgradeManager();
    ASSERT_NE(panel, nullptr);
    WorkerManager* workers = hub->workerManager();
    ASSERT_NE(workers, nullptr);
    EXPECT_EQ(panel->managerOptions.size(), 3u);
    EXPECT_EQ(panel->staffOptions.size(), 3u);
    EXPECT_GE(panel->commonProperties.size(), 3u);
    for (const CommonProperties& row : panel->commonProperties) {
        EXPECT_TRUE(row.mainT && row.headingTxt && row.upfillImg && row.cashBtn && row.cashTxt && row.maxBtn);
    }
    EXPECT_TRUE(panel->profileBtn && panel->closeBtn && panel->opstion_1_Btn && panel->opstion_2_Btn);
    EXPECT_TRUE(panel->profilePanel && panel->mainBgPanel && panel->AlertBtn && panel->selectionImgT);
    EXPECT_EQ(panel->SaveKey(), "UpgradeManager_Data_" + scene().name());
    EXPECT_EQ(workers->giverBatchStackers.size(), hub->publicRacks.size());
    EXPECT_EQ(workers->receiverBatchStackers.size(), hub->publicRacks.size());
    EXPECT_FALSE(workers->wattingList.empty());
    for (const RegisterPos& p : workers->wattingList) EXPECT_TRUE(p.transform);
    ASSERT_TRUE(workers->workerSpawnPoint);

    // Capacity rows add one slot a level: the worker template has room for every level, and
    // the capacity steps agree with that rule.
    ASSERT_TRUE(hub->poolingManager()->workerPrefab);
    GameObject* worker = hub->poolingManager()->workerPrefab.Get();
    ASSERT_TRUE(worker->GetComponent<WorkerBehaviour>());
    ItemBatchHandler* stack = worker->GetComponentInChildren<ItemBatchHandler>(true);
    ASSERT_TRUE(stack);
    const UpgradeOption& capacity = panel->staffOptions[UpgradeManager::kStaffCapacityRow];
    EXPECT_EQ(capacity.upGradeMultiplier, 1.0f);
    EXPECT_EQ(capacity.value, 0.0f);
    EXPECT_LE(stack->itemStackerSetting.maxCapacity + capacity.maxUpVal, static_cast<int>(stack->numberOfEmptyObj));
    EXPECT_EQ(panel->managerOptions[UpgradeManager::kPlayerCapacityRow].upGradeMultiplier, 1.0f);
}

TEST_F(UpgradePanelSceneTest, APlayerHiresAWorkerWhoRestocksTheAppleRack) {
    UpgradeManager* panel = hub->upgradeManager();
    WorkerManager* workers = hub->workerManager();
    PublicRack* apples = dynamic_cast<PublicRack*>(scene().Find("Shop/Racks/RackApple")->GetComponent<PublicRack>());
    ASSERT_TRUE(apples);
    apples->OnUnlock();
    ASSERT_TRUE(apples->storageRack && apples->storageRack->CanGive());
    while (apples->CanGive()) Destroy(apples->GiveItemOfType(apples->itemType)->gameObject());
    const int onShelf = static_cast<int>(apples->storageRack->currentItems.size());

    Log::Capture log;
    EconomyManager* eco = hub->economyManager();
    eco->AddMoney(panel->staffOptions[0].cashAmount);
    EXPECT_TRUE(panel->AlertBtn->activeSelf()) << "the badge tells a hire is affordable";

    const std::string card = "Hud/Canvas/UpgradeManager/ProfilePanel/Card/";
    Button* open = ButtonAt("Hud/Canvas/UpgradeManager/ProfileBtn");
    ASSERT_NE(open, nullptr);
    // A new player's tutorial keeps the panel's button away until the first rack is bought
    // (money spent on upgrades first would leave nothing for the first desk).
    EXPECT_FALSE(open->gameObject()->activeSelf());
    open->gameObject()->SetActive(true);
    ASSERT_TRUE(open->Click());
    RunFor(1.0f);
    ASSERT_TRUE(panel->isPanelOpen());
    ASSERT_NE(ButtonAt(card + "StaffTab"), nullptr);
    ASSERT_TRUE(ButtonAt(card + "StaffTab")->Click());
    RunFor(1.0f);
    Button* hire = ButtonAt(card + "Row0/BuyBtn");
    ASSERT_NE(hire, nullptr);
    ASSERT_TRUE(hire->IsInteractable());
    ASSERT_TRUE(hire->Click());
    EXPECT_EQ(eco->TotalMoney, 0.0f);
    ASSERT_EQ(workers->workers.size(), 1u);
    ASSERT_TRUE(ButtonAt(card + "CloseBtn")->Click());
    RunFor(1.0f);
    EXPECT_FALSE(panel->isPanelOpen());

    ASSERT_TRUE(RunUntil([&] { return apples->currentItems.size() >= 3; }, 60.0f)) << "the worker restocks the rack";
    EXPECT_LT(static_cast<int>(apples->storageRack->currentItems.size()), onShelf);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace
