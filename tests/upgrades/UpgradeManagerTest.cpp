/*
 * Exercises the upgrade panel from purchase to effect: a buy takes money from the economy, raises
 * a row's level and price, changes the player, the workers or the profit factor, and writes a
 * record to the key-value store. Tests that need a scene call Make first, then either go through
 * the buttons with OpenOn or set currType and call OnCashButtonClick directly. The store is read
 * while the scene starts, so a test about loading has to fill it before Make. UiManager::bIsUiOn
 * is static and therefore shared between tests, which is why the fixture clears it on both sides.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/EconomyManager.h"
#include "core/UiManager.h"
#include "staff/WorkerWorld.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "upgrades/UpgradeManager.h"
#include "upgrades/UpgradeOption.h"
#include "upgrades/UpgraderData.h"

namespace {

// The panel with three row slots, two tabs, the profile and close buttons and an alert badge,
// beside an economy, a player with a joystick panel and a carried stack, and the worker
// world. Rows: Manager = speed +0.5 (100), capacity +1 (120), profit +0.1 (150); Staff = hire
// (100, up to 5 workers), worker speed +0.5 (80), worker capacity +1 (90); every price factor
// 1.5, maximum 3 unless said.
class UpgradeManagerTest : public WorkerWorld {
protected:
    // Written into the player by Make, so speed checks can add bought steps to a known base: two
    // levels of 0.5 give 6.0.
    static constexpr float kPlayerSpeed = 5.0f;

    // The base fixture is set up first and torn down last. The flag is cleared here as well as in
    // TearDown, because a set flag keeps the profile button from opening the panel.
    void SetUp() override {
        WorkerWorld::SetUp();
        UiManager::bIsUiOn = false;
    }
    void TearDown() override {
        UiManager::bIsUiOn = false;
        WorkerWorld::TearDown();
    }

    // Builds a row at level zero of the scene's values. The price factor is fixed at 1.5, so a
    // price of 100 runs 150, 225, 337 over three levels. Tests that need a saved level set
    // currUpVal on the result themselves.
    static UpgradeOption Option(const char* heading, float step, int price, int max = 3) {
        UpgradeOption o;
        o.heading = heading;
        o.upGradeMultiplier = step;
        o.maxUpVal = max;
        o.cashAmount = price;
        o.cashAmountUpGradeMultiplier = 1.5f;
        return o;
    }

    Button* AddButton(const std::string& name, Transform* parent) {
        GameObject* go = scene().CreateObject(name, parent);
        go->AddComponent<RectTransform>();
        go->AddComponent<Image>();
        return go->AddComponent<Button>();
    }
    Text* AddText(const std::string& name, Transform* parent) {
        GameObject* go = scene().CreateObject(name, parent);
        go->AddComponent<RectTransform>();
        return go->AddComponent<Text>();
    }

    // Builds the whole scene and reassigns the fixture's pointers, so after a restart nothing
    // fetched earlier may be used. Pass withDesk only when something has to be billed; otherwise
    // `desk` keeps its default value.
    void Make(float money = 0, bool withDesk = false) {
        Build([&] {
            AddFloor();
            if (withDesk) {
                AddDeskManager();
                desk = AddDesk("Desk", {0, 0, 4});
            }
            AddLevels(1);
            AddHub();
            manager = AddWorkerManager();
            AddPoolWithWorker();
            shelf = AddShelf({8, 0, 2});
            rack = AddShopRack({-8, 0, 2});
            // The shelf is where workers fetch and the rack is where they deliver. The hiring test
            // relies on this pair when it waits for two goods to arrive at the rack.
            manager->giverBatchStackers = {Ref<StoreRack>(shelf)};
            manager->receiverBatchStackers = {Ref<PublicRack>(rack)};
            player = AddPlayer({0, 0, -10});
            player->playerControllerData.maxSpeed = kPlayerSpeed;
            joystickPanel = scene().CreateObject("JoystickPanel");
            player->playerControllerData.joystickPanel.Reset(joystickPanel->transform());
            economy = scene().CreateObject("EconomyManager")->AddComponent<EconomyManager>();

            GameObject* hud = scene().CreateObject("Hud");
            GameObject* go = scene().CreateObject("UpgradeManager", hud->transform());
            panel = go->AddComponent<UpgradeManager>();
            // One third per level makes a row with a maximum of 3 fill its bar exactly: 3 x 1/3 =
            // 1.
            panel->valPerUpgrade = 1.0f / 3.0f;
            // Positions matter: entry i of either list is shown in row slot i and bought with
            // OnCashButtonClick(i). Both lists have three entries to match the three slots made
            // below.
            panel->managerOptions = {Option("Speed", 0.5f, 100), Option("Capacity", 1, 120), Option("Profit", 0.1f, 150)};
            panel->staffOptions = {Option("Hire", 0, 100, 5), Option("Worker speed", 0.5f, 80),
                                   Option("Worker capacity", 1, 90)};
            GameObject* profile = scene().CreateObject("ProfilePanel", hud->transform());
            // The profile panel starts hidden, so the panel counts as closed until the profile
            // button is clicked.
            profile->SetActive(false);
            panel->profilePanel.Reset(profile->transform());
            GameObject* card = scene().CreateObject("Card", profile->transform());
            panel->mainBgPanel.Reset(card->transform());
            for (int i = 0; i < 3; ++i) {
                GameObject* row = scene().CreateObject("Row" + std::to_string(i), card->transform());
                CommonProperties slot;
                slot.mainT.Reset(row->transform());
                slot.headingTxt.Reset(AddText("Heading", row->transform()));
                slot.upfillImg.Reset(scene().CreateObject("Bar", row->transform())->AddComponent<Image>());
                slot.cashBtn.Reset(AddButton("BuyBtn", row->transform()));
                slot.cashTxt.Reset(AddText("Price", slot.cashBtn->transform()));
                slot.rvBtn.Reset(AddButton("FreeBtn", row->transform()));
                GameObject* max = scene().CreateObject("Max", row->transform());
                // The marker starts hidden and takes the place of both buttons once the row
                // reaches its maximum.
                max->SetActive(false);
                slot.maxBtn.Reset(max->transform());
                panel->commonProperties.push_back(slot);
            }
            panel->opstion_1_Btn.Reset(AddButton("ManagerTab", card->transform()));
            panel->opstion_1_Txt.Reset(AddText("Label", panel->opstion_1_Btn->transform()));
            panel->opstion_2_Btn.Reset(AddButton("StaffTab", card->transform()));
            // Moved away from the other tab so that the selection image has two distinct places to
            // be; otherwise the tab test could not tell which one it sits on.
            panel->opstion_2_Btn->transform()->SetPosition({3, 0, 0});
            panel->opstion_2_Txt.Reset(AddText("Label", panel->opstion_2_Btn->transform()));
            panel->selectionImgT.Reset(scene().CreateObject("Selection", card->transform())->transform());
            panel->closeBtn.Reset(AddButton("CloseBtn", card->transform()));
            panel->profileBtn.Reset(AddButton("ProfileBtn", hud->transform()));
            GameObject* alert = scene().CreateObject("Alert", hud->transform());
            panel->AlertBtn.Reset(alert);
        });
        // One frame runs before the money is paid in, so the scene has started by the time a test
        // gets control.
        Frame();
        if (money > 0) economy->AddMoney(money);
    }

    // Opens the panel on `tab` as a player would: profile button, then the tab.
    void OpenOn(UpgradeType tab) {
        // The ASSERT macros return from the function they stand in, so this helper must return
        // void, and a failure here ends the helper but not the test that called it.
        ASSERT_TRUE(panel->profileBtn->Click());
        // Both waits let the tweens play out: half a second for the card to open, then 1.2 s for
        // the rows to grow in after the tab click.
        RunFor(0.5f);
        ASSERT_TRUE(panel->isPanelOpen());
        ASSERT_TRUE((tab == UpgradeType::Manager ? panel->opstion_1_Btn : panel->opstion_2_Btn)->Click());
        RunFor(1.2f);
    }
    // A restart of the app on the same scene (the record's key carries the scene's name).
    void RestartSameScene() {
        // Taken as a copy before the reset, because the scene that holds the name is replaced.
        // With the same name the save key stays the same, so the next Make finds the earlier
        // record. Call Make afterwards to fill the new scene.
        const std::string name = scene().name();
        Engine::Get().Reset();
        Engine::Get().NewScene(name);
        scene().CreateObject("NpcUpdater")->AddComponent<NpcUpdater>();
    }
    // The same button serves both tabs, so what it buys depends on the tab on show. There is no
    // range check: row must be 0 to 2, and Make must have run.
    Button* Buy(int row) { return panel->commonProperties[static_cast<std::size_t>(row)].cashBtn.Get(); }
    std::string Saved() { return KeyValueStore::Instance().GetString(panel->SaveKey()); }

    WorkerManager* manager = nullptr;
    StoreRack* shelf = nullptr;
    PublicRack* rack = nullptr;
    PlayerController* player = nullptr;
    GameObject* joystickPanel = nullptr;
    EconomyManager* economy = nullptr;
    UpgradeManager* panel = nullptr;
    Desk desk;
};

TEST_F(UpgradeManagerTest, PricesGrowByTheirFactorTruncated) {
    struct Case {
        int price;
        float factor;
        int next;
    } cases[] = {{100, 1.5f, 150}, {150, 1.5f, 225}, {225, 1.5f, 337}, {99, 1.1f, 108}, {7, 1.0f, 7}, {2000000000, 2.0f, 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(UpgradeOption::NextPrice(c.price, c.factor), c.next) << c.price;
}

TEST_F(UpgradeManagerTest, HiringThroughThePanelSpendsMoneyAndCreatesAWorker) {
    Make(250);
    OpenOn(UpgradeType::Staff);
    EXPECT_TRUE(UiManager::bIsUiOn);
    EXPECT_FALSE(joystickPanel->activeSelf()) << "the joystick hides while the panel is open";
    ASSERT_TRUE(Buy(0)->IsInteractable());
    // No frame runs between this click and the checks below, so payment, hire, new price, label
    // and save all have to happen within the click itself: 250 - 100 leaves 150, and the next hire
    // costs 100 x 1.5 = 150.
    ASSERT_TRUE(Buy(0)->Click());
    EXPECT_EQ(economy->TotalMoney, 150.0f);
    ASSERT_EQ(manager->workers.size(), 1u);
    WorkerBehaviour* w = manager->workers[0].Get();
    ASSERT_TRUE(w);
    EXPECT_LT(glm::length(w->transform()->position() - manager->workerSpawnPoint->position()), 0.3f);
    EXPECT_EQ(panel->staffOptions[0].currUpVal, 1);
    EXPECT_EQ(panel->staffOptions[0].cashAmount, 150);
    EXPECT_EQ(panel->GetLittilData(), 150.0f);
    EXPECT_EQ(panel->commonProperties[0].cashTxt->text, UiManager::ScoreShow(150));
    EXPECT_NE(Saved().find("\"currUpVal\":1"), std::string::npos) << "saved at the click";

    // The new worker goes about its work.
    Stock(shelf, 2);
    ASSERT_TRUE(RunUntil([&] { return Count(rack) == 2; }, 40.0f));

    // Closing gives the joystick back and clears the flag once the card has shrunk.
    ASSERT_TRUE(panel->closeBtn->Click());
    // The joystick is back at the click itself, while the open state and the UI flag are checked
    // only after the closing tween has had its time.
    EXPECT_TRUE(joystickPanel->activeSelf());
    RunFor(0.6f);
    EXPECT_FALSE(panel->isPanelOpen());
    EXPECT_FALSE(UiManager::bIsUiOn);
}

TEST_F(UpgradeManagerTest, APurchaseWithoutEnoughMoneyChangesNothingButSaves) {
    Make(99);
    OpenOn(UpgradeType::Staff);
    EXPECT_FALSE(Buy(0)->IsInteractable());
    // Called directly because the button is disabled at 99 against a price of 100. This shows that
    // the handler checks the money itself and does not rely on the button's state.
    panel->OnCashButtonClick(0);
    EXPECT_EQ(economy->TotalMoney, 99.0f);
    EXPECT_TRUE(manager->workers.empty());
    EXPECT_EQ(panel->staffOptions[0].currUpVal, 0);
    EXPECT_TRUE(KeyValueStore::Instance().HasKey(panel->SaveKey()));
}

TEST_F(UpgradeManagerTest, PlayerBoostsChangeSpeedCapacityAndProfit) {
    Make(1000);
    ItemBatchHandler* stack = player->itemBatchHandler.Get();
    // The panel was never given the player's stack in Make, so this confirms that it found the
    // right one by itself before the capacity purchase is judged.
    ASSERT_EQ(panel->playerObjectStacking.Get(), stack);
    OpenOn(UpgradeType::Manager);
    ASSERT_TRUE(Buy(0)->Click());
    EXPECT_EQ(player->playerControllerData.maxSpeed, kPlayerSpeed + 0.5f);
    ASSERT_TRUE(Buy(1)->Click());
    // The carried stack starts at 5, so one level of step 1 gives 6.
    EXPECT_EQ(stack->itemStackerSetting.maxCapacity, 6);
    EXPECT_EQ(panel->ProfitMultiplier(), 1.0f);
    ASSERT_TRUE(Buy(2)->Click());
    EXPECT_FLOAT_EQ(panel->ProfitMultiplier(), 1.1f);
    EXPECT_EQ(economy->TotalMoney, 1000.0f - 100 - 120 - 150);
}

TEST_F(UpgradeManagerTest, ProfitLevelsRaiseWhatADeskBills) {
    Make(1000, true);
    panel->currType = UpgradeType::Manager;
    // Choosing currType is enough to buy without opening the panel. Two profit levels cost 150 +
    // 225 = 375 of the 1000 and bring the factor to 1 + 2 x 0.1 = 1.2.
    panel->OnCashButtonClick(2);
    panel->OnCashButtonClick(2);
    ASSERT_FLOAT_EQ(panel->ProfitMultiplier(), 1.2f);
    desk.bot->OnUnlock();  // a hired cashier bills without the player
    Customer* c = AddShopper("Shopper", {3, 0, -2});
    c->ReceiveItem(AddGood(10.0f));
    c->ReceiveItem(AddGood(6.0f));
    desk.casher->AddIntoQueue(c);
    // With the factor at 1.2 the goods bill as 10 x 1.2 = 12 and 6 x 1.2 = 7.2, which becomes 7.
    // The wait ends at 19 or more, and the exact check after it catches a bill that overshoots.
    ASSERT_TRUE(RunUntil([&] { return desk.pile->totalMoney >= 12 + 7; }, 20.0f));
    EXPECT_EQ(desk.pile->totalMoney, 12 + 7) << "10 and 6 with 20 % more, rounded";
}

TEST_F(UpgradeManagerTest, StaffBoostsReachEveryWorkerAndLaterHires) {
    Make(2000);
    panel->currType = UpgradeType::Staff;
    panel->OnCashButtonClick(0);
    WorkerBehaviour* first = manager->workers[0].Get();
    // Capturing starts after the first hire, so the error count covers just the boosts that
    // follow.
    Log::Capture log;
    panel->OnCashButtonClick(1);
    panel->OnCashButtonClick(2);
    EXPECT_EQ(first->moveSpeed(), kWorkerSpeed + 0.5f);
    EXPECT_EQ(first->maxCapacity(), kWorkerCapacity + 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Upgrade capacity: 6"));
    // Error logging is checked along with the values, since a boost that reached the worker but
    // reported a failure would otherwise pass.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // A worker hired afterwards starts with what was bought.
    panel->OnCashButtonClick(0);
    WorkerBehaviour* second = manager->workers[1].Get();
    EXPECT_EQ(second->moveSpeed(), kWorkerSpeed + 0.5f);
    EXPECT_EQ(second->maxCapacity(), kWorkerCapacity + 1);
    // A worker gone from the scene is skipped.
    DestroyImmediate(first->gameObject());
    panel->OnCashButtonClick(1);
    EXPECT_EQ(second->moveSpeed(), kWorkerSpeed + 1.0f);
}

TEST_F(UpgradeManagerTest, ACompleteRowShowsItsMarkerAndSellsNoMore) {
    Make(100000);
    OpenOn(UpgradeType::Manager);
    // Three levels cost 100 + 150 + 225 = 475, far below the 100000 available, so it is the
    // maximum and not the money that stops further sales.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Buy(0)->Click());
    const float money = economy->TotalMoney;
    // Gives the bar time to fill before its amount is compared.
    RunFor(0.5f);
    const CommonProperties& row = panel->commonProperties[0];
    EXPECT_TRUE(row.maxBtn->gameObject()->activeSelf());
    EXPECT_FALSE(row.cashBtn->gameObject()->activeSelf());
    EXPECT_FALSE(row.rvBtn->gameObject()->activeSelf());
    EXPECT_NEAR(row.upfillImg->fillAmount, 1.0f, 1e-4f) << "valPerUpgrade x maximum";
    // The buy button is hidden by now, so the handler is called directly to show that it refuses a
    // complete row by itself: money, level and speed all stay as they were.
    panel->OnCashButtonClick(0);
    EXPECT_EQ(economy->TotalMoney, money);
    EXPECT_EQ(panel->managerOptions[0].currUpVal, 3);
    EXPECT_EQ(player->playerControllerData.maxSpeed, kPlayerSpeed + 1.5f);
}

TEST_F(UpgradeManagerTest, BuyButtonsAndTheAlertFollowTheMoney) {
    Make();
    panel->currType = UpgradeType::Manager;
    // Refreshes the buttons by hand, since currType was set without a tab click and no money has
    // arrived yet.
    panel->UpdateAllBts();
    EXPECT_FALSE(Buy(0)->interactable);
    EXPECT_FALSE(panel->AlertBtn->activeSelf());
    struct Case {
        float money;
        bool speed, capacity, profit, alert;
    } cases[] = {
        {79, false, false, false, false},
        {80, false, false, false, true},  // the Staff tab's worker speed, not on show
        {100, true, false, false, true},  // exactly the price
        {149, true, true, false, true},
        {150, true, true, true, true},
    };
    for (const Case& c : cases) {
        // Writing the field resets the sum so that each case starts from zero; the buttons are
        // then updated by AddMoney, with no frame or explicit refresh in between.
        economy->TotalMoney = 0;
        economy->AddMoney(c.money);  // announces the change
        EXPECT_EQ(Buy(0)->interactable, c.speed) << c.money;
        EXPECT_EQ(Buy(1)->interactable, c.capacity) << c.money;
        EXPECT_EQ(Buy(2)->interactable, c.profit) << c.money;
        EXPECT_EQ(panel->AlertBtn->activeSelf(), c.alert) << c.money;
    }
    // Complete rows light nothing.
    for (auto& o : panel->staffOptions) o.currUpVal = o.maxUpVal;
    for (auto& o : panel->managerOptions) o.currUpVal = o.maxUpVal;
    economy->AddMoney(1);
    EXPECT_FALSE(panel->IsAnyButtonInteractable());
    EXPECT_FALSE(panel->AlertBtn->activeSelf());
}

TEST_F(UpgradeManagerTest, TheSavedRecordRestoresHiresAndBoostsAfterARestart) {
    Make(100000);
    panel->currType = UpgradeType::Staff;
    // The tab chosen before each group decides which list the index refers to. In total this buys
    // three hires, two worker speeds and one worker capacity, then two player speeds and one
    // player capacity.
    for (int i = 0; i < 3; ++i) panel->OnCashButtonClick(0);
    for (int i = 0; i < 2; ++i) panel->OnCashButtonClick(1);
    panel->OnCashButtonClick(2);
    panel->currType = UpgradeType::Manager;
    for (int i = 0; i < 2; ++i) panel->OnCashButtonClick(0);
    panel->OnCashButtonClick(1);
    const std::string record = Saved();

    RestartSameScene();
    Make();
    // Loading must not alter the record: levels and prices are restored without being written back
    // in another form.
    EXPECT_EQ(Saved(), record) << "read back as written";
    EXPECT_EQ(player->playerControllerData.maxSpeed, kPlayerSpeed + 1.0f);
    EXPECT_EQ(player->itemBatchHandler->itemStackerSetting.maxCapacity, 6);
    EXPECT_EQ(panel->staffOptions[0].currUpVal, 3);
    // Three hires raise the price 100, 150, 225, 337, with the fraction dropped at the last step.
    EXPECT_EQ(panel->staffOptions[0].cashAmount, 337);
    EXPECT_EQ(panel->staffOptions[0].heading, "Hire") << "titles keep their scene values";

    // Workers come back one by one, 1.3 s apart, with the bought speed and capacity.
    const double start = Time::time();
    std::vector<double> born;
    // The window has to hold the third worker, due at 3.9 s, and ends before 5.2 s, when a fourth
    // would come at the same pace.
    while (Time::time() - start < 5.0) {
        Frame();
        while (born.size() < manager->workers.size()) born.push_back(Time::time() - start);
    }
    ASSERT_EQ(born.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(born[static_cast<std::size_t>(i)], 1.3 * (i + 1), 0.05) << i;
    for (const auto& w : manager->workers) {
        EXPECT_EQ(w->moveSpeed(), kWorkerSpeed + 1.0f);
        EXPECT_EQ(w->maxCapacity(), kWorkerCapacity + 1);
    }
    // A hire after the restart gets the same as the re-created ones.
    panel->currType = UpgradeType::Staff;
    economy->AddMoney(1000);
    // The fourth hire is within the limit of 5 and costs 337, which the added 1000 covers.
    panel->OnCashButtonClick(0);
    ASSERT_EQ(manager->workers.size(), 4u);
    EXPECT_EQ(manager->workers[3]->moveSpeed(), kWorkerSpeed + 1.0f);
    EXPECT_EQ(manager->workers[3]->maxCapacity(), kWorkerCapacity + 1);
}

TEST_F(UpgradeManagerTest, WithoutARecordTheSceneValuesStand) {
    Make();
    // Long enough for two workers at 1.3 s apart, so a wrongly restored hire would show up here.
    RunFor(3.0f);
    EXPECT_TRUE(manager->workers.empty());
    EXPECT_EQ(player->playerControllerData.maxSpeed, kPlayerSpeed);
    EXPECT_EQ(player->itemBatchHandler->itemStackerSetting.maxCapacity, 5);
    EXPECT_FALSE(KeyValueStore::Instance().HasKey(panel->SaveKey())) << "nothing written before a click";
}

TEST_F(UpgradeManagerTest, TheRecordIsOneJsonObjectUnderTheObjectAndSceneName) {
    Make(500);
    panel->currType = UpgradeType::Staff;
    panel->OnCashButtonClick(1);
    EXPECT_EQ(panel->SaveKey(), "UpgradeManager_Data_" + scene().name());
    // ordered_json keeps the keys in the order they were written, while plain nlohmann::json would
    // sort them and make the order checks below meaningless.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(Saved());
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j.begin().key(), "managerOptions");
    ASSERT_EQ(j["staffOptions"].size(), 3u);
    const auto& row = j["staffOptions"][1];
    std::vector<std::string> keys;
    for (auto it = row.begin(); it != row.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"heading", "mainSprite", "currUpVal", "upGradeMultiplier", "maxUpVal",
                                              "cashAmount", "cashAmountUpGradeMultiplier", "value"}));
    EXPECT_EQ(row["currUpVal"], 1);
    EXPECT_EQ(row["cashAmount"], 120);
    // One level of step 0.5. The number is exact in binary, so the float written to the record
    // compares equal to the double here.
    EXPECT_EQ(row["value"], 0.5);
    EXPECT_EQ(Saved().find(": "), std::string::npos) << "compact";
    EXPECT_EQ(Saved().find(", "), std::string::npos) << "compact";
}

// Covers three kinds of damage: text that does not parse, a level of the wrong type and a list
// that is no list. In each case the scene's values stand, the log names both the problem and the
// key, and the original text is kept under the key with ".corrupt" added.
TEST_F(UpgradeManagerTest, ABadRecordIsReportedAndKeptAndNothingIsHired) {
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"not json", "{\"staffOptions\": [", "not valid JSON"},
        {"wrong kind", "{\"staffOptions\": [{\"currUpVal\": \"three\"}]}", "staffOptions[0].currUpVal"},
        {"not a list", "{\"managerOptions\": 5}", "managerOptions is not a list"},
    };
    for (const Case& c : cases) {
        Restart();
        // Also removes the ".corrupt" copy of the previous case, so the last check cannot pass on
        // an old one.
        KeyValueStore::Instance().DeleteAll();
        KeyValueStore::Instance().SetString("UpgradeManager_Data_Restart", c.text);
        // Capturing has to start before Make, because the record is read and reported in there.
        Log::Capture log;
        Make();
        RunFor(3.0f);
        EXPECT_TRUE(manager->workers.empty()) << c.what;
        EXPECT_EQ(panel->staffOptions[0].currUpVal, 0) << c.what;
        EXPECT_TRUE(log.ContainsSubstring(c.says)) << c.what;
        EXPECT_TRUE(log.ContainsSubstring("UpgradeManager_Data_Restart")) << c.what;
        EXPECT_EQ(KeyValueStore::Instance().GetString("UpgradeManager_Data_Restart.corrupt"), c.text) << c.what;
    }
}

// Only levels come from the save: a record that also claims a million hires as the limit,
// a huge effect step or a price of its own gets the scene's limits, steps and prices.
TEST_F(UpgradeManagerTest, SavedLevelsAreClampedToTheScenesLimits) {
    UpgraderData data;
    data.staffOptions = {Option("Hire", 0, 1, 1000000)};
    data.staffOptions[0].currUpVal = 1000000;
    data.managerOptions = {Option("Speed", 100000.0f, 1, 1000000), Option("Capacity", 1, -40)};
    data.managerOptions[0].currUpVal = 1000000;
    data.managerOptions[1].currUpVal = -2;
    // Goes through ToJson, so the record is well formed and the out-of-range numbers alone are
    // under test.
    KeyValueStore::Instance().SetString("UpgradeManager_Data_Test", data.ToJson());
    Log::Capture log;
    Make();
    EXPECT_EQ(panel->staffOptions[0].currUpVal, 5) << "the scene's limit of hires";
    EXPECT_EQ(panel->staffOptions[0].maxUpVal, 5);
    EXPECT_EQ(panel->managerOptions[0].currUpVal, 3);
    EXPECT_EQ(panel->managerOptions[0].upGradeMultiplier, 0.5f);
    // The level is cut to 3 first and the price worked out from the scene's 100 afterwards: 150,
    // 225, 337. The saved price of 1 plays no part.
    EXPECT_EQ(panel->managerOptions[0].cashAmount, 337) << "the scene's price raised once per level";
    EXPECT_EQ(player->playerControllerData.maxSpeed, kPlayerSpeed + 1.5f);
    // A negative level is raised to 0, so no step is taken off the capacity and the scene's price
    // of 120 stands, not the saved -40.
    EXPECT_EQ(panel->managerOptions[1].currUpVal, 0);
    EXPECT_EQ(panel->managerOptions[1].cashAmount, 120);
    EXPECT_EQ(player->itemBatchHandler->itemStackerSetting.maxCapacity, 5);
    EXPECT_GE(log.Count(LogLevel::Warning), 3u);
    // Five workers at 1.3 s apart need 6.5 s, so ten seconds would also reveal a sixth or seventh.
    RunFor(10.0f);
    EXPECT_EQ(manager->workers.size(), 5u);
}

TEST_F(UpgradeManagerTest, AHireWithoutAWorkerTemplateTakesNoMoney) {
    Make(500);
    // Removed after Make, so the scene starts normally and only the hire meets the empty template.
    // The hire has to succeed before money is taken or the level raised.
    PoolingManager::Instance->workerPrefab = nullptr;
    Log::Capture log;
    panel->currType = UpgradeType::Staff;
    panel->OnCashButtonClick(0);
    EXPECT_EQ(economy->TotalMoney, 500.0f);
    EXPECT_EQ(panel->staffOptions[0].currUpVal, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(UpgradeManagerTest, TabsSwitchRowsAndRewardedVideoButtonsDoNothing) {
    Make(1000);
    OpenOn(UpgradeType::Staff);
    EXPECT_EQ(panel->currType, UpgradeType::Staff);
    EXPECT_EQ(panel->commonProperties[0].headingTxt->text, "Hire");
    EXPECT_LT(glm::length(panel->selectionImgT->position() - panel->opstion_2_Btn->transform()->position()), 1e-3f);
    // The red channel stands for the whole label colour: 0 on the chosen tab, 1 on the other.
    EXPECT_EQ(panel->opstion_2_Txt->color.r, 0.0f) << "the chosen tab's label turns black";
    EXPECT_EQ(panel->opstion_1_Txt->color.r, 1.0f);
    for (const CommonProperties& row : panel->commonProperties) {
        EXPECT_NEAR(row.mainT->localScale().x, 1.0f, 1e-3f) << "rows grown in";
        // The click is accepted, as the button is active and interactable; the checks after the
        // loop show that it neither costs money nor hires anyone.
        ASSERT_TRUE(row.rvBtn->Click());
    }
    EXPECT_EQ(economy->TotalMoney, 1000.0f);
    EXPECT_TRUE(manager->workers.empty());
    ASSERT_TRUE(panel->opstion_1_Btn->Click());
    RunFor(0.5f);
    EXPECT_EQ(panel->commonProperties[0].headingTxt->text, "Speed");
    // While another panel is open the profile button does nothing.
    ASSERT_TRUE(panel->closeBtn->Click());
    // The close must finish first, because it clears the flag at its end and would undo the value
    // set next.
    RunFor(0.6f);
    UiManager::bIsUiOn = true;
    panel->profileBtn->Click();
    RunFor(0.5f);
    EXPECT_FALSE(panel->isPanelOpen());
}

}  // namespace
