// The HUD template as the game scene instances it: a hub, a camera, a bare player whose
// joystick references point into the HUD, and the Hud itself. The checks are the ones only
// the template's wiring can break: references that resolve to the right pieces, buttons
// bound to their handlers, panels outside the part of the HUD that hides, and the pieces the
// managers show and hide laid out the way the managers expect.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/AdMoney.h"
#include "core/AudioManager.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "guidance/ArrowIndicator.h"
#include "guidance/ArrowIndicatorManager.h"
#include "guidance/CircleMaskController.h"
#include "player/FloatingJoystick.h"
#include "player/PlayerController.h"
#include "progress/LevelManager.h"
#include "render/Screen.h"
#include "scene/Engine.h"
#include "scene/SceneLoader.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"
#include "ui/CanvasScaler.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/PointerInput.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/UiEventSystem.h"
#include "util/WebPage.h"
// The player's header only declares the types it refers to; creating one needs them whole.
#include "core/SmoothCounter.h"
#include "items/ItemBatchHandler.h"
#include "player/AnimationController.h"

namespace {

constexpr const char* kSettingPanel = "Hud/Canvas/SettingBackgroundPanel/SettingPanel";

// The game scene's side of the wiring: the hub's legal buttons and spotlight mask, and the
// player's joystick and joystick panel, by the paths the HUD offers.
constexpr const char* kScene = R"({
  "objects": [
    {"name": "GameManager", "components": [
      {"type": "GameManager", "legalPagesHost": "example.com",
       "privacyPolicyBtn": "Hud/Canvas/SettingBackgroundPanel/SettingPanel/PrivacyPolicyBtn",
       "termsConditionsBtn": "Hud/Canvas/SettingBackgroundPanel/SettingPanel/TermsConditionsBtn",
       "circleMaskController": "Hud/Canvas/CircleMask"}]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -10], "rotation": [45, 0, 0],
     "components": [{"type": "Camera"}]},
    {"name": "Player", "components": [
      {"type": "Rigidbody", "useGravity": false},
      {"type": "PlayerController", "playerControllerData": {
        "joystickPanel": "Hud/Canvas/JoystickPanel", "joystick": "Hud/Canvas/JoystickPanel/Joystick",
        "rotaingObj": "Player/Model"}}],
     "children": [
      {"name": "Model", "components": [{"type": "CharacterRig"}, {"type": "Animator"},
                                       {"type": "AnimationController"}]}]},
    {"prefab": "Hud", "name": "Hud"}
  ]
})";

// SetUp only writes the scene text to disk, and each test calls Load itself. That lets a test
// start a log capture first and see the messages of the load as well. The manager pointers are
// null until Load has run.
class HudPrefabTest : public EngineTest {
protected:
    GameManager* hub = nullptr;
    AudioManager* audio = nullptr;
    UiManager* ui = nullptr;
    EconomyManager* economy = nullptr;
    LevelManager* levels = nullptr;
    PlayerController* player = nullptr;
    // Filled by the loader. Load prints the first entry when loading fails, and the first test
    // also requires the list to be empty after a load that succeeded.
    std::vector<std::string> loadErrors;
    std::filesystem::path sceneFile;

    void SetUp() override {
        EngineTest::SetUp();
        Screen::Reset();
        SetWebPagesDisabled(true);
        SceneLoader::ForgetPrefabs();
        // Saved records outlive the scene. Money or a level left over from an earlier test would
        // change the "0 " and "0 / 3" that a fresh start must show.
        KeyValueStore::Instance().DeleteAll();
        // The flag is static, so a test that ended with a panel open would leave it set for the
        // next one. TearDown clears it for the same reason.
        UiManager::bIsUiOn = false;
        // The clock ticks in the name make it unlikely that two runs share a file and overwrite
        // each other's scene.
        sceneFile = std::filesystem::temp_directory_path() /
                    ("hud_prefab_test_" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".json");
        // The unnamed stream closes at the end of this statement, so the whole text is on disk
        // before Load reads it.
        std::ofstream(sceneFile) << kScene;
    }
    void TearDown() override {
        // A test that stops at a failed assertion between Down and Up leaves a finger pressed. It
        // is released before the scene's objects go away.
        PointerInput::CancelAll();
        EngineTest::TearDown();
        SceneLoader::ForgetPrefabs();
        KeyValueStore::Instance().DeleteAll();
        UiManager::bIsUiOn = false;
        Screen::Reset();
        // With an error code the removal does not throw when the file is missing or locked, so the
        // cleanup cannot fail the test.
        std::error_code ec;
        std::filesystem::remove(sceneFile, ec);
    }

