/*
 * Checks the hired cashier's life: being hired, falling asleep after a random wait, being woken by
 * the player, and surviving a restart. Make builds a shop with one desk, its cashier and a player,
 * at a chosen level. Tests then hire with OnUnlock and either let game time run until a break or
 * force one with OnBrackStart. The desk reads the cashier's state, so several tests confirm the
 * result by the money that reaches the pile.
 */
#include <gtest/gtest.h>

#include "physics/BoxCollider.h"
#include "player/PlayerController.h"
#include "progress/LevelManager.h"
#include "render/ParticleSystem.h"
#include "scene/SceneLoader.h"
#include "shoppers/ShopperTestScene.h"
#include "time/Time.h"
#include "tween/Ease.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Slider.h"
#include "ui/UiBurst.h"
#include "util/Random.h"

namespace {

class CasherBotTest : public ShopperTest {
protected:
    // Takes the level number counted from 1, while currentLevelIndex counts from 0, so Make(2)
    // selects index 1. After a Restart it must be called again, because it refills every fixture
    // pointer.
    void Make(int levelNumber) {
        Build([&] {
            AddFloor();
            levels = scene().CreateObject("Levels")->AddComponent<LevelManager>();
            for (int n = 1; n <= 3; ++n) {
                LevelData l;
                l.levelNumber = n;
                l.requiredTasks = 5;
                levels->levels.push_back(l);
            }
            levels->currentLevelIndex = levelNumber - 1;
            GameObject* player = scene().CreateObject("Player");
            player->SetTag("Player");
            AddModel(player->transform());
            playerBody = player->AddComponent<BoxCollider>();
            controller = player->AddComponent<PlayerController>();
            AddHub();
            AddDeskManager();
            AddPool({-12, 0, -12}, 0);
            desk = AddDesk("Desk", {0, 0, 4});
            sleep = desk.bot->gameObject()->AddComponent<ParticleSystem>();
            // With play on awake off, a playing system can only mean that the cashier started it.
            sleep->playOnAwake = false;
            desk.bot->zParticle.Reset(sleep);
            GameObject* bar = scene().CreateObject("WakeBar");
            desk.bot->filler.Reset(bar->AddComponent<Image>());
        });
        Frame();
    }
    // Runs `seconds` of game time in coarse frames (long waits).
    void Coarse(float seconds) { RunFor(seconds, 0.2f); }

    LevelManager* levels = nullptr;
    BoxCollider* playerBody = nullptr;
    PlayerController* controller = nullptr;
    ParticleSystem* sleep = nullptr;
    Desk desk;
};

TEST_F(CasherBotTest, NoBreaksWhileTheLevelIsOne) {
    Make(1);
    desk.bot->OnUnlock();
    EXPECT_TRUE(desk.bot->isBreakRoutineRunning());
    // This is far longer than the 600 s within which the other tests expect a break, so a clock
    // running at level one would show up.
    Coarse(1500.0f);
    EXPECT_FALSE(desk.bot->bIsOnBrack);
}

TEST_F(CasherBotTest, FirstBreakComesFiveToEightMinutesAfterHiring) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        Restart();
        // Hiring is saved and outlives Restart. Without this wipe, the second and third seeds
        // would begin with a cashier already hired.
        KeyValueStore::Instance().DeleteAll();
        Make(2);
        Random::Seed(seed);
        // The wait is measured from just before hiring. The loop gives up after 600 s, so a break
        // that never comes fails the check instead of hanging the test.
        const double hired = Time::time();
        desk.bot->OnUnlock();
        while (!desk.bot->bIsOnBrack && Time::time() - hired < 600.0) Frame(0.2f);
        const double after = Time::time() - hired;
        EXPECT_TRUE(desk.bot->bIsOnBrack) << seed;
        // The half second of slack covers the coarse 0.2 s frames.
        EXPECT_GE(after, desk.bot->minTimeForTakeBrack - 0.5) << seed;
        EXPECT_LE(after, desk.bot->maxTimeForTakeBrack + 0.5) << seed;
        EXPECT_TRUE(sleep->isPlaying()) << "sleep particles";
        const std::string state = desk.bot->animationController->GetCurrentAnimationState();
        EXPECT_TRUE(state == "Stand_Sleep" || state == "PhoneCall") << state;
    }
}

TEST_F(CasherBotTest, ReachingLevelTwoStartsTheBreakClock) {
    Make(1);
    desk.bot->OnUnlock();
    // More time passes here than the longest wait accepted below. A clock that started at hiring
    // would break the lower bound as soon as the level changed.
    Coarse(700.0f);
    levels->currentLevelIndex = 1;
    const double reached = Time::time();
    while (!desk.bot->bIsOnBrack && Time::time() - reached < 600.0) Frame(0.2f);
    // The break must come 300 to 500 s after the level change, with half a second of slack at each
    // end.
    EXPECT_GE(Time::time() - reached, 299.5);
    EXPECT_LE(Time::time() - reached, 500.5);
}

