// The cafe's upgrade panel: hiring chefs and waiters for money, levels that wait for the next
// start, the saved record under the object and scene name, and re-creating the hired staff
// 1.3 s apart after a restart with the bought levels applied.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cafe/ChefWorld.h"
#include "core/EconomyManager.h"
#include "core/UiManager.h"
#include "log/Log.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "upgrades/CafeUpgradeManager.h"

namespace {

// The panel with three row slots, two tabs, the opener and close buttons, beside an economy,
// a player with a joystick panel and a cafe with one burger machine. Rows: Chef = hire (100,
// up to 3), chef speed +0.5 (80), chef efficiency +1 (90); Waiter = hire (120, up to 3),
// waiter speed +0.5 (70), waiter capacity +1 (60); every price factor 1.5, maximum 3.
class CafeUpgradeManagerTest : public ChefWorld {
protected:
    // The flag is static, so it outlives the scene and the fixture. It is cleared both before and
    // after a test, so that one which ends with the panel still open cannot leave the next one
    // starting with the UI marked as on.
    void SetUp() override {
        ChefWorld::SetUp();
        UiManager::bIsUiOn = false;
    }
    void TearDown() override {
        UiManager::bIsUiOn = false;
        ChefWorld::TearDown();
    }

    // A row at level 0. `step` is what one level adds to the row's value, and `price` is the cost
    // of the first level. With the factor 1.5 a price of 100 goes 100, 150, 225 and then 337,
    // because 337.5 is cut to a whole number. The hire rows pass a step of 0: their level counts
    // staff.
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

    // Builds the whole scene, runs one frame so that the components start, and only then pays in
    // the money. Anything the panel is to read at start, such as a saved record, must be in the
    // store before this call. Without templates the pool has no chef or waiter to create.
    void Make(float money = 0, bool withTemplates = true) {
        Build([&] {
            AddFloor();
            Cafe();
            if (withTemplates) {
                AddStaffPool(3, 3);
            } else {
                AddPool({-12, 0, -12}, 0);
            }
            AddWaitingPositions(4);
            m = AddStaffedMachine("Grill", {6, 0, 4});
            GameObject* playerObject = scene().CreateObject("Player");
            player = playerObject->AddComponent<PlayerController>();
            // The component is there to hold the joystick panel, which opening and closing the
            // upgrade panel hides and shows; it is disabled so that it takes no part in the
            // frames.
            player->SetEnabled(false);
            joystickPanel = scene().CreateObject("JoystickPanel");
            player->playerControllerData.joystickPanel.Reset(joystickPanel->transform());
            economy = scene().CreateObject("EconomyManager")->AddComponent<EconomyManager>();

            GameObject* hud = scene().CreateObject("Hud");
            GameObject* go = scene().CreateObject("CafeUpgradeManager", hud->transform());
            panel = go->AddComponent<CafeUpgradeManager>();
            // One third per level goes with the limit of 3 levels: three levels come to 1.0.
            panel->valPerUpgrade = 1.0f / 3.0f;
            panel->chefOptions = {Option("Hire chef", 0, 100), Option("Chef speed", 0.5f, 80),
                                  Option("Chef efficiency", 1, 90)};
            panel->waiterOptions = {Option("Hire waiter", 0, 120), Option("Waiter speed", 0.5f, 70),
                                    Option("Waiter capacity", 1, 60)};
            GameObject* profile = scene().CreateObject("CafePanel", hud->transform());
            // The panel starts closed, so a test has to go through the opener button before it can
            // use the rows as a player would.
            profile->SetActive(false);
            panel->profilePanel.Reset(profile->transform());
            GameObject* card = scene().CreateObject("Card", profile->transform());
            panel->mainBgPanel.Reset(card->transform());
            // Both tabs share these three rows: slot i shows entry i of chefOptions or of
            // waiterOptions, depending on the chosen tab. The two lists therefore need as many
            // entries as there are slots.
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
                max->SetActive(false);
                slot.maxBtn.Reset(max->transform());
                panel->commonProperties.push_back(slot);
            }
            panel->opstion_1_Btn.Reset(AddButton("ChefTab", card->transform()));
            panel->opstion_1_Txt.Reset(AddText("Label", panel->opstion_1_Btn->transform()));
            panel->opstion_2_Btn.Reset(AddButton("WaiterTab", card->transform()));
            // Sets the second tab apart from the first, which stays at its default position.
            panel->opstion_2_Btn->transform()->SetPosition({3, 0, 0});
            panel->opstion_2_Txt.Reset(AddText("Label", panel->opstion_2_Btn->transform()));
            panel->selectionImgT.Reset(scene().CreateObject("Selection", card->transform())->transform());
            panel->closeBtn.Reset(AddButton("CloseBtn", card->transform()));
            // The opener hangs from the HUD and not from the panel, so it stays active while the
            // panel is hidden.
            panel->profileBtn.Reset(AddButton("CafeUpgradeBtn", hud->transform()));
        });
        Frame();
        if (money > 0) economy->AddMoney(money);
    }