    // Loads the scene and runs the first frame (every Start binds its buttons there).
    void Load() {
        ASSERT_TRUE(SceneLoader::LoadSceneFile(sceneFile, scene(), &loadErrors))
            << (loadErrors.empty() ? std::string("no message") : loadErrors.front());
        // The hub has found the other managers while waking, so most of them are taken from it and
        // not searched by path. It must be checked for null before it is used for that.
        hub = GameManager::Instance.Get();
        ASSERT_NE(hub, nullptr);
        audio = AudioManager::instance.Get();
        ui = hub->uiManager();
        economy = hub->economyManager();
        levels = hub->levelManager();
        player = hub->playerController();
        ASSERT_TRUE(audio && ui && economy && levels && player);
        Frame();
    }

    // The HUD survives scene loads with its audio manager, so it may sit in either scene.
    static GameObject* Find(const std::string& path) {
        // The persistent scene is searched first; a path not found there is looked up in the
        // running scene.
        if (GameObject* go = Engine::Get().persistentScene().Find(path)) return go;
        return Engine::Get().scene().Find(path);
    }
    template <class T>
    static T* Get(const std::string& path) {
        GameObject* go = Find(path);
        // Gives null both for a missing object and for a missing component, so callers assert the
        // result before using it.
        return go ? go->GetComponent<T>() : nullptr;
    }
    static bool Under(const GameObject* go, const GameObject* ancestor) {
        // A null on either side gives false. A check that something is not under the HUD would
        // therefore pass for a missing object, which is why the callers assert that the pieces
        // exist first.
        return go && ancestor && go->transform()->IsChildOf(ancestor->transform());
    }
    // No scale expected here is negative, so -1 makes a missing piece fail the comparison without
    // a crash. Only x is read, which is enough for pieces that scale evenly.
    static float ScaleOf(const Transform* t) { return t ? t->localScale().x : -1.0f; }
    static std::string TextOf(const Transform* t) {
        const Text* label = t ? t->gameObject()->GetComponent<Text>() : nullptr;
        // The placeholder matches no expected word, so a piece without a label fails with a
        // readable message.
        return label ? label->text : std::string("<no label>");
    }
    // Usable only after Load, since it follows the player and the panel reference that the scene
    // text fills in.
    GameObject* JoystickPanel() const { return player->playerControllerData.joystickPanel->gameObject(); }
};

