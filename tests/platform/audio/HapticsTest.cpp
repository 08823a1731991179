/*
 * Checks Haptics as a request counter, a source of pulse shapes and an optional device, so that
 * the tests pass on machines with or without one. Its enabled flag and counts are static, which is
 * why the fixture resets both before and after each test. Play counts a request under its preset
 * while haptics are enabled, whether or not a device was found.
 */
#include <gtest/gtest.h>

#include "audio/Haptics.h"
#include "log/Log.h"
#include "scene/Reflection.h"

namespace {

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Haptics::SetEnabled(true);
        Haptics::ResetCounts();
    }
    void TearDown() override {
        Haptics::SetEnabled(true);
        Haptics::ResetCounts();
    }
};

// In the same order as the registered names. The loops visit only the presets listed here, so a
// new one has to be added by hand.
const HapticPreset kAll[] = {HapticPreset::Selection, HapticPreset::LightImpact, HapticPreset::MediumImpact,
                             HapticPreset::HeavyImpact, HapticPreset::Success};

}  // namespace

TEST_F(HapticsTest, EveryRequestIsCountedByPreset) {
    int times = 1;
    // The presets are played 1, 2, 3, 4 and 5 times, so a mixed-up counter shows, and the total is
    // 15.
    for (HapticPreset p : kAll) {
        for (int i = 0; i < times; ++i) Haptics::Play(p);
        ++times;
    }
    times = 1;
    for (HapticPreset p : kAll) EXPECT_EQ(Haptics::PlayCount(p), static_cast<std::size_t>(times++));
    EXPECT_EQ(Haptics::TotalPlayCount(), 15u);
    Haptics::ResetCounts();
    EXPECT_EQ(Haptics::TotalPlayCount(), 0u);
}

TEST_F(HapticsTest, DisabledHapticsDoNothing) {
    Haptics::SetEnabled(false);
    EXPECT_FALSE(Haptics::enabled());
    Haptics::Play(HapticPreset::LightImpact);
    EXPECT_EQ(Haptics::TotalPlayCount(), 0u);
    // Requests made while disabled are dropped, not kept for later: after re-enabling, one more
    // Play gives a count of 1, not 2.
    Haptics::SetEnabled(true);
    Haptics::Play(HapticPreset::LightImpact);
    EXPECT_EQ(Haptics::PlayCount(HapticPreset::LightImpact), 1u);
}

TEST_F(HapticsTest, LookingForADeviceNeverFailsAndPlayingStaysCounted) {
    Log::Capture cap;
    // The result depends on the machine, so it is only compared with the later answers, not with a
    // fixed value.
    const bool found = Haptics::Init();
    EXPECT_EQ(Haptics::Init(), found);
    EXPECT_EQ(Haptics::hasDevice(), found);
    Haptics::Play(HapticPreset::HeavyImpact);
    EXPECT_EQ(Haptics::PlayCount(HapticPreset::HeavyImpact), 1u);
    Haptics::Shutdown();
    EXPECT_FALSE(Haptics::hasDevice());
    Haptics::Shutdown();
    EXPECT_EQ(cap.Count(LogLevel::Error), 0u);
}

TEST_F(HapticsTest, PresetsGrowFromSelectionToHeavy) {
    for (HapticPreset p : kAll) {
        const Haptics::Pulse pulse = Haptics::PresetPulse(p);
        EXPECT_GT(pulse.strength, 0.0f);
        EXPECT_LE(pulse.strength, 1.0f);
        EXPECT_GT(pulse.millis, 0u);
    }
    EXPECT_LT(Haptics::PresetPulse(HapticPreset::Selection).strength, Haptics::PresetPulse(HapticPreset::LightImpact).strength);
    EXPECT_LT(Haptics::PresetPulse(HapticPreset::LightImpact).strength, Haptics::PresetPulse(HapticPreset::MediumImpact).strength);
    EXPECT_LT(Haptics::PresetPulse(HapticPreset::MediumImpact).strength, Haptics::PresetPulse(HapticPreset::HeavyImpact).strength);
    // A value from outside the enum reads as a light impact and is counted as one.
    const auto bogus = static_cast<HapticPreset>(42);
    EXPECT_EQ(Haptics::PresetPulse(bogus).millis, Haptics::PresetPulse(HapticPreset::LightImpact).millis);
    Haptics::Play(bogus);
    EXPECT_EQ(Haptics::PlayCount(HapticPreset::LightImpact), 1u);
}

TEST_F(HapticsTest, PresetNamesAreRegisteredForSceneFields) {
    ASSERT_NE(EnumNames<HapticPreset>::names, nullptr);
    EXPECT_EQ(*EnumNames<HapticPreset>::names,
              (std::vector<std::string>{"Selection", "LightImpact", "MediumImpact", "HeavyImpact", "Success"}));
}
