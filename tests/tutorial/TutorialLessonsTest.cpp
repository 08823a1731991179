// The trolley, first-hire, chef and cafe lessons on a small shop of their own: the HUD's
// panels and trolley alert, a trolley ground and area, the player's carried stack and trolley
// train, the supermarket and cafe upgrade panels, the workers, the cafe with its first table,
// machine and reception, and the pads those lessons hold back. A camera stand-in records
// every flight. The tests drive the game's own state and watch what the lessons show, store
// and let go of.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "cafe/CafeChair.h"
#include "cafe/CafeChef.h"
#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeReception.h"
#include "cafe/CafeTable.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "core/UiManager.h"
#include "guidance/ArrowIndicator3D.h"
#include "items/ItemAutoRefillStacker.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemGridBuilder.h"
#include "items/Items.h"
#include "items/StoreRack.h"
#include "items/TrollyArea.h"
#include "items/TrollyBatchHandler.h"
#include "items/TrollyController.h"
#include "log/Log.h"
#include "player/CameraController.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "scene/Engine.h"
#include "shoppers/Customer.h"
#include "shoppers/RandomGroundPosition.h"
#include "staff/WorkerBehaviour.h"
#include "staff/WorkerManager.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "tutorial/TutorialManager.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "upgrades/CafeUpgradeManager.h"
#include "upgrades/CommonProperties.h"
#include "upgrades/UpgradeManager.h"
#include "upgrades/UpgradeOption.h"

namespace {

using CafeSteps = TutorialManager::CafeTutorialSteps;

// A test fills in `save`, calls Build to make the shop from it, then runs frames and changes game
// state directly: setting bIsUnlock stands for buying a pad, filling the train for picking up a
// trolley. The lessons are followed through the arrow, the recorded flights, the panels and the
// store.
class TutorialLessonsTest : public EngineTest {
protected:
    KeyValueStore& store = KeyValueStore::Instance();
    std::vector<std::string> flights;
    // Token of the camera listener, kept so that TearDown can take it off again.
    EventToken cameraToken_ = 0;

    // What a save holds before the start.
    struct Save {
        bool trollyDone = false, managerDone = false, cafeDone = false, chefDone = false;
        bool botPadBought = false;  // the first cashier was hired before the tutorial knew it
        int level = 1;              // level number
        bool workerHired = false;
        bool cafeOpen = false, tableOpen = false, machineOpen = false;  // bought already
        bool dropRefs = false;      // the scene names none of the lesson's references
    } save;

    // These pointers are not owned here: the objects belong to the scene. Restart destroys them
    // and Build sets the fields anew, so a pointer a test copied before a Restart must not be used
    // after it.
    GameManager* hub = nullptr;
    EconomyManager* economy = nullptr;
    UiManager* ui = nullptr;
    ArrowIndicator3D* arrow = nullptr;
    TutorialManager* tut = nullptr;
    LevelManager* levels = nullptr;
    GameObject* levelPanel = nullptr;
    RandomGroundPosition* ground = nullptr;
    TrollyArea* area = nullptr;
    TrollyBatchHandler* train = nullptr;
    ItemBatchHandler* carried = nullptr;
    std::vector<TrollyController*> trolleys;
    UpgradeManager* upgrades = nullptr;
    CafeUpgradeManager* cafeUpgrades = nullptr;
    WorkerManager* workers = nullptr;
    CafeManager* cafe = nullptr;
    BaseUnlocker* botPad = nullptr;
    BaseUnlocker* table2Pad = nullptr;
    BaseUnlocker* sodaPad = nullptr;
    BaseUnlocker* cafePad = nullptr;
    BaseUnlocker* tablePad = nullptr;
    BaseUnlocker* machinePad = nullptr;
    CafeTable* table = nullptr;
    CafeCookingMachine* machine = nullptr;
    CafeReception* reception = nullptr;
    GameObject* trollyPanel = nullptr;
    GameObject* cafePanel = nullptr;
    RectTransform* managerAlert = nullptr;
    RectTransform* chefAlert = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        store.Close();
        store.DeleteAll();
        cameraToken_ = CameraController::OnMoveToTarget.Add(
            [this](Transform* target, float, float, bool, CameraController::Action done) {
                flights.push_back(target ? target->gameObject()->name() : "");
                if (done) done();
            });
    }
    void TearDown() override {
        // The event is static and the listener captures `this`. Left in place, it would be called
        // on a destroyed fixture by the next test's first flight.
        CameraController::OnMoveToTarget.Remove(cameraToken_);
        store.DeleteAll();
        EngineTest::TearDown();
    }

    // The scene is asked from the engine each time, because the base class keeps the one made in
    // SetUp. After a Restart, scene() would still refer to the old scene, so everything in this
    // fixture is created through shop().
    Scene& shop() { return Engine::Get().scene(); }

    // A bought pad is unlocked, has nothing left to pay and is no longer active, whatever `active`
    // says: Pad("PadCashier1", 75, true, true) gives bIsUnlock true, bIsUnLockerActive false and
    // baseUnlockCost 0. An unbought one starts with its full price still to pay.
    BaseUnlocker* Pad(const std::string& name, float price, bool active, bool bought) {
        auto* pad = shop().CreateObject(name)->AddComponent<BaseUnlocker>();
        pad->baseUnlockCost = pad->defaultUnlockCost = price;
        pad->bIsUnLockerActive = active && !bought;
        pad->bIsUnlock = bought;
        if (bought) pad->baseUnlockCost = 0;
        return pad;
    }
    // The object is switched off before the caller adds components, so those start out on an
    // inactive object until a test shows it.
    GameObject* Hidden(const std::string& name, Transform* parent = nullptr) {
        GameObject* go = shop().CreateObject(name, parent);
        go->SetActive(false);
        return go;
    }
    // The rectangle is added with the button, since the tutorial refers to its alerts by
    // RectTransform and not by Button.
    Button* UiButton(const std::string& name, Transform* parent) {
        GameObject* go = shop().CreateObject(name, parent);
        go->AddComponent<RectTransform>();
        return go->AddComponent<Button>();
    }
    // Rows of a panel: a hire button and a rewarded-video button each.
    std::vector<CommonProperties> Rows(Transform* parent) {
        std::vector<CommonProperties> rows(3);
        for (int i = 0; i < 3; ++i) {
            rows[i].cashBtn = UiButton("Cash" + std::to_string(i), parent);
            rows[i].rvBtn = UiButton("Rv" + std::to_string(i), parent);
        }
        return rows;
    }