TEST_F(HudPrefabTest, LoadsCleanAndTheSceneAndManagersReachEveryPiece) {
    Log::Capture log;
    Load();
    EXPECT_TRUE(loadErrors.empty()) << loadErrors.front();
    // Gives routines and animations that begin in the first frame time to run and log their errors
    // before the count is taken.
    RunFor(0.5f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u) << (log.Lines().empty() ? "" : log.Lines().front().text);
    // The store was emptied in SetUp, so the notice about missing save data is expected. A warning
    // with different text fails the test.
    for (const auto& line : log.Lines()) {
        if (line.level == LogLevel::Warning) {
            EXPECT_EQ(line.text, "No save data found.");
        }
    }

    // The game scene's references into the HUD, by the paths it uses.
    ASSERT_TRUE(hub->privacyPolicyBtn && hub->termsConditionsBtn && hub->circleMaskController);
    // The scene text does not name this manager: the hub has to find it alone, and the path proves
    // it found the one in the template.
    EXPECT_EQ(hub->arrowIndicatorManager(), Get<ArrowIndicatorManager>("Hud/ArrowIndicatorManager"));
    FloatingJoystick* stick = player->playerControllerData.joystick.Get();
    ASSERT_NE(stick, nullptr);
    EXPECT_TRUE(Under(stick->gameObject(), JoystickPanel())) << "hiding the panel must stop the stick";
    ASSERT_TRUE(stick->background && stick->handle && stick->area);
    // With the handle inside the background, hiding the background after a touch hides both.
    EXPECT_TRUE(Under(stick->handle->gameObject(), stick->background->gameObject()));
    EXPECT_FALSE(stick->background->gameObject()->activeSelf()) << "a floating stick hides until touched";

    // Modal panels and the tutorials' mask lie outside the part of the HUD that hides while
    // a panel is open; they and the developer panel start hidden.
    GameObject* hudPanel = ui->hudPanel.Get();
    ASSERT_NE(hudPanel, nullptr);
    // Opening the settings hides hudPanel. A panel placed inside it would disappear at the very
    // moment it is opened.
    for (GameObject* hidden : {audio->settingBackgroundPanel.Get(), levels->levelCompletePanel.Get(),
                               hub->circleMaskController->gameObject(), Find("Hud/Canvas/DevPanel")}) {
        ASSERT_NE(hidden, nullptr);
        EXPECT_FALSE(hidden->activeSelf()) << hidden->name();
        EXPECT_FALSE(Under(hidden, hudPanel)) << hidden->name();
    }
    EXPECT_FALSE(Under(JoystickPanel(), hudPanel)) << "the joystick panel has its own show and hide";
    EXPECT_TRUE(Under(audio->settingBtn->gameObject(), hudPanel));
    EXPECT_TRUE(Under(ui->trollyAlart->gameObject(), ui->emptyTransfrom->gameObject()));
    EXPECT_FALSE(ui->trollyAlart->gameObject()->activeSelf()) << "no abandoned trolleys yet";

    // The HUD shows the money and the level as the managers write them.
    EXPECT_EQ(economy->moneyText->text, "0 ");
    // Level numbers are shown counting from one, although currentLevelIndex counts from zero.
    EXPECT_EQ(levels->levelText->text, "1");
    EXPECT_EQ(levels->progressText->text, "0 / 3");
    // The bar's maximum is the task count of level 1, the same 3 that stands in "0 / 3".
    EXPECT_EQ(levels->progressBar->maxValue, 3.0f);
    EXPECT_TRUE(Under(levels->targetRect->gameObject(), ui->TopPanel.Get())) << "stars land in the top bar";
    EXPECT_EQ(levels->canvasRect->gameObject(), ui->canvas->gameObject());

    // The canvas follows the screen's shape: a 720 x 1280 screen matches height.
    auto* scaler = ui->canvas->GetComponent<CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->referenceResolution, glm::vec2(720.0f, 1280.0f));
    EXPECT_EQ(scaler->matchWidthOrHeight, 1.0f);
}

