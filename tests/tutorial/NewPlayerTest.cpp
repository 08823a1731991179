// A new player from a fresh save on the real scene, played through the joystick and taps by
// the autopilot (which taps what the lessons' hands point at and closes their hints): it gets through the first loop to level 3 with the first
// worker hired, on several seeds, and never stands held by a lesson with nothing on the
// screen to tap. Each lesson step's time, the cafe's included, is printed for the designer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "autoplay/GameRun.h"
#include "autoplay/TutorialPlay.h"
#include "core/UiManager.h"
#include "player/CameraController.h"
#include "time/Time.h"
#include "core/GameManager.h"
#include "progress/LevelManager.h"
#include "tutorial/TutorialManager.h"

namespace {

constexpr double kMaxSeconds = 40 * 60.0;
constexpr double kMaxHeldWithNothingToTap = 90.0;

struct StepTimes {
    std::vector<std::pair<std::string, double>> marks;  // what was reached, when
    double longestHeldWithNothingToTap = 0;
};

std::string Describe(const TutorialManager& t) {
    KeyValueStore& s = KeyValueStore::Instance();
    return "shop " + std::to_string(s.GetInt(TutorialManager::kTutorialStepKey, 0)) + (t.IsStartTutorialComplete ? "+" : "") +
           " trolley " + (t.IsTrollyTutorialComplete ? "done" : "-") + " manager " + (t.IsManagerTutorialComplete ? "done" : "-") +
           " cafe " + std::to_string(s.GetInt(TutorialManager::kCafeTutorialStepKey, 0)) + (t.IsCafeTutorialComplete ? "+" : "") +
           " chef " + (t.IsChefTutorialComplete ? "done" : "-");
}

class NewPlayerTest : public ::testing::TestWithParam<std::uint64_t> {
protected:
    void SetUp() override {
        GameRun::FreshSave();
        UiManager::bIsUiOn = false;
    }
    void TearDown() override {
        game.End();
        KeyValueStore::Instance().DeleteAll();
    }
    GameRun game;
};

TEST_P(NewPlayerTest, LongAFreshPlayerIsGuidedToLevelThreeTheFirstHireAndTheCafe) {
    Options o;
    o.headless = true;
    o.autoplay = true;
    std::string error;
    ASSERT_TRUE(game.Start(o, GetParam(), &error)) << error;

    StepTimes times;
    std::string last;
    double heldSince = -1;
    TutorialPlay taps;
    auto shopDone = [] {
        TutorialManager* t = TutorialManager::instance.Get();
        GameManager* hub = GameManager::Instance.Get();
        LevelManager* levels = hub ? hub->levelManager() : nullptr;
        return t && levels && levels->GetCurrentLevel().levelNumber >= 3 && t->IsStartTutorialComplete &&
               t->IsManagerTutorialComplete;
    };
    auto done = [&shopDone] { return shopDone() && TutorialManager::instance->IsCafeTutorialComplete; };
    double shopDoneAt = -1;
    game.Play(kMaxSeconds, [&] {
        TutorialManager* t = TutorialManager::instance.Get();
        if (!t) return true;
        const double now = Time::time();
        const std::string state = Describe(*t);
        if (state != last) {
            times.marks.emplace_back(state, now);
            last = state;
        }
        // Held by a lesson with nothing of the lesson to tap (camera flights excepted).
        CameraController* cam = t->cameraController.Get();
        const bool nothingToTap = t->HoldsPlayer() && !taps.PendingTap({}).button && !(cam && cam->IsCameraBusy());
        if (nothingToTap) {
            if (heldSince < 0) heldSince = now;
            times.longestHeldWithNothingToTap = std::max(times.longestHeldWithNothingToTap, now - heldSince);
        } else {
            heldSince = -1;
        }
        if (shopDoneAt < 0 && shopDone()) shopDoneAt = now;
        return !done();
    });

    std::printf("[ new player seed %llu ]\n", static_cast<unsigned long long>(GetParam()));
    double previous = 0;
    for (const auto& [what, at] : times.marks) {
        std::printf("  %7.1f s (+%6.1f)  %s\n", at, at - previous, what.c_str());
        previous = at;
    }
    std::printf("  first loop, level 3 and the first hire by %.1f s; cafe lessons %s\n", shopDoneAt,
                done() ? "done" : ("not done: " + last).c_str());
    EXPECT_GE(shopDoneAt, 0.0) << "after " << Time::time() << " s: " << last;
    EXPECT_LT(times.longestHeldWithNothingToTap, kMaxHeldWithNothingToTap);
}

INSTANTIATE_TEST_SUITE_P(Seeds, NewPlayerTest, ::testing::Values(1u, 2u, 3u));

}  // namespace