    // Makes the whole shop from `save`, in a fixed order: objects and references inside one batch,
    // then the flags written to the store, then the live flags cleared. Nothing runs until the
    // test steps a frame, so a test can still change state between Build and the first Frame.
    void Build() {
        Scene& s = shop();
        // Everything up to EndBatch is made as one batch, so the tutorial's references are all
        // filled in by the time the batch closes.
        s.BeginBatch();
        hub = s.CreateObject("GameManager")->AddComponent<GameManager>();
        economy = s.CreateObject("Economy")->AddComponent<EconomyManager>();
        arrow = s.CreateObject("Arrow")->AddComponent<ArrowIndicator3D>();

        // The HUD.
        GameObject* canvasGo = s.CreateObject("Canvas");
        canvasGo->AddComponent<RectTransform>();
        Canvas* canvas = canvasGo->AddComponent<Canvas>();
        ui = s.CreateObject("UiManager")->AddComponent<UiManager>();
        ui->canvas = canvas;
        ui->TopPanel = s.CreateObject("TopPanel", canvasGo->transform());
        ui->BottomPanel = s.CreateObject("BottomPanel", canvasGo->transform());
        ui->HUdBG = Hidden("HUdBG", canvasGo->transform());
        ui->emptyTransfrom = s.CreateObject("AlertSlot", canvasGo->transform())->transform();
        Button* trollyAlert = UiButton("TrollyAlert", canvasGo->transform());
        ui->trollyAlart = trollyAlert;
        trollyPanel = Hidden("TrollyTutPanel", canvasGo->transform());
        cafePanel = Hidden("CafeTutPanel", canvasGo->transform());
        managerAlert = UiButton("ManagerAlert", canvasGo->transform())->gameObject()->GetComponent<RectTransform>();
        chefAlert = UiButton("ChefAlert", canvasGo->transform())->gameObject()->GetComponent<RectTransform>();

        // Levels.
        levels = s.CreateObject("LevelManager")->AddComponent<LevelManager>();
        // The levels are listed in order from 1, which is what lets an index be worked out as the
        // level number less one.
        levels->levels = {{1, 3, {}, {}, 10}, {2, 5, {}, {}, 20}, {3, 8, {}, {}, 30}};
        levelPanel = Hidden("LevelCompletePanel", canvasGo->transform());
        levels->levelCompletePanel = levelPanel;
        // `save.level` is a level number and the index counts from 0: level 2 becomes index 1.
        levels->currentLevelIndex = save.level - 1;

        // Trolleys: the ground they are left on, the area they go back to, the player's train.
        GameObject* groundGo = s.CreateObject("TrolleyGround");
        ground = groundGo->AddComponent<RandomGroundPosition>();
        // The limit the trolley lesson goes by: three lying around are allowed, and the fourth
        // brings the alert.
        ground->maxTrollys = 3;
        area = Hidden("TrollyArea")->AddComponent<TrollyArea>();
        train = Hidden("TrollyTrain")->AddComponent<TrollyBatchHandler>();
        carried = Hidden("CarryStack")->AddComponent<ItemBatchHandler>();
        carried->itemStackerSetting.maxCapacity = 2;
        // Five trolleys are enough to go past the limit of three. Their names, Trolly0 to Trolly4,
        // are what ArrowOn returns when the arrow is on one of them.
        for (int i = 0; i < 5; ++i) trolleys.push_back(Hidden("Trolly" + std::to_string(i))->AddComponent<TrollyController>());

        // The supermarket upgrade panel and the workers.
        GameObject* panelGo = s.CreateObject("UpgradePanel");
        upgrades = panelGo->AddComponent<UpgradeManager>();
        upgrades->profilePanel = Hidden("Profile", panelGo->transform())->transform();
        upgrades->commonProperties = Rows(upgrades->profilePanel.Get());
        upgrades->opstion_1_Btn = UiButton("ManagerTab", upgrades->profilePanel.Get());
        upgrades->opstion_2_Btn = UiButton("StaffTab", upgrades->profilePanel.Get());
        upgrades->closeBtn = UiButton("Close", upgrades->profilePanel.Get());
        UpgradeOption hire;
        hire.cashAmount = 100;
        hire.maxUpVal = 3;
        // Each of the three rows gets a copy of the same option, so each costs 100.
        upgrades->staffOptions = {hire, hire, hire};
        upgrades->managerOptions = {hire, hire, hire};
        workers = s.CreateObject("Workers")->AddComponent<WorkerManager>();
        if (save.workerHired) workers->workers.push_back(Hidden("Worker0")->AddComponent<WorkerBehaviour>());

        // The cafe.
        cafe = s.CreateObject("Cafe")->AddComponent<CafeManager>();
        GameObject* cafePanelGo = s.CreateObject("CafeUpgradePanel");
        cafeUpgrades = cafePanelGo->AddComponent<CafeUpgradeManager>();
        cafeUpgrades->profilePanel = Hidden("CafeProfile", cafePanelGo->transform())->transform();
        cafeUpgrades->commonProperties = Rows(cafeUpgrades->profilePanel.Get());
        cafeUpgrades->opstion_1_Btn = UiButton("ChefTab", cafeUpgrades->profilePanel.Get());
        cafeUpgrades->opstion_2_Btn = UiButton("WaiterTab", cafeUpgrades->profilePanel.Get());
        cafeUpgrades->closeBtn = UiButton("CafeClose", cafeUpgrades->profilePanel.Get());
        UpgradeOption chefHire;
        chefHire.cashAmount = 150;
        chefHire.maxUpVal = 3;
        // As on the other panel, the rows are alike. The chef's price of 150 is the sum the chef
        // test expects the money to reach.
        cafeUpgrades->chefOptions = {chefHire, chefHire, chefHire};
        cafeUpgrades->waiterOptions = {chefHire, chefHire, chefHire};

        GameObject* tableGo = Hidden("Table1");
        table = tableGo->AddComponent<CafeTable>();
        // The chairs hold the served plates, which is where the cleaning test puts one and takes
        // it away.
        for (int i = 0; i < 2; ++i) table->chairs.push_back(Hidden("Chair" + std::to_string(i))->AddComponent<CafeChair>());
        GameObject* machineGo = Hidden("Grill");
        machine = machineGo->AddComponent<CafeCookingMachine>();
        // The dish counter sits on the machine and builds its slots when the machine first shows.
        GameObject* counterGo = s.CreateObject("DishCounter", machineGo->transform());
        machine->itemReciverStacker = counterGo->AddComponent<StoreRack>();
        GameObject* grid = s.CreateObject("Grid", counterGo->transform());
        grid->AddComponent<ItemGridBuilder>()->parentTransform = grid->transform();
        machine->itemGiverStacker = Hidden("RawStock")->AddComponent<ItemAutoRefillStacker>();
        reception = Hidden("Reception")->AddComponent<CafeReception>();

        // The pads.
        botPad = Pad("PadCashier1", 75, true, save.botPadBought);
        // The cashier and second table pads are offered from the start, so if they are out of
        // sight a lesson is holding them. The pads below start inactive, and a test sets
        // bIsUnLockerActive when their turn is to come.
        table2Pad = Pad("PadTable2", 120, true, false);
        sodaPad = Pad("PadSoda", 90, false, false);
        cafePad = Pad("PadCafe", 300, false, save.cafeOpen);
        tablePad = Pad("PadTable1", 60, false, save.tableOpen);
        machinePad = Pad("PadGrill", 80, false, save.machineOpen);

        // The tutorial, with its flags on the save component.
        GameObject* tutGo = s.CreateObject("TutorialManager");
        tut = tutGo->AddComponent<TutorialManager>();
        auto* saveComp = tutGo->AddComponent<SaveDataComponent>();
        // The save component stores the tutorial's fields by name. SavedFlag finds a flag in the
        // record by the same name, so renaming one means changing it here and in the tests.
        saveComp->componentEntries.push_back({tut, true,
                                              {"IsStartTutorialComplete", "IsTrollyTutorialComplete",
                                               "IsManagerTutorialComplete", "IsCafeTutorialComplete",
                                               "IsChefTutorialComplete", "IsNightTutorialComplete"}});
        tut->IsStartTutorialComplete = true;  // the first loop is not under test here
        tut->playerItemHandler = carried;
        tut->trollyBatchHandler = train;
        tut->casherBotUnlocker = botPad;
        tut->cafeTable2Base = table2Pad;
        tut->sodaBase = sodaPad;
        tut->TrollyTutPanel = trollyPanel;
        tut->CafeTutPanel = cafePanel;
        tut->trollyAlartBtn = trollyAlert->gameObject()->GetComponent<RectTransform>();
        tut->managerAlartBtn = managerAlert;
        tut->chefAlartBtn = chefAlert;
        tut->cafeCookingMachine = machine;
        // Without these references the trolley and cafe lessons have nowhere to lead. The pads
        // themselves are still made, which lets a test see whether they are held back for a lesson
        // that cannot come.
        if (!save.dropRefs) {
            tut->trollyArea = area;
            // The grill's pad serves two lessons: buying it ends the cafe's machine step and is
            // also what the chef lesson waits for.
            tut->chefRequiedBase = machinePad;
            tut->cafeBaseUnlocker = cafePad;
            tut->cafeTable = table;
            tut->cafeTableBaseUnlocker = tablePad;
            tut->cookingMachineBaseUnlocker = machinePad;
            tut->cafeReception = reception;
        }
        s.EndBatch();

        // The flags as the save holds them (read back on the first frame).
        tut->IsTrollyTutorialComplete = save.trollyDone;
        tut->IsManagerTutorialComplete = save.managerDone;
        tut->IsCafeTutorialComplete = save.cafeDone;
        tut->IsChefTutorialComplete = save.chefDone;
        // The flags were put on the live tutorial just so that this call writes them into the
        // store in the game's own format.
        saveComp->Save();
        // Cleared again after saving, so a flag that is true after the first frame was really read
        // back from the store and not left over from here.
        tut->IsTrollyTutorialComplete = tut->IsManagerTutorialComplete = false;
        tut->IsCafeTutorialComplete = tut->IsChefTutorialComplete = false;
    }

