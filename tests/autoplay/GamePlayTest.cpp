// The autopilot plays the real game scene headless from a fresh save, and the test checks
// what a player would see: money earned, collected and spent, pads bought, the second level
// reached, shoppers served at every desk, nothing logged as an error, and a restart on the
// save that brings everything back exactly. Also the balance the shop is tuned to: the first
// pad within half a minute, level 2 within eight minutes.
//
// The long run is played once. Under the sanitizers
// (several times slower) it is shorter: the balance checks, the restart and the error check
// still hold there; the pad count and the desks are checked on the full run only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "GameRun.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Just past the eight minutes the balance check looks at.
constexpr bool kShortRun = true;
constexpr double kLongRunSeconds = 8.25 * 60.0;
#else
constexpr bool kShortRun = false;
constexpr double kLongRunSeconds = 20.0 * 60.0;
#endif
constexpr std::uint64_t kSeed = 20261223;
// A desk must have been open this long before the end to be asked for served shoppers.
constexpr double kDeskGraceSeconds = 120.0;

struct LongRun {
    bool loaded = false;
    std::string loadError;
    nlohmann::json report;
    nlohmann::json atQuit;
    nlohmann::json restored;
    std::vector<std::string> errorLines;
    std::vector<std::string> desksOpenEarly;  // unlocked at least kDeskGraceSeconds before the end
};

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out;
}

const LongRun& Long() {
    static LongRun run;
    static bool played = false;
    if (played) return run;
    played = true;

    Log::Capture log;
    GameRun game;
    GameRun::FreshSave();
    Options o;
    o.headless = true;
    o.autoplay = true;
    run.loaded = game.Start(o, kSeed, &run.loadError);
    if (!run.loaded) return run;
    const double deskCheckAt = kLongRunSeconds - kDeskGraceSeconds;
    bool desksNoted = false;
    game.Play(kLongRunSeconds, [&] {
        if (!desksNoted && Time::time() >= deskCheckAt) {
            desksNoted = true;
            for (Casher* d : Engine::Get().scene().FindAll<Casher>(true))
                if (d->isUnlocked) run.desksOpenEarly.push_back(d->name());
        }
        return true;
    });
    game.Quit();
    run.report = game.Report();
    run.atQuit = GameRun::SavedState();
    for (const LogLine& l : log.Lines())
        if (l.level == LogLevel::Error) run.errorLines.push_back(l.text);

    // What the designer tunes against, printed for the log of the run.
    std::printf("[ long run ] %s\n", run.report.dump().c_str());

    // The app is started again on the same save.
    game.Start(o, kSeed + 1);
    game.Play(GameRun::kFrame);
    run.restored = GameRun::SavedState();
    game.End();
    return run;
}

// One test: ctest runs every test in a process of its own, so tests sharing the long run
// would each play it again.
TEST(GamePlayTest, TwentyMinutesFromAFreshSaveThenARestartOnTheSave) {
    const LongRun& run = Long();
    ASSERT_TRUE(run.loaded) << "the game scene does not load: " << run.loadError;
    const nlohmann::json& r = run.report;
    {
        SCOPED_TRACE("the shop earns, spends and grows");
        EXPECT_GT(r["money_earned"].get<double>(), 0.0);
        EXPECT_GT(r["money_collected"].get<long long>(), 0) << "piles were walked onto";
        EXPECT_GT(r["money_spent"].get<double>(), 0.0) << "pads were bought";
        EXPECT_GT(r["shoppers_served"].get<int>(), 0);
        EXPECT_GT(r["items_sold"].get<int>(), 0);
        EXPECT_GE(r["level"].get<int>(), 2);
        if (!kShortRun) {
            EXPECT_GE(r["pads_unlocked"].get<int>(), 5);
            for (const nlohmann::json& desk : r["desks"]) {
                const std::string name = desk["name"];
                const bool early = std::find(run.desksOpenEarly.begin(), run.desksOpenEarly.end(), name) !=
                                   run.desksOpenEarly.end();
                if (early) {
                    EXPECT_GT(desk["shoppers_served"].get<int>(), 0) << "desk " << name << " open but idle";
                }
            }
            EXPECT_FALSE(run.desksOpenEarly.empty()) << "a desk was opened";
        }
        EXPECT_EQ(r["errors"].get<std::size_t>(), 0u) << Lines(run.errorLines);
        EXPECT_TRUE(run.errorLines.empty()) << Lines(run.errorLines);
    }
    {
        SCOPED_TRACE("the first pad within half a minute, level 2 within eight minutes");
        const double firstPad = r["first_pad_seconds"].get<double>();
        const double level2 = r["level2_seconds"].get<double>();
        EXPECT_GE(firstPad, 0.0) << "a pad was bought";
        EXPECT_LE(firstPad, 30.0);
        EXPECT_GE(level2, 0.0) << "level 2 was reached";
        EXPECT_LE(level2, 8.0 * 60.0);
    }
    {
        SCOPED_TRACE("a restart on the save restores everything exactly");
        const nlohmann::json& before = run.atQuit;
        const nlohmann::json& after = run.restored;
        for (const char* part :
             {"money", "level_index", "task_count", "unlock_index", "pads", "racks", "shelves", "piles", "desks"})
            EXPECT_EQ(after[part], before[part]) << part << "\nat quit:  " << before[part].dump()
                                                 << "\nrestored: " << after[part].dump();
    }
}

TEST(GameReplayTest, TwoRunsWithOneSeedGiveOneReport) {
    Log::Capture quiet;
    Options o;
    o.headless = true;
    o.autoplay = true;
    nlohmann::json reports[2];
    for (nlohmann::json& report : reports) {
        GameRun game;
        GameRun::FreshSave();
        std::string error;
        ASSERT_TRUE(game.Start(o, 77, &error)) << error;
        game.Play(kShortRun ? 60.0 : 150.0);
        game.Quit();
        report = GameRun::WithoutClockFigures(game.Report());
        game.End();
    }
    EXPECT_GT(reports[0]["frames"].get<int>(), 0);
    EXPECT_EQ(reports[0].dump(2), reports[1].dump(2));
}

}  // namespace
