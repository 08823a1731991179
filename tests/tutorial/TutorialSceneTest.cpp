// The tutorial in the real game scene: wired to the starting pile, the first desk and its
// pads, the apple pad, rack and shelf, and the storage hint in the HUD; and the first loop
// played through by the autopilot from a fresh save, with the hint panel's button tapped as a
// player taps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/GameRun.h"
#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeReception.h"
#include "cafe/CafeTable.h"
#include "core/GameManager.h"
#include "items/StoreRack.h"
#include "items/TrollyArea.h"
#include "items/TrollyBatchHandler.h"
#include "progress/BaseUnlocker.h"
#include "ui/RectTransform.h"
#include "ui/UiBurst.h"
#include "core/SaveDataComponent.h"
#include "core/UiManager.h"
#include "guidance/ArrowIndicator3D.h"
#include "guidance/SequentialUIFader.h"
#include "items/ItemBatchHandler.h"
#include "tutorial/TutorialManager.h"
#include "ui/Button.h"

namespace {

using Steps = TutorialManager::TutorialSteps;

class TutorialSceneTest : public ::testing::Test {
protected:
    void SetUp() override { GameRun::FreshSave(); }
    void TearDown() override {
        game.End();
        KeyValueStore::Instance().DeleteAll();
    }

    bool Start(bool autoplay) {
        Options o;
        o.headless = true;
        o.autoplay = autoplay;
        std::string error;
        const bool ok = game.Start(o, 7, &error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    static GameObject* Find(const std::string& path) { return Engine::Get().scene().Find(path); }
    static int Stored() {
        KeyValueStore& s = KeyValueStore::Instance();
        return s.HasKey(TutorialManager::kTutorialStepKey) ? s.GetInt(TutorialManager::kTutorialStepKey) : 0;
    }

    GameRun game;
};

TEST_F(TutorialSceneTest, TheTutorialIsWiredToTheFirstLoopOfTheShop) {
    ASSERT_TRUE(Start(false));
    game.Play(2 * GameRun::kFrame);
    TutorialManager* tut = TutorialManager::instance.Get();
    ASSERT_NE(tut, nullptr);
    ASSERT_TRUE(tut->moneyBox && tut->casher && tut->casherBaseUnlocker && tut->casherBotUnlocker &&
                tut->appleRackBaseUnlocker && tut->appleStoreRack && tut->appleRack && tut->StorageTutPanel);
    EXPECT_EQ(tut->moneyBox->gameObject(), Find("StartMoney"));
    EXPECT_EQ(tut->casher->gameObject(), Find("Checkout/Desk1"));
    EXPECT_EQ(tut->casherBaseUnlocker->gameObject(), Find("Unlocks/PadDesk1"));
    EXPECT_EQ(tut->casherBotUnlocker->gameObject(), Find("Unlocks/PadCashier1"));
    EXPECT_EQ(tut->appleRackBaseUnlocker->gameObject(), Find("Unlocks/PadApple"));
    EXPECT_EQ(tut->appleStoreRack.Get(), Find("Storage/Shelves/ShelfApple"));
    EXPECT_EQ(tut->appleRack->itemType, ItemType::Apple);
    EXPECT_EQ(tut->appleRack->storageRack->gameObject(), tut->appleStoreRack.Get());
    EXPECT_TRUE(tut->playerItemHandler) << "the player's carried stack is found on the first frame";
    EXPECT_TRUE(tut->arrowIndicator3D && tut->cameraController);

    // The six flags are saved on the manager's own object.
    ASSERT_TRUE(tut->saveDataComponent);
    ASSERT_EQ(tut->saveDataComponent->componentEntries.size(), 1u);
    EXPECT_EQ(tut->saveDataComponent->componentEntries[0].component.Get(), tut);
    EXPECT_EQ(tut->saveDataComponent->componentEntries[0].saveableFields.size(), 6u);

    // The hint panel starts hidden, outside the part of the HUD that hides for modal panels,
    // and closes itself from its own button once its text has faded in.
    GameObject* panel = tut->StorageTutPanel.Get();
    EXPECT_FALSE(panel->activeSelf());
    auto* fader = panel->GetComponent<SequentialUIFader>();
    ASSERT_NE(fader, nullptr);
    ASSERT_TRUE(fader->contuneBtn);
    UiManager* ui = GameManager::Instance->uiManager();
    ASSERT_TRUE(ui && ui->hudPanel);
    for (Transform* t = panel->transform(); t; t = t->parent()) EXPECT_NE(t->gameObject(), ui->hudPanel.Get());
}

TEST_F(TutorialSceneTest, TheOtherLessonsAreWiredToTheTrolleysThePanelsAndTheCafe) {
    ASSERT_TRUE(Start(false));
    game.Play(2 * GameRun::kFrame);
    TutorialManager* tut = TutorialManager::instance.Get();
    ASSERT_NE(tut, nullptr);
    EXPECT_EQ(tut->trollyArea->gameObject(), Find("TrollyArea"));
    EXPECT_TRUE(tut->trollyBatchHandler) << "the player's trolley train is found on the first frame";
    EXPECT_EQ(tut->cafeBaseUnlocker->gameObject(), Find("Unlocks/PadCafe"));
    EXPECT_EQ(tut->cafeTableBaseUnlocker->gameObject(), Find("Unlocks/PadTable1"));
    EXPECT_EQ(tut->cafeTable2Base->gameObject(), Find("Unlocks/PadTable2"));
    EXPECT_EQ(tut->cookingMachineBaseUnlocker->gameObject(), Find("Unlocks/PadGrill"));
    EXPECT_EQ(tut->chefRequiedBase.Get(), tut->cookingMachineBaseUnlocker.Get());
    EXPECT_EQ(tut->cafeTable->gameObject(), Find("Cafe/Dining/Table1"));
    EXPECT_EQ(tut->cafeCookingMachine->gameObject(), Find("Cafe/Kitchen/Grill"));
    EXPECT_EQ(tut->cafeReception->gameObject(), Find("Cafe/Reception"));
    ASSERT_TRUE(tut->trollyAlartBtn && tut->managerAlartBtn && tut->chefAlartBtn);
    EXPECT_TRUE(tut->trollyPuffParticle && tut->managerPuffParticle && tut->chefPuffParticle);
    EXPECT_TRUE(tut->trollyAlartBtnHand && tut->managerAlartBtnHand && tut->workerSelectBtnHand &&
                tut->workBuyBtnHand && tut->chefAlartBtnHand && tut->chefBuyBtnHand);
    EXPECT_EQ(tut->trollyAlartBtn->gameObject(), GameManager::Instance->uiManager()->trollyAlart->gameObject());

    // The hint panels start hidden and close from their own button, like the first one.
    for (GameObject* panel : {tut->TrollyTutPanel.Get(), tut->CafeTutPanel.Get()}) {
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->activeSelf());
        auto* fader = panel->GetComponent<SequentialUIFader>();
        ASSERT_NE(fader, nullptr);
        EXPECT_TRUE(fader->contuneBtn);
    }
    // The alerts open their panels.
    for (RectTransform* alert : {tut->managerAlartBtn.Get(), tut->chefAlartBtn.Get()}) {
        EXPECT_FALSE(alert->gameObject()->activeSelf());
        auto* button = alert->GetComponent<Button>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->onClickCalls.size(), 1u);
    }