    // Acts as quitting and starting again: all objects are new, while the store is kept. The
    // stored cafe step carries over by itself, but Build writes the flags record again from
    // `save`. A test that wants a finished lesson to stay finished has to set its field in `save`
    // first.
    void Restart() {
        Engine::Get().Reset();
        Engine::Get().NewScene("Test");
        flights.clear();
        // Build appends to this list. Without clearing it, indexes 0 to 4 would still point at
        // trolleys of the destroyed scene.
        trolleys.clear();
        Build();
    }

    // The pad waits for a lesson: out of sight and not for sale.
    static bool Held(const BaseUnlocker* pad) { return pad->bIsEffectedByTut && !pad->CanTakeMoney(); }
    // The arrow aims at a child transform of the thing it marks, so the parent's name is returned.
    // The result is empty when the arrow has no target, or a target without a parent.
    std::string ArrowOn() const {
        Transform* t = arrow ? arrow->target.Get() : nullptr;
        return t && t->parent() ? t->parent()->gameObject()->name() : "";
    }
    // The flag as the tutorial's saved record holds it.
    bool SavedFlag(const std::string& name) const {
        // Parsing is told not to throw. Missing or broken text gives a value that is not an
        // object, and the flag then counts as not saved.
        const auto record = nlohmann::json::parse(store.GetString("Save_TutorialManager"), nullptr, false);
        if (!record.is_object() || !record.contains("value")) return false;
        // The record holds a list of components under "value", each with its "fields". Flags are
        // stored as text, so a field with fieldName "IsChefTutorialComplete" and fieldValue "True"
        // gives true, and anything but "True" gives false.
        for (const auto& entry : record["value"])
            for (const auto& field : entry.value("fields", nlohmann::json::array()))
                if (field.value("fieldName", "") == name) return field.value("fieldValue", "") == "True";
        return false;
    }
    int CafeStored() const {
        // Returns -1 when no step is stored, which tells a save without the key from one that
        // holds step 0.
        return store.HasKey(TutorialManager::kCafeTutorialStepKey) ? store.GetInt(TutorialManager::kCafeTutorialStepKey)
                                                                   : -1;
    }
    void LieAround(int count) {
        // Adds the first `count` trolleys, at most five, to those on the ground. A second call
        // would add the same ones again, so a test that needs one more adds the next trolley
        // itself.
        for (int i = 0; i < count; ++i) ground->trollyControllers.emplace_back(trolleys[static_cast<std::size_t>(i)]);
    }
};

