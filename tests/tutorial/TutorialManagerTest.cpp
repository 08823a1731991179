// The supermarket's first loop on a small shop of its own: the starting pile, the first desk
// with its pad, zone and money pile, the apple pad, rack and storage shelf, the player's
// carried stack, the 3D arrow and a camera stand-in that records every flight. The tests
// drive the game's own state (money collected, pads bought, goods carried) and watch what
// the tutorial points at and stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "guidance/ArrowIndicator3D.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemGridBuilder.h"
#include "items/Items.h"
#include "items/PublicRack.h"
#include "items/StorageHandler.h"
#include "items/StoreRack.h"
#include "log/Log.h"
#include "player/CameraController.h"
#include "player/OnTrigger.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "scene/Engine.h"
#include "shoppers/CashParticle.h"
#include "shoppers/Casher.h"
#include "shoppers/CasherBot.h"
#include "shoppers/Customer.h"
#include "shoppers/EmojisController.h"
#include "shoppers/MoneyBox.h"
#include "shoppers/NPCMovement.h"
#include "shoppers/WaitingQueue.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "tutorial/TutorialManager.h"
#include "upgrades/UpgradeManager.h"
#include "upgrades/UpgradeOption.h"

namespace {

using Steps = TutorialManager::TutorialSteps;

class TutorialManagerTest : public EngineTest {
protected:
    KeyValueStore& store = KeyValueStore::Instance();

    struct Flight {
        std::string target;
        float moveTime = 0;
        float stayTime = 0;
        bool returnToPlayer = false;
    };
    std::vector<Flight> flights;
    EventToken cameraToken_ = 0;

    GameManager* hub = nullptr;
    EconomyManager* economy = nullptr;
    ArrowIndicator3D* arrow = nullptr;
    TutorialManager* tut = nullptr;
    MoneyBox* pile = nullptr;
    Casher* desk = nullptr;
    MoneyBox* deskPile = nullptr;
    Customer* shopper = nullptr;
    BaseUnlocker* deskPad = nullptr;
    BaseUnlocker* botPad = nullptr;
    BaseUnlocker* applePad = nullptr;
    PublicRack* rack = nullptr;
    StoreRack* shelf = nullptr;
    ItemBatchHandler* carried = nullptr;
    GameObject* panel = nullptr;
    GameObject* lockedLook = nullptr;
    GameObject* openLook = nullptr;
    int hirePrice = 0;  // above 0: the shop has an upgrade panel whose first hire costs this

    void SetUp() override {
        EngineTest::SetUp();
        store.Close();  // memory only
        store.DeleteAll();
        // The camera: every flight is recorded and arrives at once.
        cameraToken_ = CameraController::OnMoveToTarget.Add(
            [this](Transform* target, float move, float stay, bool back, CameraController::Action done) {
                flights.push_back({target ? target->gameObject()->name() : "", move, stay, back});
                if (done) done();
            });
    }
    void TearDown() override {
        CameraController::OnMoveToTarget.Remove(cameraToken_);
        store.DeleteAll();
        EngineTest::TearDown();
    }

    Scene& shop() { return Engine::Get().scene(); }

    BaseUnlocker* Pad(const std::string& name, float price, bool active) {
        auto* pad = shop().CreateObject(name)->AddComponent<BaseUnlocker>();
        pad->baseUnlockCost = pad->defaultUnlockCost = price;
        pad->bIsUnLockerActive = active;
        return pad;
    }

