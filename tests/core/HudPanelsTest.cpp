// The HUD's panels in the real game scene, as a player meets them: the settings hold the game
// still, the legal buttons show the game's own pages, the upgrade panel's tab highlight
// follows the tab, its rows tell their level and effect, and the level-complete rewards sit
// centred whatever their number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/LegalPanel.h"
#include "core/UiManager.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "render/ParticleSystem.h"
#include "scene/GameObject.h"
#include "scene/SceneLoader.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "time/Time.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "upgrades/UpgradeManager.h"
#include "util/WebPage.h"

namespace {

// Each test gets a freshly loaded "game" scene over an emptied store, so no saved progress leaks
// from one test into the next. SetUp fills hub and audio. A fatal failure there skips the test
// body, which is why the tests use both pointers unchecked.
class HudPanelsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Closed before the wipe, so that the wipe and the saves that follow touch memory only.
        KeyValueStore::Instance().Close();
        KeyValueStore::Instance().DeleteAll();
        SetWebPagesDisabled(true);
        UiManager::bIsUiOn = false;  // a panel left open by an earlier test
        std::vector<std::string> errors;
        ASSERT_TRUE(SceneLoader::LoadNamedScene("game", scene(), &errors)) << (errors.empty() ? "" : errors[0]);
        // The two singletons below are read only after the scene has run these frames.
        Frame();
        Frame();
        hub = GameManager::Instance.Get();
        ASSERT_NE(hub, nullptr);
        audio = AudioManager::instance.Get();
        ASSERT_NE(audio, nullptr);
    }
    void TearDown() override {
        // The time scale is static, so a test that stops with the settings still open would leave
        // the next one frozen at 0.
        Time::SetTimeScale(1.0f);
        UiManager::bIsUiOn = false;
        KeyValueStore::Instance().DeleteAll();
        EngineTest::TearDown();
    }
    // A failed lookup is reported under the object's name but does not stop the test.
    static glm::vec2 Centre(const Transform* t) {
        glm::vec2 c(0.0f);
        EXPECT_TRUE(RectTransform::Of(t->gameObject())->GetScreenCenter(c)) << t->gameObject()->name();
        return c;
    }

    GameManager* hub = nullptr;
    AudioManager* audio = nullptr;
};

TEST_F(HudPanelsTest, SettingsHoldTheGameStillWhileOpen) {
    ASSERT_TRUE(audio->settingBtn->Click());
    RunFor(1.0f);
    EXPECT_TRUE(audio->isGamePaused());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    const double before = Time::time();
    // Frames go on running here while the time scale is 0, so each should add nothing to game
    // time. That is why the next check asks for exact equality and not a tolerance.
    RunFor(2.0f);
    EXPECT_EQ(Time::time(), before) << "game time went on behind the settings";
    // The panel itself animated open on real time.
    EXPECT_NEAR(audio->settingPanel->transform()->localScale().x, 1.0f, 1e-3f);
    ASSERT_TRUE(audio->settingCloseBtn->Click());
    RunFor(0.5f);
    EXPECT_FALSE(audio->isGamePaused());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_GT(Time::time(), before);
}

TEST_F(HudPanelsTest, LegalButtonsShowTheGamesOwnPages) {
    LegalPanel* legal = hub->legalPanel.Get();
    ASSERT_NE(legal, nullptr) << "the scene wires no legal panel";
    ASSERT_TRUE(audio->settingBtn->Click());
    RunFor(0.5f);
    // The title must match exactly, while the body only has to contain the phrase in says.
    struct Case {
        Button* button;
        const char* title;
        const char* says;
    };
    // Both buttons fill the same panel, so the second round also shows that the first page's title
    // and text were replaced.
    for (const Case& c : {Case{hub->privacyPolicyBtn.Get(), LegalPanel::kPrivacyTitle, "collects nothing"},
                          Case{hub->termsConditionsBtn.Get(), LegalPanel::kTermsTitle, "offered as it is"}}) {
        ASSERT_NE(c.button, nullptr);
        ASSERT_TRUE(c.button->Click());
        RunFor(0.2f);
        EXPECT_TRUE(legal->gameObject()->activeInHierarchy()) << c.title;
        EXPECT_EQ(legal->titleText->text, c.title);
        EXPECT_NE(legal->bodyText->text.find(c.says), std::string::npos) << legal->bodyText->text;
        EXPECT_EQ(legal->bodyText->text.find("http"), std::string::npos) << "the page points somewhere else";
        ASSERT_TRUE(legal->closeBtn->Click());
        RunFor(0.2f);
        EXPECT_FALSE(legal->gameObject()->activeInHierarchy());
    }
}