TEST_F(HudPrefabTest, LevelTableClimbsAndEveryRewardHasACaptionAndAPicture) {
    Load();
    ASSERT_GE(levels->levels.size(), 10u);
    // Starting at 0 requires the first reward to be positive. After that, each reward has to be
    // larger than the one before, so equal rewards fail too.
    int previousReward = 0;
    for (std::size_t i = 0; i < levels->levels.size(); ++i) {
        const LevelData& level = levels->levels[i];
        // The number must follow the position in the table: index 0 holds level 1.
        EXPECT_EQ(level.levelNumber, static_cast<int>(i) + 1);
        EXPECT_GT(level.requiredTasks, 0) << "level " << level.levelNumber;
        EXPECT_GT(level.rewardMoney, previousReward) << "level " << level.levelNumber;
        previousReward = level.rewardMoney;
        EXPECT_FALSE(level.rewardSprites.empty()) << "level " << level.levelNumber;
        // Pictures and captions are paired by index, so a list that is one entry short would leave
        // a reward without its partner.
        EXPECT_EQ(level.rewardSprites.size(), level.rewardName.size()) << "level " << level.levelNumber;
        // Each reward takes one slot on the panel, so a level cannot offer more rewards than there
        // are slots.
        EXPECT_LE(level.rewardSprites.size(), levels->rewardSlots.size()) << "level " << level.levelNumber;
    }
    // Each slot's picture and caption belong to one reward box, which the panel shows and
    // hides through the picture's grandparent and the caption's parent.
    ASSERT_EQ(levels->rewardSlots.size(), levels->rewardNames.size());
    for (std::size_t j = 0; j < levels->rewardSlots.size(); ++j) {
        Transform* slot = levels->rewardSlots[j]->transform();
        Transform* caption = levels->rewardNames[j]->transform();
        // The picture sits two levels below its box and the caption one level below. These parents
        // are asserted before the next line follows them, so broken nesting fails here and does
        // not crash.
        ASSERT_TRUE(slot->parent() && slot->parent()->parent() && caption->parent());
        EXPECT_EQ(slot->parent()->parent(), caption->parent()) << "reward slot " << j;
        EXPECT_TRUE(caption->IsChildOf(levels->rewardSlotsPanel->transform())) << "reward slot " << j;
    }
}

TEST_F(HudPrefabTest, SettingsButtonOpensThePanelAndTheCloseButtonClosesIt) {
    Load();
    GameObject* background = audio->settingBackgroundPanel.Get();
    ASSERT_TRUE(audio->settingBtn->Click());
    EXPECT_TRUE(background->activeSelf());
    // The panel's own flag would not be enough: it is visible only when the background around it
    // is active as well.
    EXPECT_TRUE(audio->settingPanel->activeInHierarchy());
    EXPECT_TRUE(UiManager::bIsUiOn);
    EXPECT_FALSE(ui->hudPanel->activeSelf());
    EXPECT_FALSE(JoystickPanel()->activeSelf()) << "no walking behind the settings";
    // The fade and the growth take time. After a second both have settled at an alpha of 0.9 and a
    // scale of 1.
    RunFor(1.0f);
    EXPECT_NEAR(audio->settingPanelBgImagel->color.a, 0.9f, 1e-3f);
    EXPECT_NEAR(ScaleOf(audio->settingPanel->transform()), 1.0f, 1e-3f);

    ASSERT_TRUE(audio->settingCloseBtn->Click());
    RunFor(1.0f);
    EXPECT_FALSE(background->activeSelf());
    EXPECT_FALSE(UiManager::bIsUiOn);
    EXPECT_TRUE(ui->hudPanel->activeSelf());
    EXPECT_TRUE(JoystickPanel()->activeSelf());
}

