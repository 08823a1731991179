// The comfort rows of the settings panel on the real game scene: vibration, battery saver and
// larger text switched from the panel, kept across a restart, and doing what they say
// (no haptics with vibration off, the frame cap the window follows, every label's scale).
#include "core/ComfortSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/Haptics.h"
#include "autoplay/GameRun.h"
#include "core/AudioManager.h"
#include "core/ComfortData.h"
#include "render/Window.h"
#include "ui/Text.h"

namespace {

const char* const kPanel = "Canvas/SettingBackgroundPanel/SettingPanel/";

class ComfortSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameRun::FreshSave();
        Haptics::SetEnabled(true);
        Haptics::ResetCounts();
    }
    void TearDown() override {
        game.End();
        GameRun::FreshSave();
        Haptics::SetEnabled(true);
        Text::SetScale(1.0f);
        Time::SetTargetFrameRate(-1);
    }

    void Launch() {
        Options o;
        o.headless = true;
        std::string error;
        ASSERT_TRUE(game.Start(o, 7, &error)) << error;
        game.Play(0.5);
        // It sits beside the sound settings on the HUD, which outlives scene loads.
        AudioManager* audio = AudioManager::instance.Get();
        ASSERT_NE(audio, nullptr);
        comfort = audio->gameObject()->GetComponent<ComfortSettings>();
        ASSERT_NE(comfort, nullptr) << "no comfort settings on the HUD";
    }
    // A tap on a switch of the settings panel, found by its path as a player finds it; the
    // panel is opened with the HUD's settings button first.
    void Tap(const std::string& row) {
        AudioManager* audio = AudioManager::instance.Get();
        ASSERT_NE(audio, nullptr);
        if (!audio->settingBackgroundPanel->activeSelf()) {
            ASSERT_TRUE(audio->settingBtn && audio->settingBtn->Click());
            game.Play(1.0);
            ASSERT_TRUE(audio->isGamePaused()) << "the settings panel did not open";
        }
        Transform* hud = comfort->transform();
        Transform* t = hud->Find(std::string(kPanel) + row);
        ASSERT_NE(t, nullptr) << row;
        Button* b = t->gameObject()->GetComponent<Button>();
        ASSERT_NE(b, nullptr) << row;
        EXPECT_TRUE(b->Click()) << row;
        game.Play(0.5);
    }
    float Fill(const std::string& row) {
        Transform* t = comfort->transform()->Find(std::string(kPanel) + row + "/Fill");
        Image* img = t ? t->gameObject()->GetComponent<Image>() : nullptr;
        return img ? img->fillAmount : -1.0f;
    }

    GameRun game;
    ComfortSettings* comfort = nullptr;
};

TEST_F(ComfortSettingsTest, AFirstStartHasVibrationOnFullFrameRateAndNormalText) {
    Launch();
    EXPECT_TRUE(Haptics::enabled());
    EXPECT_EQ(Time::targetFrameRate(), GameManager::kTargetFrameRate);
    EXPECT_EQ(Text::scale(), 1.0f);
    EXPECT_FLOAT_EQ(Fill("VibrationRow/VibrationBtn"), 1.0f);
    EXPECT_FLOAT_EQ(Fill("BatterySaverRow/BatterySaverBtn"), 0.0f);
    EXPECT_FLOAT_EQ(Fill("LargerTextRow/LargerTextBtn"), 0.0f);
}