    // Opens the panel as a player does and picks a tab, with enough time after each click for the
    // movement to end. Choosing the tab also refreshes the rows, so the buy buttons match the
    // money held at that moment. A failed ASSERT here leaves only this helper; the calling test
    // goes on.
    void OpenOn(UpgradeType tab) {
        ASSERT_TRUE(panel->profileBtn->Click());
        RunFor(0.5f);
        ASSERT_TRUE(panel->isPanelOpen());
        ASSERT_TRUE((tab == UpgradeType::Chef ? panel->opstion_1_Btn : panel->opstion_2_Btn)->Click());
        RunFor(1.2f);
    }
    // Starts a new engine under the same scene name while the key-value store keeps its contents.
    // The name matters because it is part of the save key: another name would look up another
    // record. The fixture's pointers refer to destroyed objects until Make runs again, and the
    // NpcUpdater has to be created anew.
    void RestartSameScene() {
        const std::string name = scene().name();
        Engine::Get().Reset();
        Engine::Get().NewScene(name);
        scene().CreateObject("NpcUpdater")->AddComponent<NpcUpdater>();
    }
    // The row is a slot on the screen, so what it buys depends on the open tab: row 0 hires a chef
    // on one and a waiter on the other.
    Button* Buy(int row) { return panel->commonProperties[static_cast<std::size_t>(row)].cashBtn.Get(); }
    std::string Saved() { return KeyValueStore::Instance().GetString(panel->SaveKey()); }
    int Chefs() const { return static_cast<int>(cafe->cafeChefs.size()); }
    int Waiters() const { return static_cast<int>(cafe->cafeWaiters.size()); }

    Machine m;
    PlayerController* player = nullptr;
    GameObject* joystickPanel = nullptr;
    EconomyManager* economy = nullptr;
    CafeUpgradeManager* panel = nullptr;
};

TEST_F(CafeUpgradeManagerTest, TheHubHoldsThePanel) {
    Make();
    EXPECT_EQ(hub->cafeUpgradeManager(), panel);
}

TEST_F(CafeUpgradeManagerTest, HiringThroughThePanelSpendsMoneyAndCreatesStaff) {
    Make(500);
    OpenOn(UpgradeType::Chef);
    EXPECT_TRUE(UiManager::bIsUiOn);
    EXPECT_FALSE(joystickPanel->activeSelf());
    ASSERT_TRUE(Buy(0)->IsInteractable());
    ASSERT_TRUE(Buy(0)->Click());
    // No frame runs between the click and these checks, so payment, hire, new price and save all
    // happen inside the click. 500 - 100 leaves 400, and the next chef costs 100 * 1.5 = 150.
    EXPECT_EQ(economy->TotalMoney, 400.0f);
    ASSERT_EQ(Chefs(), 1);
    auto* chef = static_cast<CafeChef*>(cafe->cafeChefs[0].Get());
    ASSERT_TRUE(chef);
    EXPECT_LT(Distance(chef, PoolingManager::Instance->spwanForCafeStaffPose.Get()), 0.3f);
    EXPECT_EQ(panel->chefOptions[0].currUpVal, 1);
    EXPECT_EQ(panel->chefOptions[0].cashAmount, 150);
    EXPECT_EQ(panel->commonProperties[0].cashTxt->text, UiManager::ScoreShow(150));
    EXPECT_NE(Saved().find("\"chefOptions\""), std::string::npos) << "saved at the click";
    EXPECT_TRUE(cafe->IsAnyChefHired()) << "the player no longer works the machines";

    // The waiter tab hires a waiter.
    ASSERT_TRUE(panel->opstion_2_Btn->Click());
    RunFor(1.2f);
    ASSERT_TRUE(Buy(0)->Click());
    // The waiter has a price of its own, not raised by the chef's hire: 400 - 120 = 280.
    EXPECT_EQ(economy->TotalMoney, 280.0f);
    ASSERT_EQ(Waiters(), 1);
    EXPECT_EQ(panel->waiterOptions[0].currUpVal, 1);
    EXPECT_EQ(Chefs(), 1);

    // The chef goes about its work.
    ASSERT_TRUE(RunUntil([&] { return Cooking(m.machine) == 2; }, 30.0f));

    // The joystick returns at the click itself, while the panel counts as open until its closing
    // has run, hence the wait before the last two checks.
    ASSERT_TRUE(panel->closeBtn->Click());
    EXPECT_TRUE(joystickPanel->activeSelf());
    RunFor(0.6f);
    EXPECT_FALSE(panel->isPanelOpen());
    EXPECT_FALSE(UiManager::bIsUiOn);
}