    // The shop as a new game finds it (what is saved in the store is read on the first frame).
    // `shopOpen`: the desk and the apple rack are bought already, the rack and its shelf stocked.
    void Build(bool shopOpen = false) {
        Scene& s = shop();
        s.BeginBatch();
        hub = s.CreateObject("GameManager")->AddComponent<GameManager>();
        economy = s.CreateObject("Economy")->AddComponent<EconomyManager>();
        arrow = s.CreateObject("Arrow")->AddComponent<ArrowIndicator3D>();
        if (hirePrice > 0) {
            auto* upgrades = s.CreateObject("UpgradePanel")->AddComponent<UpgradeManager>();
            UpgradeOption hire;
            hire.cashAmount = hirePrice;
            upgrades->staffOptions.push_back(hire);
        }

        pile = s.CreateObject("StartMoney")->AddComponent<MoneyBox>();
        GameObject* deskGo = s.CreateObject("Desk1");
        desk = deskGo->AddComponent<Casher>();
        desk->onTrigger = s.CreateObject("Zone", deskGo->transform())->AddComponent<OnTrigger>();
        deskPile = s.CreateObject("Desk1Pile", deskGo->transform())->AddComponent<MoneyBox>();
        desk->moneyBox = deskPile;
        GameObject* shopperGo = s.CreateObject("Shopper");
        shopperGo->SetActive(false);  // never wakes: only its handle is needed
        shopper = shopperGo->AddComponent<Customer>();

        deskPad = Pad("PadDesk1", 15, true);
        botPad = Pad("PadCashier1", 75, false);
        applePad = Pad("PadApple", 15, false);

        GameObject* rackGo = s.CreateObject("RackApple");
        rackGo->SetActive(false);  // its goods are all the lessons look at
        rack = rackGo->AddComponent<PublicRack>();
        rack->itemType = ItemType::Apple;
        GameObject* shelfGo = s.CreateObject("ShelfApple");
        shelfGo->SetActive(false);  // a shelf shows once its rack is bought
        shelf = shelfGo->AddComponent<StoreRack>();
        shelf->itemType = ItemType::Apple;
        GameObject* grid = s.CreateObject("Grid", shelfGo->transform());
        grid->AddComponent<ItemGridBuilder>()->parentTransform = grid->transform();
        auto* storage = s.CreateObject("Storage")->AddComponent<StorageHandler>();
        storage->rackers.push_back(shelf);
        hub->storageHandler = storage;

        GameObject* carryGo = s.CreateObject("CarryStack");
        carryGo->SetActive(false);
        carried = carryGo->AddComponent<ItemBatchHandler>();
        carried->itemStackerSetting.maxCapacity = 5;

        panel = s.CreateObject("StorageTutPanel");
        panel->SetActive(false);
        lockedLook = s.CreateObject("LockedLook");
        openLook = s.CreateObject("OpenLook");

        GameObject* tutGo = s.CreateObject("TutorialManager");
        tut = tutGo->AddComponent<TutorialManager>();
        auto* save = tutGo->AddComponent<SaveDataComponent>();
        save->componentEntries.push_back({tut, true,
                                          {"IsStartTutorialComplete", "IsTrollyTutorialComplete",
                                           "IsManagerTutorialComplete", "IsCafeTutorialComplete",
                                           "IsChefTutorialComplete", "IsNightTutorialComplete"}});
        tut->moneyBox = pile;
        tut->casher = desk;
        tut->casherBaseUnlocker = deskPad;
        tut->casherBotUnlocker = botPad;
        tut->appleRackBaseUnlocker = applePad;
        tut->appleStoreRack = shelfGo;
        tut->appleRack = rack;
        tut->StorageTutPanel = panel;
        tut->commenLockObjects = {lockedLook};
        tut->commenUnLockObjects = {openLook};
        tut->playerItemHandler = carried;  // no player controller here to find it on

        if (shopOpen) {
            desk->isUnlocked = true;
            deskPad->bIsUnlock = applePad->bIsUnlock = true;
            deskPad->bIsUnLockerActive = applePad->bIsUnLockerActive = false;
            deskPad->gameObject()->SetActive(false);
            applePad->gameObject()->SetActive(false);
            shelfGo->SetActive(true);
            shelf->currentItems.push_back(Good());
            rack->currentItems.push_back(Good());
        }
        s.EndBatch();
    }

    // A restart of the app on the same store.
    void Restart(bool shopOpen = false) {
        Engine::Get().Reset();
        Engine::Get().NewScene("Test");
        flights.clear();
        Build(shopOpen);
    }