TEST_F(HudPrefabTest, TogglesShowTheWordForTheirStateBesideTheKnob) {
    Load();
    ASSERT_TRUE(audio->settingBtn->Click());
    // Lets the panel finish opening before its switches are clicked and measured.
    RunFor(0.5f);
    // One row per switch, so sound and music go through the same checks. isOn is a plain function
    // pointer, which a lambda without captures converts to, and it reads the state from the
    // manager and not from the picture.
    struct Toggle {
        const char* name;
        Button* button;
        Image* fill;
        Transform *knob, *onPiece, *offPiece;
        bool (*isOn)(const AudioManager&);
    };
    const Toggle toggles[] = {
        {"sound", audio->soundBtn.Get(), audio->soundImg.Get(), audio->soundCircleImg.Get(), audio->soundOnText.Get(),
         audio->soundOffText.Get(), [](const AudioManager& a) { return a.settingData.bIsSoundOn; }},
        {"music", audio->musicBtn.Get(), audio->musicImg.Get(), audio->musicCircleImg.Get(), audio->musicOnText.Get(),
         audio->musicOffText.Get(), [](const AudioManager& a) { return a.settingData.bIsMusicOn; }},
    };
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(t.button && t.fill && t.knob && t.onPiece && t.offPiece);
        EXPECT_EQ(t.fill->type, ImageType::Filled) << "a fill amount only shows on a filled image";
        for (Transform* piece : {t.fill->transform(), t.knob, t.onPiece, t.offPiece})
            EXPECT_TRUE(piece->IsChildOf(t.button->transform()));
        // The sequence covers switching off and switching on from either starting state. Starting
        // on, the first step needs no click and the next two click once each; starting off, all
        // three steps click.
        for (bool expectOn : {true, false, true}) {
            if (t.isOn(*audio) != expectOn) {
                ASSERT_TRUE(t.button->Click());
                // The knob, the fill and the words move over time, so they are measured only after
                // the animation has ended.
                RunFor(0.4f);
            }
            ASSERT_EQ(t.isOn(*audio), expectOn);
            // The manager shows its "on" piece while off and its "off" piece while on, so
            // the visible word must name the state: ON beside the knob on the right.
            Transform* shown = expectOn ? t.offPiece : t.onPiece;
            Transform* hidden = expectOn ? t.onPiece : t.offPiece;
            // The words are swapped by scale, 1 for visible and 0 for hidden, so their active
            // flags would not show which one is seen.
            EXPECT_NEAR(ScaleOf(shown), 1.0f, 1e-3f);
            EXPECT_NEAR(ScaleOf(hidden), 0.0f, 1e-3f);
            EXPECT_EQ(TextOf(shown), expectOn ? "ON" : "OFF");
            EXPECT_NEAR(t.fill->fillAmount, expectOn ? 1.0f : 0.0f, 1e-3f);
            const float knobX = RectTransform::Of(t.knob->gameObject())->anchoredPosition.x;
            // The knob rests at the same distance on both sides of the centre: +kKnobX when on and
            // -kKnobX when off.
            EXPECT_NEAR(knobX, expectOn ? AudioManager::kKnobX : -AudioManager::kKnobX, 1e-3f);
            // The word sits on the side the knob has left.
            const float wordX = RectTransform::Of(shown->gameObject())->anchoredPosition.x;
            // The product is negative only when the two positions have opposite signs. A word left
            // at the centre gives 0 and fails.
            EXPECT_LT(wordX * knobX, 0.0f);
        }
    }
}

TEST_F(HudPrefabTest, LegalButtonsInTheSettingsPanelOpenTheirPages) {
    Load();
    ASSERT_TRUE(audio->settingBtn->Click());
    RunFor(0.5f);
    ASSERT_TRUE(hub->privacyPolicyBtn->Click());
    // The host comes from the scene text and the path from the hub's own constant, so this checks
    // the wiring and does not repeat the spelling of the path.
    EXPECT_EQ(LastOpenedWebPage(), std::string("https://example.com") + GameManager::kPrivacyPolicyPath);
    ASSERT_TRUE(hub->termsConditionsBtn->Click());
    EXPECT_EQ(LastOpenedWebPage(), std::string("https://example.com") + GameManager::kTermsConditionsPath);
    for (Button* b : {hub->privacyPolicyBtn.Get(), hub->termsConditionsBtn.Get()})
        EXPECT_TRUE(b->transform()->IsChildOf(audio->settingPanel->transform())) << b->name();
}

TEST_F(HudPrefabTest, MoneyShowsInTheTopBarAndIsSavedUnderItsOwnKey) {
    Load();
    economy->AddMoney(1500);
    EXPECT_EQ(economy->moneyText->text, "1.5 k");
    EXPECT_TRUE(economy->moneyText->transform()->IsChildOf(ui->TopPanel->transform()));
    // The record exists right after AddMoney with no frame in between, so the change itself saves.
    // The level has a separate key, which keeps the two records from replacing each other.
    EXPECT_TRUE(KeyValueStore::Instance().HasKey("Save_EconomyManager"));
    levels->AddProgress(1);
    EXPECT_TRUE(KeyValueStore::Instance().HasKey("Save_LevelManager"));
}