    // A fresh save: the first cashier and the second cafe table wait for their lessons (the
    // grill's dish counter waits for the first chef once the grill is bought).
    EXPECT_TRUE(tut->casherBotUnlocker->bIsEffectedByTut);
    EXPECT_TRUE(tut->cafeTable2Base->bIsEffectedByTut);
    ASSERT_TRUE(tut->cafeCookingMachine->itemReciverStacker);
    EXPECT_FALSE(tut->cafeCookingMachine->itemReciverStacker->gameObject()->activeInHierarchy());
}

TEST_F(TutorialSceneTest, AFreshSaveShowsThePileWithTheGiftAndKeepsTheDeskAway) {
    ASSERT_TRUE(Start(false));
    game.Play(2 * GameRun::kFrame);
    TutorialManager* tut = TutorialManager::instance.Get();
    ASSERT_NE(tut, nullptr);
    EXPECT_TRUE(tut->moneyBox->gameObject()->activeInHierarchy());
    EXPECT_EQ(tut->moneyBox->totalMoney, TutorialManager::kStartMoneyGift) << "the scene's pile topped up to the gift";
    EXPECT_FALSE(tut->casher->gameObject()->activeSelf());
    ArrowIndicator3D* arrow = tut->arrowIndicator3D.Get();
    ASSERT_TRUE(arrow && arrow->target);
    EXPECT_EQ(arrow->target->parent(), tut->moneyBox->transform());
    game.Play(10.0);
    EXPECT_EQ(Stored(), 0) << "nothing else happens until the pile is collected";
}

TEST_F(TutorialSceneTest, TheAutopilotPlaysTheFirstLoopThroughWhenTheHintIsTapped) {
    ASSERT_TRUE(Start(true));
    // The autopilot does not clear night chores yet, and no shopper comes at night: the day
    // stays on, so the lesson meets shoppers whenever it waits for one.
    if (GameObject* night = Find("Night")) night->SetActive(false);
    std::vector<int> order;  // each step as it is first stored
    int panelShown = 0;
    bool tappedWhileLocked = false;
    game.Play(6 * 60.0, [&] {
        const int step = Stored();
        if (order.empty() ? step != 0 : step != order.back()) order.push_back(step);
        TutorialManager* tut = TutorialManager::instance.Get();
        GameObject* panel = tut ? tut->StorageTutPanel.Get() : nullptr;
        if (panel && panel->activeSelf()) {
            ++panelShown;
            Button* ok = panel->GetComponent<SequentialUIFader>()->contuneBtn.Get();
            // The button takes a tap only once the hint has faded in.
            if (!ok->Click()) tappedWhileLocked = true;
        }
        return !(tut && tut->IsStartTutorialComplete);
    });
    TutorialManager* tut = TutorialManager::instance.Get();
    ASSERT_NE(tut, nullptr);
    EXPECT_TRUE(tut->IsStartTutorialComplete) << "stored step " << Stored();
    // Steps are stored in order; a step already met may be passed through again on the way.
    std::vector<int> firsts;
    for (int s : order)
        if (firsts.empty() || s > firsts.back()) firsts.push_back(s);
    EXPECT_EQ(firsts, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_GT(panelShown, 0);
    EXPECT_TRUE(tappedWhileLocked) << "the hint's button waits for the fade";
    EXPECT_FALSE(tut->StorageTutPanel->activeSelf());

    // A restart on the save runs no supermarket lesson.
    game.Quit();
    ASSERT_TRUE(Start(false));
    game.Play(3.0);
    tut = TutorialManager::instance.Get();
    ASSERT_NE(tut, nullptr);
    EXPECT_TRUE(tut->IsStartTutorialComplete);
    EXPECT_FALSE(tut->moneyBox->gameObject()->activeSelf());
    EXPECT_TRUE(tut->casher->gameObject()->activeSelf());
    EXPECT_EQ(Stored(), 5);
}

}  // namespace
