/*
 * Drives an animated character through the engine frame by frame and checks which animation state
 * is current after a request. The controller tests build an object, call the controller, and read
 * the result back from the animator it drives, so a request counts only once the animator shows
 * it. The idle and random tests attach a behaviour straight to a named animator state, enter that
 * state with Play, and compare the behaviour's pick with the float parameter it writes. Seeding
 * makes the random picks repeatable.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "anim/Animator.h"
#include "anim/CharacterRig.h"
#include "anim/ProceduralClips.h"
#include "log/Log.h"
#include "player/AnimationController.h"
#include "player/IdleAnimBehaviour.h"
#include "player/RandomAnims.h"
#include "support/EngineFixture.h"
#include "util/Random.h"

namespace {

class AnimationControllerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Random::Seed(11);
    }
    // A character with its animator and controller on one object.
    AnimationController* Character(const char* name = "Shopper") {
        // The batch holds back waking until all three components are attached, so the controller
        // can find the animator on its own object. A second call overwrites the animator member,
        // which then refers to the newest character.
        scene().BeginBatch();
        GameObject* go = scene().CreateObject(name);
        go->AddComponent<CharacterRig>();
        animator = go->AddComponent<Animator>();
        AnimationController* c = go->AddComponent<AnimationController>();
        scene().EndBatch();
        return c;
    }
    Animator* animator = nullptr;
};

TEST_F(AnimationControllerTest, EveryTypePlaysTheStateOfItsName) {
    AnimationController* c = Character();
    Frame();
    EXPECT_EQ(animator->GetCurrentStateName(Animator::kBaseLayer), "Idle");  // startAnimation
    for (int i = 0; i < kAnimTypeCount; ++i) {
        const auto type = static_cast<AnimType>(i);
        const std::string name(AnimTypeName(type));
        c->PlayAnimation(type, 0.2f);
        EXPECT_EQ(c->startAnimation, type);
        // Carry and Trolly play on the upper body layer, so they are looked up there. The other
        // types must show up on the base layer.
        const bool upper = type == AnimType::Carry || type == AnimType::Trolly;
        EXPECT_EQ(animator->GetCurrentStateName(upper ? Animator::kUpperBodyLayer : Animator::kBaseLayer), name);
        Frame();
    }
}

TEST_F(AnimationControllerTest, AskingForThePlayingStateKeepsItPlaying) {
    AnimationController* c = Character();
    Frame();
    c->PlayAnimation(AnimType::Stand_Sleep);
    RunFor(1.0f);
    const float t = animator->GetCurrentStateNormalizedTime(Animator::kBaseLayer);
    ASSERT_GT(t, 0.1f);
    c->PlayAnimation(AnimType::Stand_Sleep);
    Frame();
    // A restart would put the normalized time back near zero after one frame. The assertion above
    // makes sure t is far enough from zero for the two cases to differ.
    EXPECT_GT(animator->GetCurrentStateNormalizedTime(Animator::kBaseLayer), t);
}

TEST_F(AnimationControllerTest, MissingStateChangesNothingButTheTypeIsKept) {
    scene().BeginBatch();
    GameObject* go = scene().CreateObject("Plain");
    animator = go->AddComponent<Animator>();
    // An animator built elsewhere with a "Move" of its own is not given the game's states.
    AnimState move;
    move.name = "Move";
    move.clip = &ProceduralClips::Walk;
    animator->AddState(Animator::kBaseLayer, move);
    AnimationController* c = go->AddComponent<AnimationController>();
    // Set before the batch ends, so the controller starts in Move, the one state this animator was
    // given. The request for Stand_Typing then has nothing to match.
    c->startAnimation = AnimType::Move;
    scene().EndBatch();
    Frame();
    ASSERT_EQ(animator->GetCurrentStateName(Animator::kBaseLayer), "Move");
    Log::Capture log;
    c->PlayAnimation(AnimType::Stand_Typing);
    EXPECT_EQ(c->startAnimation, AnimType::Stand_Typing);
    EXPECT_EQ(animator->GetCurrentStateName(Animator::kBaseLayer), "Move");
    EXPECT_TRUE(log.ContainsSubstring("Stand_Typing"));
}

TEST_F(AnimationControllerTest, LayerWeightTweensLinearly) {
    AnimationController* c = Character();
    Frame();
    c->SetLayerWeight(AnimLayerState::UpperBody, 1.0f, 0.5f);
    RunFor(0.25f);
    // The weight climbs from 0 to 1 over 0.5 s, so 0.25 s gives 0.25 / 0.5 = 0.5. The tolerance
    // allows for the run ending on a whole frame. Another 0.3 s passes the end of the tween, where
    // the weight must be exactly 1.
    EXPECT_NEAR(animator->GetLayerWeight(Animator::kUpperBodyLayer), 0.5f, 0.02f);
    RunFor(0.3f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(Animator::kUpperBodyLayer), 1.0f);
    c->SetLayerWeight(AnimLayerState::UpperBody, 0.25f, 0.0f);  // no time: at once
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(Animator::kUpperBodyLayer), 0.25f);
    c->SetFloat("Velocity", 0.7f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Velocity"), 0.7f);
}

TEST_F(AnimationControllerTest, CurrentStateNames) {
    GameObject* lone = scene().CreateObject("NoAnimator");
    AnimationController* without = lone->AddComponent<AnimationController>();
    EXPECT_EQ(without->GetCurrentAnimationState(), "Animator Not Found");
    without->PlayAnimation(AnimType::Sit);  // nothing to drive: nothing happens
    without->SetLayerWeight(AnimLayerState::UpperBody, 1.0f, 0.5f);
    // Without an animator the requested type is not recorded either, unlike the case where an
    // animator exists but lacks the state.
    EXPECT_EQ(without->startAnimation, AnimType::Idle);

    AnimationController* c = Character();
    Frame();
    c->PlayAnimation(AnimType::Sit_Eating);
    EXPECT_EQ(c->GetCurrentAnimationState(), "Sit_Eating");
    animator->Play("Walk");  // an engine state that is no AnimType
    EXPECT_EQ(c->GetCurrentAnimationState(), "Unknown State");
}

TEST_F(AnimationControllerTest, OneShotsGoBackToStanding) {
    AnimationController* c = Character();
    Frame();
    c->PlayAnimation(AnimType::PayMoney);
    RunFor(2.5f);
    // No second request is made, so the return to Idle has to come from the animation setup itself
    // once the one-shot has run out.
    EXPECT_EQ(c->GetCurrentAnimationState(), "Idle");
}

TEST_F(AnimationControllerTest, ClonedCharactersKeepTheirStates) {
    Character("Template");
    // The animator member still points at the template, so its object is the source of the copy.
    // The request and the check both go through the copy's own components, which fails if the copy
    // lost its states or still drove the template.
    GameObject* copy = Instantiate(animator->gameObject());
    Frame();
    auto* c = copy->GetComponent<AnimationController>();
    c->PlayAnimation(AnimType::Arguing);
    EXPECT_EQ(copy->GetComponent<Animator>()->GetCurrentStateName(0), "Arguing");
}

// ---- idle variations ----

class IdleAnimBehaviourTest : public EngineTest {};

TEST_F(IdleAnimBehaviourTest, FirstVariationIsThePlainIdleThenOthersAtTheSameInterval) {
    Random::Seed(3);
    GameObject* go = scene().CreateObject("Character");
    Animator* a = go->AddComponent<Animator>();
    AnimState idle;
    idle.name = "Waiting";
    idle.clip = &ProceduralClips::Idle;
    idle.length = 1.0f;  // one cycle a second
    a->AddState(Animator::kBaseLayer, idle);
    auto bored = std::make_shared<IdleAnimBehaviour>();
    // Equal bounds leave the random wait only one possible value, which lets the pick times below
    // be predicted.
    bored->_minTimeBored = 5.0f;
    bored->_maxTimeBored = 5.0f;
    bored->_numberOfBoredAnimations = 3;
    a->AddBehaviour(Animator::kBaseLayer, "Waiting", bored);
    a->Play("Waiting");
    Frame();
    EXPECT_FLOAT_EQ(bored->_timeUntilBored, 5.0f);
    EXPECT_TRUE(bored->_isFirstAnimation);

    struct Pick {
        double time;
        int animation;
    };
    std::vector<Pick> picks;
    bool wasBored = false;
    for (int i = 0; i < 60 * 40; ++i) {
        Frame();
        // Only the frame where the flag turns true is recorded. The flag stays up for many frames,
        // and without wasBored one bored spell would be counted again on each of them.
        if (bored->_isBored && !wasBored) {
            picks.push_back({Time::time(), bored->_boredAnimation});
            EXPECT_FLOAT_EQ(a->GetFloat(IdleAnimBehaviour::kParameter), static_cast<float>(bored->_boredAnimation));
        }
        wasBored = bored->_isBored;
    }
    ASSERT_GE(picks.size(), 4u);
    EXPECT_EQ(picks[0].animation, 0);
    EXPECT_NEAR(picks[0].time, 5.0, 0.1);  // 5 s in, at the start of a cycle
    std::set<int> seen;
    for (std::size_t i = 1; i < picks.size(); ++i) {
        EXPECT_GE(picks[i].animation, 1);
        EXPECT_LE(picks[i].animation, 2);
        seen.insert(picks[i].animation);
        // One cycle bored (to 0.9 of it), then 5 s more, then the next cycle start.
        EXPECT_NEAR(picks[i].time - picks[i - 1].time, 6.0, 0.1);
    }
    // With three animations and 0 kept for the first pick, only 1 and 2 remain, and both must have
    // turned up.
    EXPECT_EQ(seen.size(), 2u);

    a->Play("Waiting");  // re-entering starts the wait again
    Frame();
    EXPECT_FALSE(bored->_isBored);
    EXPECT_TRUE(bored->_isFirstAnimation);
    EXPECT_EQ(bored->_boredAnimation, 0);
    // Exactly one frame has run since the state was entered again, so the idle clock must hold
    // that single delta and nothing from the earlier run.
    EXPECT_FLOAT_EQ(bored->_idleTime, Time::deltaTime());
}

// ---- random variations ----

class RandomAnimsTest : public EngineTest {};

TEST_F(RandomAnimsTest, EveryEntryPicksOneOfTheVariations) {
    Random::Seed(5);
    GameObject* go = scene().CreateObject("Character");
    Animator* a = go->AddComponent<Animator>();
    auto pick = std::make_shared<RandomAnims>();
    a->AddBehaviour(Animator::kBaseLayer, "Cheer", pick);
    // A count of 1 is the edge case where 0 is the only valid pick. A count of 3 must give 0, 1
    // and 2.
    for (int n : {1, 3}) {
        pick->_numberOfAnimations = n;
        std::set<int> seen;
        for (int i = 0; i < 40; ++i) {
            a->Play("Cheer");
            Frame();
            EXPECT_GE(pick->_randomAnimation, 0);
            EXPECT_LT(pick->_randomAnimation, n);
            EXPECT_FLOAT_EQ(a->GetFloat(RandomAnims::kParameter), static_cast<float>(pick->_randomAnimation));
            seen.insert(pick->_randomAnimation);
        }
        // Each pick was already checked to lie in 0 to n - 1, so n distinct values mean that none
        // is left out. Forty entries make a missed value very unlikely with even draws.
        EXPECT_EQ(static_cast<int>(seen.size()), n);
    }
}

}  // namespace