TEST_F(CafeUpgradeManagerTest, APurchaseWithoutEnoughMoneyChangesNothingButSaves) {
    // One short of the first chef's price of 100.
    Make(99);
    OpenOn(UpgradeType::Chef);
    EXPECT_FALSE(Buy(0)->IsInteractable());
    // The disabled button would refuse a click, so the handler is called directly to show that it
    // checks the money itself. It writes the record even when nothing was bought.
    panel->OnCashButtonClick(0);
    EXPECT_EQ(economy->TotalMoney, 99.0f);
    EXPECT_EQ(Chefs(), 0);
    EXPECT_EQ(panel->chefOptions[0].currUpVal, 0);
    EXPECT_TRUE(KeyValueStore::Instance().HasKey(panel->SaveKey()));
}

TEST_F(CafeUpgradeManagerTest, AHireWithoutATemplateTakesNoMoney) {
    Make(500, false);
    // The capture has to exist before the calls, or their messages would be missed. The 500 covers
    // both hires, so the missing templates are the only thing that can stop them.
    Log::Capture log;
    panel->ChefCashClick(0);
    panel->WaiterCashClick(0);
    EXPECT_EQ(economy->TotalMoney, 500.0f);
    EXPECT_EQ(Chefs(), 0);
    EXPECT_EQ(Waiters(), 0);
    EXPECT_TRUE(log.ContainsSubstring("chefPrefab"));
    EXPECT_TRUE(log.ContainsSubstring("waiterPrefab"));
}

TEST_F(CafeUpgradeManagerTest, LevelsBoughtDuringARunChangeNobodyUntilTheNextStart) {
    // The purchases come to 100 + 80 + 90 + 150 = 420, so none fails for lack of money.
    Make(1000);
    panel->ChefCashClick(0);
    ASSERT_EQ(Chefs(), 1);
    auto* chef = static_cast<CafeChef*>(cafe->cafeChefs[0].Get());
    panel->ChefCashClick(1);
    panel->ChefCashClick(2);
    EXPECT_EQ(panel->chefOptions[1].currUpVal, 1);
    // One level of step 0.5 is recorded in the option at once, though the chef already at work
    // keeps its speed.
    EXPECT_FLOAT_EQ(panel->chefOptions[1].value, 0.5f);
    EXPECT_FLOAT_EQ(chef->moveSpeed(), kStaffSpeed) << "bought speed waits for the next start";
    EXPECT_EQ(chef->maxCapacity(), 3);
    // A chef hired after the levels were bought starts at the template's values too.
    panel->ChefCashClick(0);
    ASSERT_EQ(Chefs(), 2);
    auto* second = static_cast<CafeChef*>(cafe->cafeChefs[1].Get());
    EXPECT_FLOAT_EQ(second->moveSpeed(), kStaffSpeed);
    EXPECT_EQ(second->maxCapacity(), 3);
}