TEST_F(ComfortSettingsTest, TheThreeSwitchesAreKeptAcrossARestartBesideTheSoundRecord) {
    Launch();
    Tap("VibrationRow/VibrationBtn");
    Tap("BatterySaverRow/BatterySaverBtn");
    Tap("LargerTextRow/LargerTextBtn");
    EXPECT_FALSE(Haptics::enabled());
    EXPECT_EQ(Time::targetFrameRate(), ComfortSettings::kBatterySaverFrameRate);
    EXPECT_FLOAT_EQ(Text::scale(), ComfortSettings::kLargerTextScale);
    game.Quit();
    KeyValueStore& store = KeyValueStore::Instance();
    EXPECT_EQ(store.GetString(ComfortData::kKey),
              R"({"bIsVibrationOn":false,"bIsBatterySaverOn":true,"bIsLargerTextOn":true})");
    // The sound record keeps its own two members and nothing else.
    EXPECT_EQ(store.GetString(SettingData::kKey), R"({"bIsSoundOn":true,"bIsMusicOn":true})");
    game.End();

    // What a relaunch starts from: the settings a fresh process would have.
    Haptics::SetEnabled(true);
    Text::SetScale(1.0f);
    Time::SetTargetFrameRate(-1);
    Launch();
    EXPECT_FALSE(Haptics::enabled());
    EXPECT_EQ(Time::targetFrameRate(), ComfortSettings::kBatterySaverFrameRate);
    EXPECT_FLOAT_EQ(Text::scale(), ComfortSettings::kLargerTextScale);
    EXPECT_FLOAT_EQ(Fill("VibrationRow/VibrationBtn"), 0.0f);
    EXPECT_FLOAT_EQ(Fill("BatterySaverRow/BatterySaverBtn"), 1.0f);
    EXPECT_FLOAT_EQ(Fill("LargerTextRow/LargerTextBtn"), 1.0f);

    // Back the other way, and that is kept too.
    Tap("VibrationRow/VibrationBtn");
    Tap("BatterySaverRow/BatterySaverBtn");
    Tap("LargerTextRow/LargerTextBtn");
    game.Quit();
    EXPECT_EQ(store.GetString(ComfortData::kKey),
              R"({"bIsVibrationOn":true,"bIsBatterySaverOn":false,"bIsLargerTextOn":false})");
    EXPECT_TRUE(Haptics::enabled());
    EXPECT_EQ(Time::targetFrameRate(), GameManager::kTargetFrameRate);
    EXPECT_EQ(Text::scale(), 1.0f);
}

TEST_F(ComfortSettingsTest, WithVibrationOffNoEffectOrTrackVibrates) {
    Launch();
    AudioManager* audio = AudioManager::instance.Get();
    ASSERT_NE(audio, nullptr);
    audio->OnItemDrop();
    EXPECT_GT(Haptics::TotalPlayCount(), 0u) << "an effect with sound on taps";
    Tap("VibrationRow/VibrationBtn");
    Haptics::ResetCounts();
    audio->OnItemDrop();
    audio->OnMonenyCollect();
    audio->OnUpgrade();
    audio->Play(audio->GetRandomClip());
    game.Play(2.0);
    EXPECT_EQ(Haptics::TotalPlayCount(), 0u);
}

TEST_F(ComfortSettingsTest, ABrokenComfortRecordIsReportedAndTheDefaultsHold) {
    // A save from an older game has no comfort record at all; this one is damaged.
    KeyValueStore::Instance().SetString(ComfortData::kKey, R"({"bIsVibrationOn":"yes"})");
    Log::Capture log;
    Launch();
    EXPECT_TRUE(log.ContainsSubstring("\"bIsVibrationOn\" is not true or false"));
    EXPECT_TRUE(Haptics::enabled());
    EXPECT_EQ(Time::targetFrameRate(), GameManager::kTargetFrameRate);
    EXPECT_EQ(Text::scale(), 1.0f);
}

// The window's own pacing, which needs no display: with the battery saver's cap, frames come
// at most 30 a second. Only the lower bound on the time is checked: a slow machine can only
// make frames further apart.
TEST(BatterySaverPacingTest, TheWindowLoopHoldsFramesToTheCap) {
    Window window;  // never opened: only its pacing is used
    Time::SetTargetFrameRate(ComfortSettings::kBatterySaverFrameRate);
    window.WaitForNextFrame();
    constexpr int kFrames = 12;
    double seconds = 0;
    for (int i = 0; i < kFrames; ++i) seconds += window.WaitForNextFrame();
    Time::SetTargetFrameRate(-1);
    const double framesPerSecond = kFrames / seconds;
    EXPECT_LE(framesPerSecond, ComfortSettings::kBatterySaverFrameRate * 1.02) << seconds << " s for " << kFrames;
}

}  // namespace