TEST_F(CasherBotTest, PlayerWakesTheCashierAndTheDeskCarriesOn) {
    Make(2);
    desk.bot->OnUnlock();
    // Forces the break at once instead of waiting minutes for the random one.
    desk.bot->OnBrackStart();
    ASSERT_TRUE(desk.bot->bIsOnBrack);
    Customer* c = AddShopper("Shopper", {3, 0, -2});
    c->ReceiveItem(AddGood(8.0f));
    desk.casher->AddIntoQueue(c);
    RunFor(4.0f);
    EXPECT_FALSE(desk.casher->bIsprocessStarted) << "the desk waits for the napping cashier";

    // Calls the trigger handler directly with the player's collider, so the test does not depend
    // on walking into the cashier.
    desk.bot->OnTriggerEnter(playerBody);
    EXPECT_FALSE(controller->enabled()) << "the player stops while waking it";
    EXPECT_FALSE(sleep->isPlaying());
    RunFor(1.5f);
    // Halfway through the 3 s, on the default out-quad curve.
    EXPECT_NEAR(desk.bot->filler->fillAmount, Evaluate(kDefaultEase, 0.5f), 0.03f);
    EXPECT_TRUE(desk.bot->bIsOnBrack);
    // The first touch was 1.5 s ago. If this one restarted the 3 s bar, the break would last until
    // 4.5 s and the check at 3.1 s would fail.
    desk.bot->OnTriggerEnter(playerBody);  // a second touch does not restart the bar
    RunFor(1.6f);
    EXPECT_FALSE(desk.bot->bIsOnBrack);
    EXPECT_EQ(desk.bot->filler->fillAmount, 0.0f);
    EXPECT_TRUE(controller->enabled()) << "control comes back";
    // Billing may already have finished by this frame, so either a running checkout or the full 8
    // in the pile is accepted.
    EXPECT_TRUE(desk.casher->bIsprocessStarted || desk.pile->totalMoney == 8) << "billing resumes";
    ASSERT_TRUE(RunUntil([&] { return desk.pile->totalMoney == 8; }, 3.0f));
}

TEST_F(CasherBotTest, TouchingAnAwakeCashierDoesNothing) {
    Make(2);
    desk.bot->OnUnlock();
    desk.bot->OnTriggerEnter(playerBody);
    EXPECT_TRUE(controller->enabled());
    EXPECT_FALSE(desk.bot->isWaking());
}

TEST_F(CasherBotTest, HiringIsSavedAndRestoredWithTheDesk) {
    Make(2);
    desk.bot->OnUnlock();
    Restart();
    Make(2);
    // OnUnlock was not called after the restart, so the hired state can only come from the save.
    EXPECT_TRUE(desk.bot->IsUnlocked);
    EXPECT_TRUE(desk.bot->isBreakRoutineRunning());
    EXPECT_FALSE(desk.zone->gameObject()->activeSelf());
    Customer* c = AddShopper("Shopper", {3, 0, -2});
    c->ReceiveItem(AddGood(4.0f));
    desk.casher->AddIntoQueue(c);
    ASSERT_TRUE(RunUntil([&] { return desk.pile->totalMoney == 4; }, 10.0f)) << "the restored cashier bills";
}

TEST_F(CasherBotTest, SleepParticlesAtNight) {
    Make(2);
    // The first night call comes before hiring and must have no effect. The same call after
    // OnUnlock starts the particles.
    desk.bot->OnNightHappned();
    EXPECT_FALSE(sleep->isPlaying()) << "a cashier not hired stays dark";
    desk.bot->OnUnlock();
    desk.bot->OnNightHappned();
    EXPECT_TRUE(sleep->isPlaying());
    desk.bot->OnNightEnd();
    EXPECT_FALSE(sleep->isPlaying());
}

TEST_F(CasherBotTest, TheCashierTemplateIsAReadyCashier) {
    std::vector<std::string> errors;
    GameObject* tpl = SceneLoader::Prefab("Cashier", &errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_NE(tpl, nullptr);
    Make(2);
    // The parent matters: the new cashier looks for its desk among its parents, so it has to be
    // created under the desk.
    GameObject* hired = Instantiate(tpl, desk.casher->transform());
    hired->SetName("DeskCashier2");
    CasherBot* bot = hired->GetComponent<CasherBot>();
    // The desk must point at the new cashier too. Otherwise it would go on asking the one from
    // Make, which was never hired.
    desk.casher->casherBot.Reset(bot);
    Frame();
    EXPECT_EQ(bot->casher.Get(), desk.casher) << "finds its desk among its parents";
    ASSERT_TRUE(bot->zParticle);
    EXPECT_FALSE(bot->zParticle->isPlaying());
    ASSERT_TRUE(bot->animationController);
    bot->OnUnlock();
    EXPECT_FALSE(desk.zone->gameObject()->activeSelf());
    Customer* c = AddShopper("Shopper", {3, 0, -2});
    c->ReceiveItem(AddGood(6.0f));
    desk.casher->AddIntoQueue(c);
    ASSERT_TRUE(RunUntil([&] { return desk.pile->totalMoney == 6; }, 10.0f));
    bot->OnBrackStart();
    EXPECT_TRUE(bot->zParticle->isPlaying());
}

}  // namespace