// ---- the trolley lesson --------------------------------------------------------------------

TEST_F(TutorialLessonsTest, TrolleyLessonStartsOnlyAboveTheLimitWalksItsStepsAndReleasesTheCashierPad) {
    // The other lessons are marked done so that the dimmed screen, arrow and flights seen below
    // can come from the trolley lesson alone.
    save.cafeDone = save.chefDone = save.managerDone = true;
    Build();
    // The stored flags are read back on the first frame, so what is held cannot be judged before
    // it.
    Frame();
    EXPECT_TRUE(Held(botPad)) << "the first cashier waits for the trolley lesson";

    // Exactly the limit lying around: nothing.
    LieAround(3);
    // Three is not above the limit of three. Six seconds is long enough for a lesson that wrongly
    // counted the limit itself to show its alert.
    RunFor(6.0f);
    EXPECT_FALSE(ui->HUdBG->activeSelf());
    EXPECT_TRUE(ui->TopPanel->activeSelf());

    // One more: the alert flies in over a dimmed screen, the top panel out of the way. The
    // bottom panel stays: the alert is one of its buttons, and would bounce unseen.
    ground->trollyControllers.emplace_back(trolleys[3]);
    ASSERT_TRUE(RunUntil([&] { return ui->HUdBG->activeSelf(); }, 0.5f));
    EXPECT_FALSE(ui->TopPanel->activeSelf());
    EXPECT_TRUE(ui->BottomPanel->activeSelf());
    Button* alert = ui->trollyAlart.Get();
    EXPECT_TRUE(alert->gameObject()->activeSelf());
    EXPECT_FALSE(alert->interactable) << "the alert takes no tap until it has landed";

    // Landed: the panels are back and the alert can be tapped; it waits for the tap.
    RunFor(4.0f);
    EXPECT_TRUE(ui->TopPanel->activeSelf());
    EXPECT_TRUE(ui->BottomPanel->activeSelf());
    EXPECT_FALSE(ui->HUdBG->activeSelf());
    EXPECT_TRUE(alert->interactable);
    // Nothing moves on by itself here: without the tap, the hint stays away however long the
    // player waits.
    RunFor(5.0f);
    EXPECT_FALSE(trollyPanel->activeSelf());
    ASSERT_TRUE(alert->Click());
    EXPECT_EQ(flights.back(), "TrolleyGround") << "the tap flies the camera to the trolleys";

    // The hint comes five seconds later and waits to be closed.
    RunFor(4.5f);
    // The hint is due 5 s after the tap. It must be missing at 4.5 s and has until 5.5 s to
    // appear.
    EXPECT_FALSE(trollyPanel->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return trollyPanel->activeSelf(); }, 1.0f));
    RunFor(3.0f);
    EXPECT_TRUE(trollyPanel->activeSelf());
    // Hiding the panel stands for the player closing it, which is what the lesson waits for.
    trollyPanel->SetActive(false);

    // To the first trolley, then to the area once the player holds one.
    ASSERT_TRUE(RunUntil([&] { return ArrowOn() == "Trolly0"; }, 1.5f));
    // A trolley in the train counts as picked up. The list of trolleys on the ground is left
    // alone, so it is the train that moves the arrow on.
    train->trollys.emplace_back(trolleys[0]);
    ASSERT_TRUE(RunUntil([&] { return ArrowOn() == "TrollyArea"; }, 0.5f));
    RunFor(2.0f);
    EXPECT_FALSE(tut->IsTrollyTutorialComplete) << "the trolley is not back yet";
    EXPECT_TRUE(Held(botPad));

    // Back: done, saved, and the cashier's pad is for sale.
    train->trollys.clear();
    // Emptying the train stands for handing the trolley back at the area.
    ASSERT_TRUE(RunUntil([&] { return tut->IsTrollyTutorialComplete; }, 0.5f));
    EXPECT_TRUE(SavedFlag("IsTrollyTutorialComplete"));
    EXPECT_TRUE(ArrowOn().empty());
    EXPECT_FALSE(botPad->bIsEffectedByTut);
    EXPECT_TRUE(botPad->bIsUnLockerActive);
    // Being let go takes more than clearing the hold: the pad has to be active for sale and its
    // object visible again.
    EXPECT_TRUE(botPad->gameObject()->activeSelf());

    // A restart holds nothing back and runs no trolley lesson.
    save.trollyDone = true;
    // Build writes the flags from `save`, so without this line the restart would put the trolley
    // lesson back to not done.
    Restart();
    Frame();
    EXPECT_FALSE(botPad->bIsEffectedByTut);
    // Five is well above the limit, so the screen staying clear is due to the finished lesson and
    // not to too few trolleys.
    LieAround(5);
    RunFor(8.0f);
    EXPECT_FALSE(ui->HUdBG->activeSelf());
}