TEST_F(CafeUpgradeManagerTest, TheSavedRecordRestoresHiresAndBoostsAfterARestart) {
    // The levels differ from row to row, so a mix-up between rows or tabs would show after the
    // restart: two chefs, speed 1, efficiency 2; one waiter, speed 2, capacity 1.
    Make(5000);
    panel->ChefCashClick(0);
    panel->ChefCashClick(0);
    panel->ChefCashClick(1);
    panel->ChefCashClick(2);
    panel->ChefCashClick(2);
    panel->WaiterCashClick(0);
    panel->WaiterCashClick(1);
    panel->WaiterCashClick(1);
    panel->WaiterCashClick(2);
    const std::string record = Saved();
    const std::string key = panel->SaveKey();
    EXPECT_EQ(key, "CafeUpgradeManager_Data_" + scene().name());

    RestartSameScene();
    Make();
    ASSERT_EQ(Saved(), record) << "nothing written over the record at start";
    EXPECT_EQ(panel->chefOptions[0].currUpVal, 2);
    // Two hires raise the price twice: 100, 150, 225.
    EXPECT_EQ(panel->chefOptions[0].cashAmount, 225);
    EXPECT_EQ(panel->waiterOptions[1].currUpVal, 2);
    // Levels and prices are back after the first frame, but the staff is still to come, one by one
    // on a timer.
    EXPECT_EQ(Chefs(), 0);
    EXPECT_EQ(Waiters(), 0);

    // Chefs appear at 1.3 s and 2.6 s, the waiter at 1.3 s, side by side.
    const double start = Time::time();
    ASSERT_TRUE(RunUntil([&] { return Chefs() == 1; }, 3.0f));
    EXPECT_NEAR(Time::time() - start, 1.3, 0.05);
    // The waiter is already there when the first chef appears, so the two lists run their delays
    // at the same time and not one after the other.
    EXPECT_EQ(Waiters(), 1);
    ASSERT_TRUE(RunUntil([&] { return Chefs() == 2; }, 3.0f));
    EXPECT_NEAR(Time::time() - start, 2.6, 0.05);
    // More than two further delays of 1.3 s, enough for a surplus hire to show.
    RunFor(3.0f);
    EXPECT_EQ(Chefs(), 2);
    EXPECT_EQ(Waiters(), 1);

    for (const auto& c : cafe->cafeChefs) {
        auto* chef = static_cast<CafeChef*>(c.Get());
        // One speed level adds 0.5 and two efficiency levels add 2. Both chefs get the boosts,
        // unlike staff hired during the run in which the levels were bought.
        EXPECT_FLOAT_EQ(chef->moveSpeed(), kStaffSpeed + 0.5f);
        EXPECT_EQ(chef->maxCapacity(), 3 + 2);
    }
    auto* waiter = static_cast<CafeWaiter*>(cafe->cafeWaiters[0].Get());
    // Two speed levels of 0.5 make 1.0, and one capacity level adds 1.
    EXPECT_FLOAT_EQ(waiter->moveSpeed(), kStaffSpeed + 1.0f);
    EXPECT_EQ(waiter->maxCapacity(), 3 + 1);
}

TEST_F(CafeUpgradeManagerTest, TheRecordIsOneJsonObjectWithTheTwoLists) {
    Make(500);
    panel->WaiterCashClick(0);
    const nlohmann::json j = nlohmann::json::parse(Saved());
    ASSERT_TRUE(j.is_object());
    ASSERT_EQ(j.size(), 2u);
    ASSERT_EQ(j["chefOptions"].size(), 3u);
    ASSERT_EQ(j["waiterOptions"].size(), 3u);
    EXPECT_EQ(j["waiterOptions"][0]["currUpVal"], 1);
    // The record holds the price of the next level, 120 * 1.5 = 180, not the price just paid.
    EXPECT_EQ(j["waiterOptions"][0]["cashAmount"], 180);
    EXPECT_EQ(j["chefOptions"][0]["heading"], "Hire chef");
}