    Items* Good() {
        GameObject* go = shop().CreateObject("Apple");
        go->SetActive(false);
        Items* item = go->AddComponent<Items>();
        item->itemType = ItemType::Apple;
        return item;
    }

    // What the arrow points at: the object its offset point hangs under.
    std::string ArrowOn() const {
        Transform* t = arrow ? arrow->target.Get() : nullptr;
        return t && t->parent() ? t->parent()->gameObject()->name() : "";
    }
    float ArrowHeight() const {
        Transform* t = arrow ? arrow->target.Get() : nullptr;
        return t ? t->localPosition().y : -1.0f;
    }
    // The stored step, or -1 when none has been stored.
    int Stored() const { return store.HasKey(TutorialManager::kTutorialStepKey) ? store.GetInt("TutorialStep") : -1; }
    void Store(Steps step) { store.SetInt(TutorialManager::kTutorialStepKey, static_cast<int>(step)); }
    bool Until(const std::function<bool()>& pred, float limit) { return RunUntil(pred, limit); }
};

// ---- a new save, all five steps ----------------------------------------------------------

TEST_F(TutorialManagerTest, ANewSaveWalksThroughAllFiveStepsInOrderStoringEachAsItCompletes) {
    Build();
    Frame();

    // The money lesson: the camera shows the pile, which gets its money, and the arrow points
    // at it. The desk waits out of sight.
    ASSERT_EQ(flights.size(), 1u);
    EXPECT_EQ(flights[0].target, "StartMoney");
    EXPECT_EQ(flights[0].moveTime, 1.0f);
    EXPECT_EQ(flights[0].stayTime, 2.0f);
    EXPECT_TRUE(flights[0].returnToPlayer);
    EXPECT_TRUE(pile->gameObject()->activeSelf());
    EXPECT_EQ(pile->totalMoney, TutorialManager::kStartMoneyGift);
    EXPECT_EQ(ArrowOn(), "StartMoney");
    EXPECT_FLOAT_EQ(ArrowHeight(), 2.0f);
    EXPECT_FALSE(desk->gameObject()->activeSelf());
    EXPECT_TRUE(lockedLook->activeSelf());
    EXPECT_FALSE(openLook->activeSelf());

    // Nothing else happens until the pile is empty.
    RunFor(5.0f);
    EXPECT_EQ(Stored(), -1);
    EXPECT_EQ(ArrowOn(), "StartMoney");
    EXPECT_FALSE(desk->gameObject()->activeSelf());

    // 1: the player collects the pile.
    pile->totalMoney = 0;
    ASSERT_TRUE(Until([&] { return Stored() == 1; }, 0.5f));
    EXPECT_TRUE(desk->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(deskPad->baseUnlockCost, TutorialManager::kCasherUnlockCost);
    EXPECT_EQ(ArrowOn(), "PadDesk1");
    EXPECT_FLOAT_EQ(ArrowHeight(), 1.0f);

    // 2: the desk is bought; a second later the apple pad is next.
    RunFor(2.0f);
    EXPECT_EQ(Stored(), 1);
    desk->isUnlocked = true;
    RunFor(0.5f);
    EXPECT_EQ(Stored(), 1) << "a second's pause before the next step";
    ASSERT_TRUE(Until([&] { return Stored() == 2; }, 1.0f));
    EXPECT_EQ(ArrowOn(), "PadApple");

    // 3: the apple rack is bought; the common objects switch.
    applePad->bIsUnlock = true;
    ASSERT_TRUE(Until([&] { return Stored() == 3; }, 1.5f));
    EXPECT_FALSE(lockedLook->activeSelf());
    EXPECT_TRUE(openLook->activeSelf());

    // The storage hint comes up two seconds later and stays until the player closes it.
    RunFor(1.5f);
    EXPECT_FALSE(panel->activeSelf());
    ASSERT_TRUE(Until([&] { return panel->activeSelf(); }, 1.0f));
    RunFor(5.0f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(flights.size(), 1u) << "no flight to the shelf before the hint is closed";
    panel->SetActive(false);
    Frame();
    ASSERT_EQ(flights.size(), 2u);
    EXPECT_EQ(flights[1].target, "ShelfApple");
    EXPECT_EQ(flights[1].stayTime, 4.0f);

    // The shelf fills (the rack was bought); the arrow goes to it, then to the rack once the
    // player carries a good, and the step is stored when the rack holds one.
    shelf->gameObject()->SetActive(true);
    shelf->currentItems.push_back(Good());
    ASSERT_TRUE(Until([&] { return ArrowOn() == "ShelfApple"; }, 1.5f));
    EXPECT_FLOAT_EQ(ArrowHeight(), 3.0f);
    carried->itemStackerSetting.currentItems.push_back(Good());
    ASSERT_TRUE(Until([&] { return ArrowOn() == "RackApple"; }, 2.5f));
    RunFor(2.0f);
    EXPECT_EQ(Stored(), 3) << "the rack holds no apple yet";
    rack->currentItems.push_back(Good());
    ASSERT_TRUE(Until([&] { return Stored() == 4; }, 0.5f));
    ASSERT_TRUE(Until([&] { return ArrowOn().empty(); }, 1.5f));

    // 5: a shopper reaches the desk, the player serves, the first payment lands in the pile.
    RunFor(2.0f);
    desk->currentCustomer = shopper;
    ASSERT_TRUE(Until([&] { return ArrowOn() == "Zone"; }, 0.5f));
    EXPECT_FLOAT_EQ(ArrowHeight(), 3.0f);
    desk->isPlayerAtDesk = true;
    RunFor(2.0f);
    EXPECT_EQ(Stored(), 4);
    EXPECT_FALSE(tut->IsStartTutorialComplete);
    deskPile->totalMoney = 5;
    ASSERT_TRUE(Until([&] { return Stored() == 5; }, 0.5f));
    EXPECT_TRUE(tut->IsStartTutorialComplete);
    EXPECT_TRUE(ArrowOn().empty());
    const std::string record = store.GetString("Save_TutorialManager");
    EXPECT_NE(record.find("\"IsStartTutorialComplete\""), std::string::npos) << record;
    EXPECT_NE(record.find("True"), std::string::npos) << "the flag is saved at once: " << record;

    // A restart starts no supermarket lesson.
    Restart();
    Frame();
    EXPECT_TRUE(tut->IsStartTutorialComplete);
    EXPECT_TRUE(flights.empty());
    EXPECT_FALSE(pile->gameObject()->activeSelf());
    EXPECT_TRUE(desk->gameObject()->activeSelf());
}

// ---- restarts ------------------------------------------------------------------------------

struct ResumeCase {
    Steps stored;
    bool shopOpen;           // desk and apple rack bought, rack and shelf stocked
    std::string firstArrow;  // where the arrow points right after the start
    float panelAfter;        // seconds until the storage hint shows; < 0: not within 6 s
    bool commonSwitched;     // the common objects show as after the first loop
};

class TutorialResumeTest : public TutorialManagerTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(TutorialResumeTest, ARestartResumesAtTheStoredStep) {
    const ResumeCase& c = GetParam();
    Store(c.stored);
    Build(c.shopOpen);
    Frame();
    EXPECT_TRUE(flights.empty()) << "the money lesson does not run again";
    EXPECT_FALSE(pile->gameObject()->activeSelf()) << "the empty starting pile stays away";
    EXPECT_TRUE(desk->gameObject()->activeSelf());
    EXPECT_EQ(ArrowOn(), c.firstArrow);

    float shownAt = -1.0f;
    for (int i = 0; i < 6 * 60 && shownAt < 0; ++i) {
        Frame();
        if (panel->activeSelf()) shownAt = static_cast<float>(i + 1) / 60.0f;
    }
    if (c.panelAfter < 0) {
        EXPECT_LT(shownAt, 0.0f);
    } else {
        EXPECT_NEAR(shownAt, c.panelAfter, 0.1f);
    }
    EXPECT_EQ(lockedLook->activeSelf(), !c.commonSwitched);
    EXPECT_EQ(openLook->activeSelf(), c.commonSwitched);
    EXPECT_GE(Stored(), static_cast<int>(c.stored) - 1) << "a resumed lesson never falls behind by more than the desk";
}

INSTANTIATE_TEST_SUITE_P(
    StoredSteps, TutorialResumeTest,
    ::testing::Values(
        // The desk's pad is next.
        ResumeCase{Steps::MoneyTutorialComplet, false, "PadDesk1", -1.0f, false},
        // The apple pad is next, with the common objects as for a running loop.
        ResumeCase{Steps::CashirTutorialComplet, false, "PadApple", -1.0f, false},
        // Briefly the desk's pad, then the apple pad, then the restocking lesson about 2 s
        // after the start, whose hint shows about 2 s after that.
        ResumeCase{Steps::AppleTutorialComplet, true, "PadDesk1", 4.0f, true},
        // The restocking lesson again: its hint after 2 s.
        ResumeCase{Steps::TakeAppleTutorialComplet, true, "", 2.0f, true},
        // The billing lesson: waits for a shopper at the desk.
        ResumeCase{Steps::CashierBillingTutorialComplet, true, "", -1.0f, true}),
    [](const ::testing::TestParamInfo<ResumeCase>& info) {
        return "Step" + std::to_string(static_cast<int>(info.param.stored));
    });

TEST_F(TutorialManagerTest, ARestartAtTheBillingStepFinishesOnTheFirstPaymentAndSavesTheFlag) {
    Store(Steps::CashierBillingTutorialComplet);
    Build(true);
    Frame();
    RunFor(3.0f);
    EXPECT_TRUE(ArrowOn().empty());
    desk->currentCustomer = shopper;
    desk->isPlayerAtDesk = true;
    deskPile->totalMoney = 10;
    ASSERT_TRUE(Until([&] { return tut->IsStartTutorialComplete; }, 3.0f));
    Restart(true);
    Frame();
    EXPECT_TRUE(tut->IsStartTutorialComplete);
}

TEST_F(TutorialManagerTest, ADeskWhoseCashierIsHiredFinishesTheLoopWithoutThePlayer) {
    // The cashier's pad opens at level 2, which the desk and the apple rack already reach:
    // once hired, the cashier bills and the desk's service zone is gone.
    Store(Steps::TakeAppleTutorialComplet);
    Build(true);
    GameObject* cashierGo = shop().CreateObject("Desk1Cashier");
    cashierGo->SetActive(false);
    CasherBot* cashier = cashierGo->AddComponent<CasherBot>();
    desk->casherBot = cashier;
    carried->itemStackerSetting.currentItems.push_back(Good());
    Frame();
    ASSERT_TRUE(Until([&] { return panel->activeSelf(); }, 3.0f));
    panel->SetActive(false);
    ASSERT_TRUE(Until([&] { return ArrowOn() == "RackApple"; }, 6.0f));
    ASSERT_TRUE(Until([&] { return ArrowOn().empty(); }, 3.0f));
    desk->currentCustomer = shopper;
    deskPile->totalMoney = 5;
    RunFor(4.0f);
    EXPECT_FALSE(tut->IsStartTutorialComplete) << "nobody serves at the desk yet";
    cashier->IsUnlocked = true;
    EXPECT_TRUE(Until([&] { return tut->IsStartTutorialComplete; }, 2.0f));
    EXPECT_EQ(Stored(), 5);
}

TEST_F(TutorialManagerTest, ARestartAtTheDeskStepKeepsWhatWasPaidIntoTheDesksPad) {
    // The pad was given the lesson's price and has taken 100 of it before the app closed.
    Store(Steps::MoneyTutorialComplet);
    Build();
    deskPad->baseUnlockCost = 50;
    Frame();
    RunFor(2.0f);
    EXPECT_FLOAT_EQ(deskPad->baseUnlockCost, 50.0f);
    EXPECT_EQ(ArrowOn(), "PadDesk1");
}

// ---- finished, out of order, bad input -----------------------------------------------------

TEST_F(TutorialManagerTest, AFinishedTutorialDoesNothing) {
    Build();
    tut->IsStartTutorialComplete = true;
    tut->saveDataComponent = tut->GetComponent<SaveDataComponent>();
    tut->SaveData();
    Store(Steps::CashierBillingTutorialComplet);
    Restart(true);
    Frame();
    RunFor(8.0f);
    desk->currentCustomer = shopper;
    desk->isPlayerAtDesk = true;
    RunFor(3.0f);
    EXPECT_TRUE(tut->IsStartTutorialComplete);
    EXPECT_TRUE(flights.empty());
    EXPECT_TRUE(ArrowOn().empty());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(pile->gameObject()->activeSelf());
    EXPECT_TRUE(desk->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(deskPad->baseUnlockCost, 15.0f);
    EXPECT_EQ(Stored(), 5);
}

TEST_F(TutorialManagerTest, APlayerWhoBoughtTheDeskAndTheRackFirstIsNotStuck) {
    // A save from before the tutorial: desk and apple rack bought, rack and shelf stocked,
    // no step stored.
    Build(true);
    Frame();
    EXPECT_TRUE(desk->gameObject()->activeSelf()) << "an open desk keeps serving during the money lesson";
    EXPECT_EQ(ArrowOn(), "StartMoney");
    pile->totalMoney = 0;
    // The desk and rack steps pass on their own; the hint follows.
    ASSERT_TRUE(Until([&] { return panel->activeSelf(); }, 6.0f));
    EXPECT_EQ(Stored(), 3);
    EXPECT_FLOAT_EQ(deskPad->baseUnlockCost, 15.0f) << "a bought pad keeps its record";
    panel->SetActive(false);
    // The rack holds apples already: picking one up at the shelf is all that is left.
    RunFor(3.0f);
    EXPECT_EQ(Stored(), 3);
    carried->itemStackerSetting.currentItems.push_back(Good());
    ASSERT_TRUE(Until([&] { return Stored() == 4; }, 3.0f));
    desk->currentCustomer = shopper;
    desk->isPlayerAtDesk = true;
    deskPile->totalMoney = 5;
    ASSERT_TRUE(Until([&] { return tut->IsStartTutorialComplete; }, 6.0f));
    EXPECT_EQ(Stored(), 5);
}

TEST_F(TutorialManagerTest, AStoredStepThatIsNoStepIsReportedAndKept) {
    for (int bad : {42, -3}) {
        store.SetInt(TutorialManager::kTutorialStepKey, bad);
        Log::Capture capture;
        Restart();
        Frame();
        RunFor(3.0f);
        bool named = false;
        for (const auto& line : capture.Lines())
            named |= line.level == LogLevel::Warning && line.text.find(std::to_string(bad)) != std::string::npos &&
                     line.text.find("TutorialStep") != std::string::npos;
        EXPECT_TRUE(named) << bad;
        EXPECT_TRUE(flights.empty()) << bad;
        EXPECT_TRUE(ArrowOn().empty()) << bad;
        EXPECT_EQ(store.GetInt(TutorialManager::kTutorialStepKey), bad) << "nothing is overwritten";
    }
}

TEST_F(TutorialManagerTest, AStartingPileThatStillHoldsMoneyStaysInReach) {
    Store(Steps::CashirTutorialComplet);
    Build();
    pile->totalMoney = 40;
    Frame();
    EXPECT_TRUE(pile->gameObject()->activeSelf());
}

TEST_F(TutorialManagerTest, TheMoneyLessonNamesAMissingPileAndStoresNothing) {
    Build();
    tut->moneyBox = nullptr;
    Log::Capture capture;
    Frame();
    RunFor(2.0f);
    bool named = false;
    for (const auto& line : capture.Lines())
        named |= line.level == LogLevel::Error && line.text.find("moneyBox") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(Stored(), -1);
}

TEST_F(TutorialManagerTest, WithoutACameraThePileStillGetsItsMoney) {
    CameraController::OnMoveToTarget.Remove(cameraToken_);
    cameraToken_ = 0;
    Build();
    Frame();
    EXPECT_TRUE(pile->gameObject()->activeSelf());
    EXPECT_EQ(pile->totalMoney, TutorialManager::kStartMoneyGift);
    pile->totalMoney = 0;
    EXPECT_TRUE(Until([&] { return Stored() == 1; }, 2.0f));
}

// ---- the frame's shared pieces -----------------------------------------------------------

TEST_F(TutorialManagerTest, TheStepsAreReadFromTheStoreAtEveryRead) {
    Build();
    EXPECT_EQ(tut->currentStep(), Steps::Start);
    store.SetInt("TutorialStep", 3);
    EXPECT_EQ(tut->currentStep(), Steps::AppleTutorialComplet);
    tut->setCurrentStep(Steps::TakeAppleTutorialComplet);
    EXPECT_EQ(store.GetInt("TutorialStep"), 4);
    EXPECT_EQ(tut->cafeCurrentStep(), TutorialManager::CafeTutorialSteps::Start);
    tut->setCafeCurrentStep(TutorialManager::CafeTutorialSteps::CleaingComplet);
    EXPECT_EQ(store.GetInt("CafeTutorialStep"), 5);
}

TEST_F(TutorialManagerTest, TheFirstManagerStaysTheInstance) {
    Build();
    Frame();
    EXPECT_EQ(TutorialManager::instance.Get(), tut);
    auto* second = shop().CreateObject("Second")->AddComponent<TutorialManager>();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(TutorialManager::instance.Get(), tut);
}

TEST_F(TutorialManagerTest, AReleasedPadIsOfferedUnlessItWasBought) {
    Build();
    Frame();
    struct Case {
        BaseUnlocker* pad;
        bool bought;
    };
    for (Case c : {Case{botPad, false}, Case{applePad, true}}) {
        c.pad->bIsUnlock = c.bought;
        c.pad->bIsUnLockerActive = false;
        c.pad->bIsEffectedByTut = true;
        c.pad->gameObject()->SetActive(false);
    }
    tut->casherBotUnlocker = botPad;
    tut->cafeTable2Base = applePad;
    tut->SetFristUnlockObjects();
    tut->SetFristUnockCafe();
    EXPECT_FALSE(botPad->bIsEffectedByTut);
    EXPECT_TRUE(botPad->gameObject()->activeSelf());
    EXPECT_TRUE(botPad->bIsUnLockerActive);
    EXPECT_FALSE(applePad->bIsEffectedByTut);
    EXPECT_FALSE(applePad->gameObject()->activeSelf()) << "a bought pad stays away";
    EXPECT_FALSE(applePad->bIsUnLockerActive);
}

TEST_F(TutorialManagerTest, TheMissingMoneyIsWhatIsShortOfTheAmount) {
    Build();
    Frame();
    economy->TotalMoney = 100;
    EXPECT_FLOAT_EQ(tut->GetFloatValue(150), 50.0f);
    EXPECT_FLOAT_EQ(tut->GetFloatValue(100), 0.0f);
    EXPECT_FLOAT_EQ(tut->GetFloatValue(80), 0.0f);
}

TEST_F(TutorialManagerTest, TheMoneyMissingForTheFirstHireComesFromTheUpgradePanel) {
    Build();
    Frame();
    economy->TotalMoney = 100;
    EXPECT_FLOAT_EQ(tut->GetFloatValue(), 0.0f) << "no upgrade panel in this shop";
    hirePrice = 240;
    Restart();
    Frame();
    economy->TotalMoney = 100;
    EXPECT_FLOAT_EQ(tut->GetFloatValue(), 140.0f);
}

TEST_F(TutorialManagerTest, WhileTheFirstLoopRunsNoOtherPadIsHeldBack) {
    // This shop has no trolley area, so the trolley lesson that releases the cashier-bot pad
    // cannot run: the pad follows its desk's chain instead of being hidden for good.
    Build();
    Frame();
    EXPECT_FALSE(botPad->bIsEffectedByTut);
}

}  // namespace