TEST_F(TutorialLessonsTest, APlayerWhoGathersTrolleysBeforeTheAlertIsOnlyShownTheWayBack) {
    save.cafeDone = save.chefDone = save.managerDone = true;
    Build();
    RunFor(4.0f);
    // Two trolleys lie around (below the limit) and the player gathers them on their own.
    LieAround(2);
    // With two on the ground the alert's condition is not met. Having a trolley in the train is
    // enough to bring up the second half of the lesson, the way to the area.
    train->trollys.emplace_back(trolleys[0]);
    ASSERT_TRUE(RunUntil([&] { return ArrowOn() == "TrollyArea"; }, 0.5f));
    EXPECT_FALSE(ui->HUdBG->activeSelf()) << "no alert show, the player is not paused";
    EXPECT_TRUE(ui->TopPanel->activeSelf());
    train->trollys.clear();
    ASSERT_TRUE(RunUntil([&] { return tut->IsTrollyTutorialComplete; }, 0.5f));
    EXPECT_FALSE(Held(botPad));
    // The hint belongs to the part that was skipped, so it must not turn up late.
    EXPECT_FALSE(trollyPanel->activeSelf());
}

TEST_F(TutorialLessonsTest, ARestartInTheMiddleOfTheTrolleyLessonRunsItAgainAndStillReleasesThePad) {
    save.cafeDone = save.chefDone = save.managerDone = true;
    Build();
    RunFor(3.5f);
    LieAround(4);
    // Six seconds covers the start of the alert and its flight in, after which it accepts the tap.
    RunFor(6.0f);
    ASSERT_TRUE(ui->trollyAlart->Click());
    Restart();  // the flag was never saved
    Frame();
    EXPECT_FALSE(tut->IsTrollyTutorialComplete);
    // The pad is held again after the restart, since the lesson it waits for is still to come.
    EXPECT_TRUE(Held(botPad));
    RunFor(3.5f);
    // The new scene has an empty ground, so the trolleys have to be laid out again for the alert
    // to come.
    LieAround(4);
    RunFor(6.0f);
    ASSERT_TRUE(ui->trollyAlart->Click());
    // Longer than the 5 s between the tap and the hint, so the panel must be up by now.
    RunFor(6.5f);
    ASSERT_TRUE(trollyPanel->activeSelf());
    trollyPanel->SetActive(false);
    RunFor(1.5f);
    // Trolly1 is picked up although the lesson points at the first one: any trolley in the train
    // will do.
    train->trollys.emplace_back(trolleys[1]);
    // The lesson has to see the train filled before it is emptied. Clearing it in the same frame
    // would hide the pick-up from it.
    RunFor(0.5f);
    train->trollys.clear();
    ASSERT_TRUE(RunUntil([&] { return tut->IsTrollyTutorialComplete; }, 0.5f));
    EXPECT_FALSE(Held(botPad));
}

// ---- the hold-backs never last for ever --------------------------------------------------

constexpr int kNoStep = -1000;

// One save and what it should lead to. The fields up to dropRefs describe the state before the
// start, and the last two say which pads must be held after the first frame.
struct HoldCase {
    std::string name;
    bool botPadBought;
    bool trollyDone;
    bool cafeDone;
    int cafeStep;   // kNoStep: none stored
    bool dropRefs;  // the scene names no trolley area, cafe pads or table
    bool botHeld;   // expected right after the start
    bool cafePadsHeld;
};