TEST_F(HudPanelsTest, TheTabHighlightFollowsTheChosenTab) {
    UpgradeManager* m = hub->upgradeManager();
    ASSERT_NE(m, nullptr);
    m->OpenPanel();  // the button may wait for its lesson on a new save
    RunFor(1.5f);
    ASSERT_TRUE(m->isPanelOpen()) << "time scale " << Time::timeScale() << ", panel up " << UiManager::bIsUiOn;
    // The second tab is chosen first and then the first one, so at least one click has to move the
    // highlight, whichever tab the panel opened on.
    ASSERT_TRUE(m->opstion_2_Btn->Click());
    RunFor(1.0f);
    // Positions are read from the layout, so it is brought up to date before measuring.
    Canvas::ForceUpdateCanvases();
    const glm::vec2 sel = Centre(m->selectionImgT.Get());
    EXPECT_NEAR(sel.x, Centre(m->opstion_2_Btn->transform()).x, 1.0f) << "the highlight stayed off the Staff tab";
    ASSERT_TRUE(m->opstion_1_Btn->Click());
    RunFor(1.0f);
    Canvas::ForceUpdateCanvases();
    EXPECT_NEAR(Centre(m->selectionImgT.Get()).x, Centre(m->opstion_1_Btn->transform()).x, 1.0f);
}

TEST_F(HudPanelsTest, UpgradeRowsTellTheirLevelAndEffect) {
    UpgradeManager* m = hub->upgradeManager();
    ASSERT_NE(m, nullptr);
    m->OpenPanel();  // the button may wait for its lesson on a new save
    RunFor(1.5f);
    // Rows and manager options are paired by index, so managerOptions needs at least as many
    // entries as there are rows.
    for (std::size_t i = 0; i < m->commonProperties.size(); ++i) {
        Text* info = m->commonProperties[i].infoTxt.Get();
        ASSERT_NE(info, nullptr) << "row " << i;
        const UpgradeOption& o = m->managerOptions[i];
        EXPECT_FALSE(o.effect.empty()) << o.heading;
        // The store was wiped, so every row starts at level 0: a maximum of 5 with the effect "+1"
        // reads "Lv 0/5 · +1".
        EXPECT_EQ(info->text, "Lv 0/" + std::to_string(o.maxUpVal) + " \u00B7 " + o.effect);
    }
    // At the maximum, MAX takes the place of the effect. The option is built by hand, so no
    // upgrade has to be bought.
    UpgradeOption maxed;
    maxed.currUpVal = maxed.maxUpVal = 5;
    maxed.effect = "+1";
    EXPECT_EQ(CommonProperties::InfoLine(maxed), "Lv 5/5 \u00B7 MAX");
}

TEST_F(HudPanelsTest, LevelCompleteRewardsSitCentred) {
    LevelManager* levels = hub->levelManager();
    ASSERT_NE(levels, nullptr);
    // The loop below asks for up to three rewards, each needing its own slot.
    ASSERT_GE(levels->rewardSlots.size(), 3u);
    for (std::size_t n : {1u, 2u, 3u}) {
        // The level is handed out as const, so the cast lets the test set its rewards in place.
        // Sprites and names get the same length n.
        LevelData& level = const_cast<LevelData&>(levels->GetCurrentLevel());
        level.rewardSprites.assign(n, "icon:star");
        level.rewardName.assign(n, "Reward");
        levels->ShowLevelCompletePanel();
        Canvas::ForceUpdateCanvases();
        float sum = 0, spread = 0;
        int shown = 0;
        for (const Ref<Image>& slot : levels->rewardSlots) {
            // The slot's grandparent is the box that is switched on or off and positioned, so that
            // is what gets counted and measured.
            Transform* box = slot->transform()->parent()->parent();
            if (!box->gameObject()->activeSelf()) continue;
            const float x = RectTransform::Of(box->gameObject())->anchoredPosition.x;
            // Boxes placed evenly around the middle cancel out: x values of -80 and 80 give sum 0
            // and spread 80. Boxes all stacked at 0 would also sum to 0, which is why the spread
            // is checked too.
            sum += x;
            spread = std::max(spread, std::abs(x));
            ++shown;
        }
        EXPECT_EQ(shown, static_cast<int>(n));
        EXPECT_NEAR(sum, 0.0f, 0.5f) << n << " rewards are not centred";
        // A single reward sits at 0 and has no spread to check.
        if (n > 1) EXPECT_GT(spread, 50.0f) << n << " rewards on top of each other";
        levels->levelCompletePanel->SetActive(false);
    }
}

TEST_F(HudPanelsTest, ABoughtPadSparkles) {
    std::vector<BaseUnlocker*> pads = scene().FindAll<BaseUnlocker>(true);
    ASSERT_FALSE(pads.empty());
    BaseUnlocker* pad = pads.front();
    ParticleSystem* fx = pad->unlockEffect.Get();
    ASSERT_NE(fx, nullptr) << "the pad template has no unlock sparkle";
    EXPECT_FALSE(fx->isPlaying());
    // Called directly, so the test needs no money and no player standing on the pad.
    pad->OnUnlock();
    EXPECT_TRUE(fx->isPlaying());
}

}  // namespace