TEST_F(HudPrefabTest, StarsFlyIntoTheLevelBarAndTheClaimButtonPaysAndAdvances) {
    Load();
    levels->AddTaskProgress(3);
    // The tasks are counted as the stars land and not when they are reported, so the test waits
    // for the count, for up to six seconds.
    ASSERT_TRUE(RunUntil([&] { return levels->currentTaskCount == 3; }, 6.0f)) << "the stars never landed";
    GameObject* panel = levels->levelCompletePanel.Get();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(player->enabled()) << "the player waits for the claim";
    EXPECT_FALSE(JoystickPanel()->activeSelf());
    // The panel already names the level to come, while the current index moves on only with the
    // claim.
    EXPECT_EQ(levels->levelText2->text, "2");
    // Level 1 has two rewards: two boxes show with their captions, the third is hidden.
    const LevelData& first = levels->levels.front();
    // With two rewards and three boxes, j = 0 and 1 must be shown and j = 2 hidden. The box is
    // reached through the caption's parent, the object the panel switches on and off.
    for (std::size_t j = 0; j < levels->rewardSlots.size(); ++j) {
        GameObject* box = levels->rewardNames[j]->transform()->parent()->gameObject();
        EXPECT_EQ(box->activeSelf(), j < first.rewardSprites.size()) << "reward box " << j;
        // A hidden box has no entry in rewardName, so reading its caption there would run past the
        // end of the list.
        if (j < first.rewardName.size()) {
            EXPECT_EQ(levels->rewardNames[j]->text, first.rewardName[j]);
        }
    }
    // Gives the panel time to open before the claim button is clicked.
    RunFor(0.5f);

    ASSERT_TRUE(levels->climBtn->Click());
    EXPECT_FALSE(panel->activeSelf());
    // Index 1 is the second level, shown as "2" on the label.
    EXPECT_EQ(levels->currentLevelIndex, 1);
    EXPECT_EQ(levels->levelText->text, "2");
    EXPECT_TRUE(player->enabled());
    EXPECT_TRUE(JoystickPanel()->activeSelf());
    EXPECT_TRUE(ui->moneyBrust_P->isPlaying()) << "coins burst from the claim";
    EXPECT_TRUE(ui->moneyBrust_P->gameObject()->activeInHierarchy());
    // The reward is checked only after the burst has had time to play. The money started at 0 in
    // an empty store, so the total must equal the reward of level 1 exactly.
    RunFor(5.0f);
    EXPECT_EQ(economy->TotalMoney, static_cast<float>(first.rewardMoney));
}

TEST_F(HudPrefabTest, DevPanelButtonsReachTheirHandlers) {
    Load();
    GameObject* dev = Find("Hud/Canvas/DevPanel");
    ASSERT_NE(dev, nullptr);
    auto* panel = dev->GetComponent<AdMoney>();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->moneyInput && panel->mallInput && panel->cafeInput);
    // The panel starts hidden, so it is shown and given a frame to start up before its buttons are
    // clicked.
    dev->SetActive(true);
    Frame();

    auto* add = Get<Button>("Hud/Canvas/DevPanel/MoneyRow/Btn");
    ASSERT_NE(add, nullptr);
    panel->moneyInput->SetText("250");
    ASSERT_TRUE(add->Click());
    EXPECT_EQ(economy->TotalMoney, 250.0f);

    // Opened after the accepted amount, so the log holds only what the refused input causes. The
    // total must stay at 250.
    Log::Capture log;
    panel->moneyInput->SetText("");
    add->Click();
    EXPECT_TRUE(log.Contains(LogLevel::Error, AdMoney::kInvalidInput));
    EXPECT_EQ(economy->TotalMoney, 250.0f);

    // The two interval buttons reach the shopper pool's handlers; without a pool in this
    // scene each says so.
    for (const char* row : {"MallRow", "CafeRow"}) {
        // Both rows log the same text, so without clearing, the second row could pass on the first
        // row's message.
        log.Clear();
        auto* input = Get<InputField>(std::string("Hud/Canvas/DevPanel/") + row + "/Input");
        auto* button = Get<Button>(std::string("Hud/Canvas/DevPanel/") + row + "/Btn");
        ASSERT_TRUE(input && button) << row;
        input->SetText("2.5");
        ASSERT_TRUE(button->Click()) << row;
        EXPECT_TRUE(log.ContainsSubstring("No shopper pool")) << row;
    }
}