// The fixture already derives from ::testing::Test through EngineTest, so the parameter comes in
// through WithParamInterface. TestWithParam would bring in a second Test base.
class TutorialHoldBackTest : public TutorialLessonsTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(TutorialHoldBackTest, APadIsHeldOnlyWhileItsLessonCanStillComeAndNeverWhenBought) {
    const HoldCase& c = GetParam();
    save.botPadBought = c.botPadBought;
    save.trollyDone = c.trollyDone;
    save.cafeDone = c.cafeDone;
    // The chef and manager lessons hold none of the pads looked at here, so they are kept out of
    // the way.
    save.chefDone = save.managerDone = true;
    save.dropRefs = c.dropRefs;
    // The step is stored before Build so that the tutorial finds it when it starts, as it would in
    // a real save.
    if (c.cafeStep != kNoStep) store.SetInt(TutorialManager::kCafeTutorialStepKey, c.cafeStep);
    Log::Capture capture;
    Build();
    Frame();
    EXPECT_EQ(Held(botPad), c.botHeld);
    // The second table and the soda wait for the same cafe sequence, so one expected value serves
    // for both.
    EXPECT_EQ(Held(table2Pad), c.cafePadsHeld);
    EXPECT_EQ(Held(sodaPad), c.cafePadsHeld);
    if (c.botPadBought) {
        EXPECT_TRUE(botPad->bIsUnlock);
        EXPECT_FALSE(botPad->bIsEffectedByTut) << "a bought cashier keeps working";
    }
    if (!c.cafePadsHeld) {
        // Let go of, each keeps its place in the unlock chain: the second table's turn has
        // come, the soda's not. (A finished sequence offers both, as it always has.)
        EXPECT_TRUE(table2Pad->gameObject()->activeSelf());
        EXPECT_TRUE(table2Pad->bIsUnLockerActive);
        // The soda is offered when the sequence counts as finished, by its flag or by a stored 6.
        // For 42, -5 or missing references its pad is let go but stays inactive, because its turn
        // in the chain has not come.
        EXPECT_EQ(sodaPad->bIsUnLockerActive, c.cafeDone || c.cafeStep == 6);
    }
    // The store keeps what was stored; nothing is rewritten behind the player's back.
    if (c.cafeStep != kNoStep) {
        EXPECT_EQ(CafeStored(), c.cafeStep);
    }
}

// The two kinds of hold are independent. A stored cafe step of 6, 42 or -5 lets the cafe pads go,
// yet the cashier's pad stays held, as it depends on the trolley lesson. The first field of a case
// becomes the test's name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Saves, TutorialHoldBackTest,
    ::testing::Values(
        HoldCase{"NewSave", false, false, false, kNoStep, false, true, true},
        HoldCase{"CashierBoughtBeforeTheLesson", true, false, false, kNoStep, false, false, true},
        HoldCase{"LessonsDone", false, true, true, kNoStep, false, false, false},
        HoldCase{"CafeStepPastTheLastLesson", false, false, false, 6, false, true, false},
        HoldCase{"CorruptCafeStep", false, false, false, 42, false, true, false},
        HoldCase{"NegativeCafeStep", false, false, false, -5, false, true, false},
        HoldCase{"SceneWithoutTheLessonsReferences", false, false, false, kNoStep, true, false, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(TutorialLessonsTest, ACorruptCafeStepIsReportedByNameAndValue) {
    save.chefDone = save.managerDone = save.trollyDone = true;
    store.SetInt(TutorialManager::kCafeTutorialStepKey, 42);
    // The capture has to exist before Build, or a line logged while the tutorial starts would be
    // missed.
    Log::Capture capture;
    Build();
    Frame();
    // The key's name and the bad value must stand in the same log line, so two unrelated lines do
    // not add up to a pass.
    bool named = false;
    for (const auto& line : capture.Lines())
        if (line.text.find("42") != std::string::npos && line.text.find("CafeTutorialStep") != std::string::npos) named = true;
    EXPECT_TRUE(named);
    EXPECT_FALSE(tut->IsCafeTutorialComplete) << "a corrupt value is not taken as done";
}

// ---- the manager lesson --------------------------------------------------------------------

TEST_F(TutorialLessonsTest, ManagerLessonWaitsForLevelTwoAndTheClosedLevelPanelThenLeadsToTheFirstHire) {
    // With the other lessons finished, a dimmed screen or an alert can only come from the manager
    // lesson.
    save.trollyDone = save.cafeDone = save.chefDone = true;
    save.level = 2;
    Build();
    // The panel is opened before the first frame, so the lesson has no moment in which it could
    // start without it.
    levelPanel->SetActive(true);
    RunFor(8.0f);
    EXPECT_FALSE(ui->HUdBG->activeSelf()) << "not while the level panel is open";
    levelPanel->SetActive(false);
    // Checked at 3.8 s and then allowed until 4.3 s, which brackets the 4 s wait. The wait counts
    // from the closing of the panel, not from the start.
    RunFor(3.8f);
    EXPECT_FALSE(managerAlert->gameObject()->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return managerAlert->gameObject()->activeSelf(); }, 0.5f)) << "4 s after it closed";
    EXPECT_TRUE(ui->HUdBG->activeSelf());
    RunFor(5.0f);  // the entrance takes 4.8 s

    // The player opens the panel: the Manager tab is locked, the Staff tab is next.
    upgrades->profilePanel->gameObject()->SetActive(true);
    RunFor(0.2f);
    EXPECT_FALSE(upgrades->opstion_1_Btn->interactable);
    // Setting the type directly stands for a tap on the Staff tab, which is what the lesson
    // watches for.
    upgrades->currType = UpgradeType::Staff;
    RunFor(0.2f);

    // Only the hire button can be used; the money is raised to the hire price.
    EXPECT_FALSE(upgrades->closeBtn->interactable);
    EXPECT_TRUE(upgrades->commonProperties[0].cashBtn->interactable);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(upgrades->commonProperties[i].rvBtn->gameObject()->activeSelf());
    // The money must cover the price the panel itself reports, so the player cannot get stuck in a
    // panel that does not close.
    EXPECT_GE(economy->totalMoney(), upgrades->GetLittilData());
    EXPECT_FALSE(tut->IsManagerTutorialComplete);

    // The hire: done, saved, the panel left usable and closed.
    // (Its own behaviour stays switched off: only the tutorial's show of it is watched here.)
    GameObject* workerGo = Hidden("Worker0");
    auto* worker = workerGo->AddComponent<WorkerBehaviour>();
    worker->SetEnabled(false);
    // The list of workers no longer being empty is what the lesson takes as the hire.
    workers->workers.push_back(worker);
    workerGo->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return tut->IsManagerTutorialComplete; }, 0.5f));
    EXPECT_TRUE(SavedFlag("IsManagerTutorialComplete"));
    EXPECT_TRUE(upgrades->closeBtn->interactable);
    EXPECT_TRUE(upgrades->opstion_1_Btn->interactable);
    EXPECT_FALSE(ui->HUdBG->activeSelf());

    // The hire show: hidden, then dropped in from 5 units above.
    const float groundY = workerGo->transform()->position().y;
    EXPECT_FALSE(workerGo->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return workerGo->activeSelf(); }, 2.5f));
    // RunUntil returns just after the frame that showed the worker, and the drop may already have
    // begun, so the height is given 0.2 units of tolerance.
    EXPECT_NEAR(workerGo->transform()->position().y, groundY + TutorialManager::kHireDropHeight, 0.2f);
    RunFor(1.0f);
    EXPECT_NEAR(workerGo->transform()->position().y, groundY, 0.01f);
    RunFor(6.0f);  // the show ends with the worker sent back to work
}