// The cases fail at different depths: the text does not parse, the top level is an array, a list
// is a number, and a number inside a list entry is a string. Each must leave the scene's own
// values in place and keep the text under a second key ending in ".corrupt".
TEST_F(CafeUpgradeManagerTest, ABadRecordIsReportedAndKeptAndNothingIsHired) {
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"not JSON", "{chefOptions"},
        {"not an object", "[1,2]"},
        {"a list of the wrong kind", R"({"chefOptions": 3})"},
        {"a field of the wrong kind", R"({"chefOptions": [{"currUpVal": "two"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restart gives a new scene named "Restart", which is why the key ends in that word. The
        // record is stored before Make because the panel reads it at start, and the capture is
        // opened before Make for the same reason.
        Restart();
        KeyValueStore::Instance().SetString("CafeUpgradeManager_Data_Restart", c.text);
        Log::Capture log;
        Make();
        // Longer than two hire delays, so a chef wrongly restored from the record would have
        // appeared by now.
        RunFor(3.0f);
        EXPECT_EQ(Chefs(), 0);
        EXPECT_EQ(panel->chefOptions[0].currUpVal, 0);
        EXPECT_TRUE(log.ContainsSubstring("CafeUpgradeManager_Data_Restart"));
        EXPECT_EQ(KeyValueStore::Instance().GetString("CafeUpgradeManager_Data_Restart.corrupt"), c.text);
    }
}

// The record supplies the level, but the limit and the price come from the scene. Level 1000000 is
// cut to 3, -4 is raised to 0, and the price of -5 gives way to 100 raised three times: 150, 225,
// 337.
TEST_F(CafeUpgradeManagerTest, SavedLevelsAreClampedToTheScenesLimits) {
    Restart();
    KeyValueStore::Instance().SetString(
        "CafeUpgradeManager_Data_Restart",
        R"({"chefOptions": [{"currUpVal": 1000000, "maxUpVal": 1000000, "cashAmount": -5}], "waiterOptions": [{"currUpVal": -4}]})");
    Make();
    EXPECT_EQ(panel->chefOptions[0].currUpVal, 3) << "the scene's limit, not the record's";
    EXPECT_EQ(panel->chefOptions[0].maxUpVal, 3);
    EXPECT_EQ(panel->chefOptions[0].cashAmount, 337) << "the scene's price raised once per level";
    EXPECT_EQ(panel->waiterOptions[0].currUpVal, 0);
    // Three chefs at 1.3 s apart are complete after 3.9 s; the rest of the time would reveal a
    // fourth.
    RunFor(5.0f);
    EXPECT_EQ(Chefs(), 3);
    EXPECT_EQ(Waiters(), 0);
}

TEST_F(CafeUpgradeManagerTest, BuyButtonsFollowTheMoneyOnlyWhenTheRowsRefresh) {
    Make(50);
    OpenOn(UpgradeType::Chef);
    EXPECT_FALSE(Buy(0)->IsInteractable());
    // The total is now 550, well above the price of 100, yet the button keeps the state it got
    // when the tab was chosen.
    economy->AddMoney(500);
    EXPECT_FALSE(Buy(0)->IsInteractable()) << "no money listener";
    ASSERT_TRUE(panel->opstion_1_Btn->Click());
    EXPECT_TRUE(Buy(0)->IsInteractable()) << "choosing a tab refreshes the rows";
}

TEST_F(CafeUpgradeManagerTest, TabsSwitchRowsAndColoursAndRewardedVideoButtonsDoNothing) {
    Make(500);
    OpenOn(UpgradeType::Waiter);
    EXPECT_EQ(panel->currType, UpgradeType::Waiter);
    EXPECT_EQ(panel->commonProperties[0].headingTxt->text, "Hire waiter");
    // The chosen tab's label ends with red at 0 and the other's at 1; the colours are read after a
    // further wait, so that the change is over.
    RunFor(0.3f);
    EXPECT_EQ(panel->opstion_2_Txt->color.r, 0.0f);
    EXPECT_EQ(panel->opstion_1_Txt->color.r, 1.0f);
    ASSERT_TRUE(panel->opstion_1_Btn->Click());
    RunFor(0.3f);
    EXPECT_EQ(panel->commonProperties[0].headingTxt->text, "Hire chef");
    EXPECT_EQ(panel->opstion_1_Txt->color.r, 0.0f);
    // The button accepts the click, so it is the handler that leaves money and staff alone.
    ASSERT_TRUE(panel->commonProperties[0].rvBtn->Click());
    EXPECT_EQ(economy->TotalMoney, 500.0f);
    EXPECT_EQ(Chefs(), 0);
    // Turns off the buy button of every row, whatever the money: 500 would cover each price on
    // this tab.
    panel->SetBtnState(false);
    for (const auto& row : panel->commonProperties) EXPECT_FALSE(row.cashBtn->IsInteractable());
}

}  // namespace