TEST_F(HudPrefabTest, AThumbBelowTheTopBarSteersAndATapOnTheTopBarDoesNot) {
    Load();
    FloatingJoystick* stick = player->playerControllerData.joystick.Get();
    ASSERT_NE(stick, nullptr);
    // A tap on the settings button is the button's, not the stick's.
    const glm::vec2 settings = audio->settingBtn->ScreenCenter();
    // A centre at the bottom edge or below it would mean the layout has not placed the button, and
    // the tap would prove nothing.
    ASSERT_GT(settings.y, 0.0f);
    PointerInput::Down(1, settings);
    // A frame runs after each press, move and release, so that the stick and the buttons have
    // handled it before they are checked.
    Frame();
    EXPECT_FALSE(stick->bIsOnHold);
    PointerInput::Up(1, settings);
    Frame();
    EXPECT_TRUE(audio->settingBackgroundPanel->activeSelf());
    // Called while the panel is open, this closes it again. The joystick panel is hidden while the
    // settings are open, so the thumb below would find no stick otherwise.
    audio->OpneSettingPanel();
    RunFor(1.0f);

    // A thumb in the play area shows the stick under it and pushes it.
    const glm::vec2 thumb(360.0f, 400.0f);
    // A different finger number keeps this touch apart from the tap that has just ended. The point
    // lies at mid-width on a 720-pixel screen, well below the top bar.
    PointerInput::Down(2, thumb);
    Frame();
    EXPECT_TRUE(stick->bIsOnHold);
    EXPECT_TRUE(stick->background->gameObject()->activeSelf());
    // Screen y grows upwards, so moving the thumb 200 pixels up must give a vertical value close
    // to +1.
    PointerInput::Move(2, thumb + glm::vec2(0.0f, 200.0f));
    Frame();
    EXPECT_GT(stick->Vertical(), 0.9f);
    PointerInput::Up(2, thumb + glm::vec2(0.0f, 200.0f));
    Frame();
    EXPECT_FALSE(stick->bIsOnHold);
    EXPECT_FALSE(stick->background->gameObject()->activeSelf());
}

TEST_F(HudPrefabTest, ScreenArrowsComeFromTheArrowTemplateOnTheArrowLayer) {
    Load();
    ArrowIndicatorManager* arrows = hub->arrowIndicatorManager();
    ASSERT_NE(arrows, nullptr);
    GameObject* target = scene().CreateObject("Chore");
    target->transform()->SetPosition({40.0f, 0.0f, 0.0f});  // far off to the right
    ArrowIndicator* arrow = arrows->AddTarget(target->transform(), nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->transform()->IsChildOf(arrows->canvasRect->transform()));
    // These pieces come from the arrow template's own wiring. They are asserted together because
    // the checks below use them directly.
    ASSERT_TRUE(arrow->baseObject && arrow->arrowObject && arrow->tagetImage && arrow->Filler);
    EXPECT_EQ(arrow->Filler->type, ImageType::Filled);
    EXPECT_EQ(arrow->Filler->fillAmount, 0.0f) << "no fill until a caller drives it";
    // The arrow is placed during a frame, so its position means nothing until one has run.
    Frame();
    EXPECT_TRUE(arrow->baseObject->activeInHierarchy());
    // Kept inside the screen by the margins.
    const glm::vec3 p = arrow->baseObject->transform()->position();
    // The position is compared in screen pixels, with half a pixel allowed for rounding. With an
    // offset of 50 on a screen 720 wide, x may lie between 49.5 and 670.5, although the target is
    // far outside the view.
    EXPECT_GE(p.x, arrows->edgeOffsetX - 0.5f);
    EXPECT_LE(p.x, Screen::width() - arrows->edgeOffsetX + 0.5f);
    EXPECT_GE(p.y, arrows->edgeOffsetY - 0.5f);
    EXPECT_LE(p.y, Screen::height() - arrows->edgeOffsetY + 0.5f);
}

}  // namespace