TEST_F(TutorialLessonsTest, ManagerLessonDoesNotStartAtLevelOneAndEndsQuietlyWhenAWorkerIsHiredFirst) {
    save.trollyDone = save.cafeDone = save.chefDone = true;
    Build();
    RunFor(10.0f);
    EXPECT_FALSE(managerAlert->gameObject()->activeSelf());
    EXPECT_FALSE(ui->HUdBG->activeSelf());
    // The worker is added without any panel being opened, as when the player hires before the
    // lesson could begin.
    workers->workers.push_back(Hidden("Worker0")->AddComponent<WorkerBehaviour>());
    ASSERT_TRUE(RunUntil([&] { return tut->IsManagerTutorialComplete; }, 5.0f));
    EXPECT_FALSE(managerAlert->gameObject()->activeSelf()) << "no show for a player who got there alone";
    EXPECT_FALSE(ui->HUdBG->activeSelf());
}

// ---- the chef lesson -----------------------------------------------------------------------

TEST_F(TutorialLessonsTest, ChefLessonKeepsTheDishCounterHiddenUntilTheFirstChefIsHired) {
    save.trollyDone = save.cafeDone = save.managerDone = true;
    Build();
    Frame();
    GameObject* counter = machine->itemReciverStacker->gameObject();
    RunFor(6.0f);
    EXPECT_FALSE(chefAlert->gameObject()->activeSelf());

    // The grill is bought: its counter sets itself up, then waits out of sight for a chef.
    machinePad->bIsUnlock = true;
    machine->gameObject()->SetActive(true);
    // Two frames pass because the counter has to build its slots while it is visible, and is
    // hidden after that. Hidden too early, it would be left with a capacity of 0, which the check
    // below would catch.
    Frame();
    Frame();
    EXPECT_FALSE(counter->activeSelf());
    EXPECT_GT(machine->itemReciverStacker->maxCapacity, 0) << "its slots were built before it was hidden";
    // The alert is due about 4 s after the grill shows: not yet after 3.9 s, and there within the
    // next half second.
    RunFor(3.9f);
    EXPECT_FALSE(chefAlert->gameObject()->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return chefAlert->gameObject()->activeSelf(); }, 0.5f));
    RunFor(5.0f);  // the entrance takes 4.8 s
    cafeUpgrades->profilePanel->gameObject()->SetActive(true);
    RunFor(0.5f);
    EXPECT_FALSE(cafeUpgrades->closeBtn->interactable);
    EXPECT_FALSE(cafeUpgrades->opstion_2_Btn->interactable);
    RunFor(2.0f);
    EXPECT_TRUE(cafeUpgrades->commonProperties[0].cashBtn->interactable);
    // 150 is the chef's hire price set in Build, so the money was raised at least that far.
    EXPECT_GE(economy->totalMoney(), 150.0);

    GameObject* chefGo = Hidden("Chef0");
    auto* chef = chefGo->AddComponent<CafeChef>();
    // The chef's own behaviour is switched off, so whatever happens to it or the counter comes
    // from the lesson.
    chef->SetEnabled(false);
    cafe->cafeChefs.emplace_back(chef);
    chefGo->SetActive(true);
    ASSERT_TRUE(RunUntil([&] { return tut->IsChefTutorialComplete; }, 0.5f));
    EXPECT_TRUE(counter->activeSelf());
    EXPECT_TRUE(cafeUpgrades->closeBtn->interactable);
    EXPECT_TRUE(cafeUpgrades->opstion_2_Btn->interactable);
    EXPECT_TRUE(SavedFlag("IsChefTutorialComplete"));

    // Goes into the flags that Build writes on the restart. Without it the lesson would run again
    // and hide the counter.
    save.chefDone = true;
    Restart();
    // Restart made a new grill, hidden as before, and set `machine` to it. The local `counter` and
    // `chef` belong to the old scene, so the check goes through `machine`.
    machine->gameObject()->SetActive(true);
    RunFor(0.5f);
    EXPECT_TRUE(machine->itemReciverStacker->gameObject()->activeInHierarchy());
}

TEST_F(TutorialLessonsTest, AChefHiredBeforeTheLessonShowsTheCounterWithoutAShow) {
    save.trollyDone = save.cafeDone = save.managerDone = true;
    Build();
    RunFor(1.0f);
    // The chef exists before the grill is bought, so by the time the lesson's condition is met
    // there is nothing left to teach.
    cafe->cafeChefs.emplace_back(Hidden("Chef0")->AddComponent<CafeChef>());
    machinePad->bIsUnlock = true;
    ASSERT_TRUE(RunUntil([&] { return tut->IsChefTutorialComplete; }, 5.0f));
    EXPECT_TRUE(machine->itemReciverStacker->gameObject()->activeSelf());
    EXPECT_FALSE(chefAlert->gameObject()->activeSelf());
}

// ---- the cafe sequence ---------------------------------------------------------------------

TEST_F(TutorialLessonsTest, CafeUnlockLessonsWaitForEachPadTopUpTheMoneyAndStoreEachStep) {
    save.trollyDone = save.chefDone = save.managerDone = true;
    Build();
    RunFor(3.0f);
    // No step is stored while the first lesson still waits for its pad, and no flight has been
    // made either.
    EXPECT_EQ(CafeStored(), -1);
    EXPECT_TRUE(flights.empty());

    // The cafe pad's turn comes: money topped up to its price, arrow and camera on it.
    cafePad->bIsUnLockerActive = true;
    ASSERT_TRUE(RunUntil([&] { return ArrowOn() == "PadCafe"; }, 0.5f));
    EXPECT_EQ(flights.back(), "PadCafe");
    // 300 is the cafe pad's price from Build, so the player can pay for it as soon as the arrow
    // points there.
    EXPECT_GE(economy->totalMoney(), 300.0);
    cafePad->bIsUnlock = true;
    // A step is stored as soon as its pad is bought, so a restart goes on from there: 1 after the
    // cafe, 2 after the table, 3 after the grill.
    ASSERT_TRUE(RunUntil([&] { return CafeStored() == 1; }, 0.5f));

    tablePad->bIsUnLockerActive = true;
    ASSERT_TRUE(RunUntil([&] { return ArrowOn() == "PadTable1"; }, 0.5f));
    tablePad->bIsUnlock = true;
    ASSERT_TRUE(RunUntil([&] { return CafeStored() == 2; }, 0.5f));

    machinePad->bIsUnLockerActive = true;
    ASSERT_TRUE(RunUntil([&] { return ArrowOn() == "PadGrill"; }, 0.5f));
    EXPECT_TRUE(Held(table2Pad)) << "the second table waits for the whole sequence";
    machinePad->bIsUnlock = true;
    ASSERT_TRUE(RunUntil([&] { return CafeStored() == 3; }, 0.5f));
    // Buying the three pads does not finish the sequence. The lessons on serving and cleaning are
    // still to come, and the second table stays held until then.
    EXPECT_FALSE(tut->IsCafeTutorialComplete);
}

TEST_F(TutorialLessonsTest, AnOldSaveWithTheCafeBoughtPassesStraightThroughTheUnlockLessons) {
    save.trollyDone = save.chefDone = save.managerDone = true;
    save.cafeOpen = save.tableOpen = save.machineOpen = true;
    Build();
    const double before = 0;
    // The three unlock steps run through one after another within 2 s, from no stored step to 3,
    // because each finds its pad already bought.
    ASSERT_TRUE(RunUntil([&] { return CafeStored() == 3; }, 2.0f)) << "bought pads (no longer active) do not block";
    EXPECT_EQ(economy->totalMoney(), before) << "no money for pads already bought";
}

TEST_F(TutorialLessonsTest, ARestartResumesTheCafeSequenceAfterTheLastStoredStep) {
    save.trollyDone = save.chefDone = save.managerDone = true;
    save.cafeOpen = true;
    // The stored value names the last finished step, so the sequence resumes with the one after
    // it, the first table.
    store.SetInt(TutorialManager::kCafeTutorialStepKey, static_cast<int>(CafeSteps::CafeUnlockComplet));
    Build();
    tablePad->bIsUnLockerActive = true;
    ASSERT_TRUE(RunUntil([&] { return ArrowOn() == "PadTable1"; }, 0.5f));
    // The camera must not have gone back to the cafe pad, whose lesson was finished before the
    // restart.
    EXPECT_TRUE(std::find(flights.begin(), flights.end(), "PadCafe") == flights.end());
}

TEST_F(TutorialLessonsTest, CleaningLessonFinishesTheSequenceAndReleasesTheSecondTableAndTheSoda) {
    save.trollyDone = save.chefDone = save.managerDone = true;
    save.cafeOpen = save.tableOpen = save.machineOpen = true;
    // Stored as the step just before cleaning, so the sequence starts at its last lesson without
    // customers having to be served first.
    store.SetInt(TutorialManager::kCafeTutorialStepKey, static_cast<int>(CafeSteps::CustomeProssecTutComplet));
    Build();
    RunFor(2.0f);
    EXPECT_TRUE(Held(table2Pad));
    GameObject* plate = Hidden("Plate");
    // A served plate on a chair is what makes the table dirty and sets the cleaning lesson off.
    table->chairs[0]->servedPlate = plate;
    ASSERT_TRUE(RunUntil([&] { return ArrowOn() == "Table1"; }, 2.5f));
    EXPECT_EQ(flights.back(), "Table1");
    RunFor(2.0f);
    EXPECT_FALSE(tut->IsCafeTutorialComplete) << "the plate is still on the table";
    // An empty reference means the plate has been cleared away, which the lesson takes as the
    // table being clean.
    table->chairs[0]->servedPlate = {};
    ASSERT_TRUE(RunUntil([&] { return tut->IsCafeTutorialComplete; }, 1.5f));
    // The end is recorded twice, as the last step under its own key and as a flag in the
    // tutorial's record, and a start looks at both.
    EXPECT_EQ(CafeStored(), static_cast<int>(CafeSteps::CleaingComplet));
    EXPECT_TRUE(SavedFlag("IsCafeTutorialComplete"));
    EXPECT_FALSE(Held(table2Pad));
    EXPECT_FALSE(Held(sodaPad));
    // Once let go, the second table is offered for sale and not merely freed from its hold.
    EXPECT_TRUE(table2Pad->bIsUnLockerActive);
}

}  // namespace
