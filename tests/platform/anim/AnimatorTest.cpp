/*
 * Checks the Animator through its public calls and through the bone rotations and positions it
 * leaves on a built character. Most tests follow one path: set a state, parameter or weight,
 * advance frames so the pose is evaluated, then read the state names, normalized time or bones.
 * Layer 0 moves the whole body, and layer 1 lays a carry pose over the upper body by weight. Where
 * one test needs several independent runs, it resets the engine and makes a new scene before
 * building the next character.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/ProceduralClips.h"
#include "platform/anim/AnimTestCharacter.h"
#include "support/EngineFixture.h"

namespace {

// Degrees between a local rotation and the identity, which is the rest rotation of a bone. The glm
// constructor takes w first, so (1, 0, 0, 0) is the identity.
float AngleFromRest(const glm::quat& q) { return Math::Angle(q, glm::quat(1, 0, 0, 0)); }

// Compares by angle, not by component, because q and -q are the same rotation and blending leaves
// small rounding differences.
bool SameRotation(const glm::quat& a, const glm::quat& b, float degrees = 0.01f) {
    return Math::Angle(a, b) <= degrees;
}

const Bone kUpperBones[] = {Bone::Spine, Bone::Chest, Bone::Head, Bone::UpperArmL, Bone::LowerArmL,
                            Bone::UpperArmR, Bone::LowerArmR};
// The hips are not listed because the carry test compares their height separately.
const Bone kLowerBones[] = {Bone::UpperLegL, Bone::LowerLegL, Bone::FootL, Bone::UpperLegR};

using AnimatorTest = EngineTest;

// Layer 1 starts in Empty with weight 0, so a new character shows layer 0 alone. Asking for a
// layer that doesn't exist, such as 7, answers false.
TEST_F(AnimatorTest, StartsInTheEntryStatesAndHasTheBuiltInStates) {
    auto c = AnimTestCharacter::Make(scene());
    Frame();
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Movement");
    EXPECT_EQ(c.animator->GetCurrentStateName(1), "Empty");
    EXPECT_EQ(c.animator->GetLayerWeight(1), 0.0f);
    EXPECT_EQ(c.animator->GetLayerIndex("UpperBody"), 1);
    for (const char* s : {"Idle", "Idle2", "Idle3", "Walk", "Run", "Movement", "CarryWalk", "Push", "Sit", "Eat",
                          "Pay", "Sleep", "Sweep", "Cheer", "PhoneCall", "Argue", "Typing", "Wave"})
        EXPECT_TRUE(c.animator->HasState(0, s)) << s;
    EXPECT_TRUE(c.animator->HasState(1, "Carry"));
    EXPECT_FALSE(c.animator->HasState(0, "Carry"));
    EXPECT_FALSE(c.animator->HasState(7, "Idle"));
}

// Layer -1 means whichever layer has the state: Carry is found on layer 1 and Sit on layer 0. In
// each case the other layer must keep its state.
TEST_F(AnimatorTest, PlayByNameSwitchesTheStateOnItsLayer) {
    struct Case {
        const char* state;
        int layer;     // as passed to Play
        int expected;  // the layer that changes
    };
    const Case cases[] = {{"Sit", -1, 0}, {"Carry", -1, 1}, {"Sweep", 0, 0}, {"Carry", 1, 1}, {"Empty", -1, 1}};
    for (const Case& k : cases) {
        // Each case starts from the entry states, so a state played by the case before can't make
        // this one pass.
        Engine::Get().Reset();
        Scene& s = Engine::Get().NewScene();
        auto c = AnimTestCharacter::Make(s);
        Frame();
        // With layers 0 and 1, 1 - expected is the layer that must stay untouched.
        std::string other = c.animator->GetCurrentStateName(1 - k.expected);
        c.animator->Play(k.state, k.layer);
        EXPECT_EQ(c.animator->GetCurrentStateName(k.expected), k.state) << k.state;
        Frame();
        EXPECT_EQ(c.animator->GetCurrentStateName(k.expected), k.state) << k.state;
        EXPECT_EQ(c.animator->GetCurrentStateName(1 - k.expected), other) << k.state;
        // Play cuts straight to the state, unlike CrossFade, so no transition is running
        // afterwards.
        EXPECT_FALSE(c.animator->IsInTransition(k.expected));
    }
}

TEST_F(AnimatorTest, PlayStartsAtTheGivenNormalizedTimeAndLoops) {
    auto c = AnimTestCharacter::Make(scene());
    c.animator->Play("Sweep", 0, 0.5f);  // 1.4 s per cycle
    // The start time can be read at once, before any frame has been evaluated.
    EXPECT_FLOAT_EQ(c.animator->GetCurrentStateNormalizedTime(0), 0.5f);
    // One full cycle, so normalized time goes from 0.5 to about 1.5. It isn't wrapped back to 0.5:
    // the whole part counts cycles and the fraction is the phase.
    RunFor(1.4f);
    EXPECT_NEAR(c.animator->GetCurrentStateNormalizedTime(0), 1.5f, 0.02f) << "looping states count cycles";
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Sweep");
    // The pose repeats every cycle.
    glm::quat spine = c.Local(Bone::Spine);
    RunFor(1.4f);
    EXPECT_TRUE(SameRotation(c.Local(Bone::Spine), spine, 0.5f));
}

TEST_F(AnimatorTest, UnknownStateWarnsOnceAndKeepsTheCurrentState) {
    auto c = AnimTestCharacter::Make(scene());
    c.animator->Play("Sit");
    Frame();
    Log::Capture log;
    // Play without a layer and CrossFade without a layer share one warning. The call with layer 0
    // is a separate request and gets its own, which makes two.
    c.animator->Play("Dance");
    c.animator->CrossFade("Dance", 0.2f);
    c.animator->Play("Dance", 0);
    Frame();
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Sit");
    EXPECT_FALSE(c.animator->IsInTransition(0));
    // Only a lower bound here, since the exact count is taken below from the lines that name the
    // state.
    ASSERT_GE(log.Count(LogLevel::Warning), 1u);
    std::size_t dance = 0;
    for (const LogLine& l : log.Lines())
        if (l.text.find("'Dance'") != std::string::npos) ++dance;
    EXPECT_EQ(dance, 2u) << "once for any layer, once for layer 0";
    EXPECT_TRUE(log.ContainsSubstring("keeping 'Sit'"));

    // Drops the earlier lines so that the exact count below covers only the next two calls.
    log.Clear();
    c.animator->Play("Carry", 0);  // exists, but on the other layer
    c.animator->Play("Idle", 5);
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Sit");
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(AnimatorTest, CrossFadeReachesTheNewStateAfterTheTransition) {
    auto c = AnimTestCharacter::Make(scene());
    Frame();
    // Hip height while standing is the reference for the fade: sitting lowers the hips by about
    // 0.44.
    float standing = c.Bone(Bone::Hips)->localPosition().y;
    c.animator->CrossFade("Sit", 0.5f);
    Frame();
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Movement") << "the state being left stays current";
    EXPECT_EQ(c.animator->GetNextStateName(0), "Sit");
    EXPECT_TRUE(c.animator->IsInTransition(0));
    c.animator->CrossFade("Sit", 0.5f);  // already on its way: no restart
    // About half of the 0.5 s fade has passed, so the hips should be down by roughly 0.22. The
    // bounds of 0.1 and 0.35 leave room for easing but rule out both end poses.
    RunFor(0.25f);
    float halfway = c.Bone(Bone::Hips)->localPosition().y;
    EXPECT_LT(halfway, standing - 0.1f);
    EXPECT_GT(halfway, standing - 0.35f);
    // Brings the time since the first CrossFade to more than 0.55 s, past the end of the fade.
    RunFor(0.3f);
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Sit");
    EXPECT_FALSE(c.animator->IsInTransition(0));
    EXPECT_EQ(c.animator->GetNextStateName(0), "");
    EXPECT_NEAR(c.Bone(Bone::Hips)->localPosition().y, standing - 0.44f, 0.02f);
    EXPECT_NEAR(AngleFromRest(c.Local(Bone::LowerLegL)), 90.0f, 1.0f);
}

// Cuts off a fade to Sit halfway and fades on to Cheer. Sit becomes the current state although its
// pose was never fully reached, so the new blend has to begin from the pose on screen, not from
// the full Sit pose.
TEST_F(AnimatorTest, InterruptedCrossFadeBlendsOnWithoutAJump) {
    auto c = AnimTestCharacter::Make(scene());
    Frame();
    c.animator->CrossFade("Sit", 0.5f);
    RunFor(0.25f);
    glm::quat before = c.Local(Bone::UpperLegL);
    c.animator->CrossFade("Cheer", 0.4f);
    Frame();
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Sit");
    EXPECT_EQ(c.animator->GetNextStateName(0), "Cheer");
    // One frame into a 0.4 s fade the thigh may have moved only slightly. Starting from the full
    // Sit pose would show up here as a jump.
    EXPECT_LT(Math::Angle(c.Local(Bone::UpperLegL), before), 5.0f);
    RunFor(0.5f);
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Cheer");
}

TEST_F(AnimatorTest, VelocityMakesTheWalkCycleFasterAndTheLegsSwingFurther) {
    struct Result {
        float cycles;
        float swing;  // largest thigh angle seen
    };
    // Each speed gets its own engine and scene, so the runs share no time, parameters or phase.
    auto run = [&](float velocity) {
        Engine::Get().Reset();
        Scene& s = Engine::Get().NewScene();
        auto c = AnimTestCharacter::Make(s);
        c.animator->SetFloat("Velocity", velocity);
        // The first frame takes in the new velocity before the start time is read, so the measured
        // cycles all run at that velocity.
        Frame();
        float start = c.animator->GetCurrentStateNormalizedTime(0);
        float swing = 0;
        for (int i = 0; i < 120; ++i) {
            Frame();
            // Keeps the maximum over all frames, because the angle in any single frame depends on
            // where in the stride it falls.
            swing = std::max(swing, AngleFromRest(c.Local(Bone::UpperLegL)));
        }
        return Result{c.animator->GetCurrentStateNormalizedTime(0) - start, swing};
    };
    Result still = run(0.0f), walk = run(0.5f), jog = run(0.75f), sprint = run(1.0f);
    EXPECT_LT(still.swing, 3.0f);
    // The 120 frames are taken as 2 s, so the cycle count is twice the rate in cycles per second
    // for that velocity.
    EXPECT_NEAR(walk.cycles, 2.0f * ProceduralClips::LocomotionRate(0.5f), 0.05f);
    EXPECT_GT(jog.cycles, walk.cycles);
    EXPECT_GT(sprint.cycles, jog.cycles);
    EXPECT_GT(walk.swing, 20.0f);
    EXPECT_GT(jog.swing, walk.swing + 5.0f);
    EXPECT_GT(sprint.swing, jog.swing + 5.0f);
}

TEST_F(AnimatorTest, UpperBodyLayerWeightBlendsTheCarryPose) {
    // The plain character is the control. Both get the same velocity and the same frames, so any
    // difference between them comes from the carry layer.
    auto plain = AnimTestCharacter::Make(scene(), {-2, 0, 0});
    auto carrier = AnimTestCharacter::Make(scene(), {2, 0, 0});
    for (auto* c : {&plain, &carrier}) c->animator->SetFloat("Velocity", 0.3f);
    // Carry is already playing on layer 1, but the weight is still 0, so it must not show in any
    // upper bone.
    carrier.animator->Play("Carry", 1);
    RunFor(0.3f);
    for (Bone b : kUpperBones) EXPECT_TRUE(SameRotation(carrier.Local(b), plain.Local(b))) << "weight 0";

    carrier.animator->SetLayerWeight(1, 1.0f);
    Frame();
    // Forearms level in front, hands well ahead of the body.
    for (Bone hand : {Bone::HandL, Bone::HandR}) {
        EXPECT_GT(carrier.InRoot(hand).z, 0.3f);
        EXPECT_LT(plain.InRoot(hand).z, 0.25f);
    }
    for (Bone arm : {Bone::UpperArmL, Bone::UpperArmR})
        EXPECT_GT(Math::Angle(carrier.Local(arm), plain.Local(arm)), 20.0f);
    for (Bone b : kLowerBones) EXPECT_TRUE(SameRotation(carrier.Local(b), plain.Local(b))) << "legs keep walking";
    // The hips carry the whole body, so a layer that moved them would lift or drop the walking
    // legs too.
    EXPECT_NEAR(carrier.Bone(Bone::Hips)->localPosition().y, plain.Bone(Bone::Hips)->localPosition().y, 1e-5f);

    // Half weight lies between the two.
    carrier.animator->SetLayerWeight(1, 0.5f);
    EXPECT_EQ(carrier.animator->GetLayerWeight(1), 0.5f);
    Frame();
    float z = carrier.InRoot(Bone::HandR).z;
    EXPECT_GT(z, plain.InRoot(Bone::HandR).z + 0.05f);
    EXPECT_LT(z, 0.4f);
    // A weight above 1 is clamped, so 7 reads back as 1.
    carrier.animator->SetLayerWeight(1, 7.0f);
    EXPECT_EQ(carrier.animator->GetLayerWeight(1), 1.0f);
}

// Counts entries and exits and keeps the normalized time of each update, so a test can check both
// the number and the order of calls.
class Recorder : public StateBehaviour {
public:
    int enters = 0, exits = 0;
    std::vector<float> times;
    void OnStateEnter(Animator&, int, const std::string&) override { ++enters; }
    void OnStateUpdate(Animator&, int, const std::string&, float t) override { times.push_back(t); }
    void OnStateExit(Animator&, int, const std::string&) override { ++exits; }
};

TEST_F(AnimatorTest, BehaviourEntersOnceAndSeesNormalizedTimeGrow) {
    auto c = AnimTestCharacter::Make(scene());
    auto rec = std::make_shared<Recorder>();
    // Attached before Idle has ever played. The entry state is Movement, so the frame that follows
    // must not report an entry.
    c.animator->AddBehaviour(0, "Idle", rec);
    Frame();
    EXPECT_EQ(rec->enters, 0);
    c.animator->Play("Idle");
    RunFor(8.0f);  // 2.5 cycles of 3.2 s
    EXPECT_EQ(rec->enters, 1);
    EXPECT_EQ(rec->exits, 0);
    // One update per frame is expected. More than 400 in 8 s also makes sure that the loop below
    // and back() have data to work on.
    ASSERT_GT(rec->times.size(), 400u);
    // Strictly growing, also across the end of a cycle: behaviours get the running cycle count,
    // not a phase that drops back to 0.
    for (std::size_t i = 1; i < rec->times.size(); ++i) ASSERT_GT(rec->times[i], rec->times[i - 1]) << i;
    EXPECT_NEAR(rec->times.back(), 8.0f / 3.2f, 0.02f);
    c.animator->CrossFade("Walk", 0.2f);
    // Runs past the 0.2 s fade, after which Idle has been left and its exit has been reported
    // once.
    RunFor(0.5f);
    EXPECT_EQ(rec->exits, 1);
    EXPECT_EQ(rec->enters, 1);
}

// Switches to a variant once the state has looped twice, and rolls a parameter on entry.
class IdleSwitcher : public StateBehaviour {
public:
    void OnStateEnter(Animator& a, int, const std::string&) override { a.SetFloat("IdleVariant", 2.0f); }
    void OnStateUpdate(Animator& a, int layer, const std::string&, float t) override {
        // Calls Play from inside an update of the state being left, so the animator has to cope
        // with its current state changing during the callback. Passing the layer on keeps the
        // switch on the layer that made the call.
        if (t >= 2.0f) a.Play("Idle2", layer);
    }
};

TEST_F(AnimatorTest, BehaviourCanSwitchStatesFromItsCallbacks) {
    auto c = AnimTestCharacter::Make(scene());
    auto rec = std::make_shared<Recorder>();
    c.animator->AddBehaviour(0, "Idle", std::make_shared<IdleSwitcher>());
    c.animator->AddBehaviour(0, "Idle2", rec);
    c.animator->Play("Idle");
    Frame();
    EXPECT_EQ(c.animator->GetFloat("IdleVariant"), 2.0f);
    // Stops in the first frame that shows Idle2, and gives up after 10 s. Two cycles of 3.2 s put
    // the switch at about 6.4 s.
    bool switched = RunUntil([&] { return c.animator->GetCurrentStateName(0) == "Idle2"; }, 10.0f);
    ASSERT_TRUE(switched);
    EXPECT_NEAR(Time::time(), 2 * 3.2, 0.05);
    EXPECT_EQ(rec->enters, 1) << "the new state is entered in the same evaluation";
}

// The damped SetFloat takes the target, the damping time and the time step. Each call moves the
// parameter one step, so this test needs no frames at all.
TEST_F(AnimatorTest, DampedSetFloatApproachesTheTargetSmoothly) {
    auto c = AnimTestCharacter::Make(scene());
    const float dt = 1.0f / 60.0f;
    float last = 0;
    for (int i = 0; i < 60; ++i) {
        c.animator->SetFloat("Velocity", 1.0f, 0.1f, dt);
        float v = c.animator->GetFloat("Velocity");
        ASSERT_GE(v, last) << i;
        ASSERT_LE(v, 1.0f) << i;
        if (i == 0) {
            EXPECT_LT(v, 0.2f) << "no jump";
        }
        last = v;
    }
    // Sixty steps make 1 s, ten times the damping time of 0.1 s, so the value has all but arrived.
    EXPECT_NEAR(last, 1.0f, 0.01f);
    // Now 1 s is only about three times the damping time of 0.3 s. The value has come down from
    // about 1 to below 0.5 but must still be above the target.
    for (int i = 0; i < 60; ++i) c.animator->SetFloat("Velocity", 0.25f, 0.3f, dt);
    EXPECT_GT(c.animator->GetFloat("Velocity"), 0.25f);
    EXPECT_LT(c.animator->GetFloat("Velocity"), 0.5f);
    c.animator->SetFloat("Velocity", 0.8f, 0.0f, dt);
    EXPECT_EQ(c.animator->GetFloat("Velocity"), 0.8f) << "no damping time sets at once";
    // Reading a parameter that was never set gives 0.
    EXPECT_EQ(c.animator->GetFloat("Unknown"), 0.0f);
}

TEST_F(AnimatorTest, TriggersFireTransitionsAndOneShotsReturnToMovement) {
    auto c = AnimTestCharacter::Make(scene());
    AnimTransition t;
    t.to = "Cheer";
    // Trigger mode uses up its parameter when the transition fires. If mode, used for Seated
    // below, only reads a bool, which stays true afterwards.
    t.conditions = {{"LevelUp", AnimTransition::Condition::Mode::Trigger}};
    t.duration = 0.1f;
    c.animator->AddTransition(t);
    AnimTransition seat;
    seat.from = "Movement";
    seat.to = "Sit";
    seat.conditions = {{"Seated", AnimTransition::Condition::Mode::If}};
    c.animator->AddTransition(seat);
    // Neither condition holds yet, so half a second must pass without any transition.
    RunFor(0.5f);
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Movement");

    c.animator->SetTrigger("LevelUp");
    EXPECT_TRUE(c.animator->GetTrigger("LevelUp"));
    Frame();
    EXPECT_EQ(c.animator->GetNextStateName(0), "Cheer");
    EXPECT_FALSE(c.animator->GetTrigger("LevelUp")) << "consumed";
    // Past the 0.1 s fade but well inside the 2 s clip, so Cheer is the current state and hasn't
    // ended yet.
    RunFor(1.0f);
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Cheer");
    EXPECT_GT(c.Bone(Bone::HandR)->position().y, 1.6f) << "arms up";
    RunFor(1.5f);  // 2 s clip, then a short fade
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Movement");

    c.animator->SetBool("Seated", true);
    RunFor(0.5f);
    EXPECT_EQ(c.animator->GetCurrentStateName(0), "Sit");
    EXPECT_TRUE(c.animator->GetBool("Seated"));

    // An unused trigger stays set until reset.
    c.animator->SetTrigger("Other");
    RunFor(0.2f);
    EXPECT_TRUE(c.animator->GetTrigger("Other"));
    c.animator->ResetTrigger("Other");
    EXPECT_FALSE(c.animator->GetTrigger("Other"));
}

TEST_F(AnimatorTest, EveryBuiltInStatePosesTheRigWithinReason) {
    auto c = AnimTestCharacter::Make(scene());
    for (const std::string& state : c.animator->StateNames(0)) {
        c.animator->Play(state);
        // A high velocity makes the states driven by it take real steps. It goes back to 0 at the
        // end of each round.
        c.animator->SetFloat("Velocity", 0.8f);
        const AnimState* info = c.animator->FindState(0, state);
        ASSERT_NE(info, nullptr);
        // A cycle and a half, or a one-shot up to just before it ends.
        int frames = info->loop ? 150 : static_cast<int>(info->length * 60) - 2;
        // Both start outside any height a foot can have, so the first reading replaces them.
        float lowest = 10, highest = -10;
        for (int i = 0; i < frames; ++i) {
            Frame();
            // A one-shot falls back to Movement when it ends, which would fail here. That is why
            // its frame count stops two short: a 2 s clip runs for 118 frames.
            ASSERT_EQ(c.animator->GetCurrentStateName(0), state);
            for (std::size_t b = 0; b < CharacterBones::kCount; ++b) {
                glm::quat q = c.animator->pose().rotations[b];
                // A NaN or infinity in any component makes the sum non-finite, so one check covers
                // all four.
                ASSERT_TRUE(std::isfinite(q.x + q.y + q.z + q.w)) << state;
            }
            for (Bone foot : {Bone::FootL, Bone::FootR}) {
                lowest = std::min(lowest, c.Bone(foot)->position().y);
                highest = std::max(highest, c.Bone(foot)->position().y);
            }
        }
        // Ankles (0.08 m up at rest) never sink through the floor.
        EXPECT_GT(lowest, 0.0f) << state;
        // At least one foot must come near the floor at some time, which catches a pose that
        // floats.
        EXPECT_LT(lowest, 0.15f) << state;
        // States that lift a foot as part of the motion are exempt from the upper limit.
        const bool steps = state == "Walk" || state == "Run" || state == "Movement" || state == "CarryWalk" ||
                           state == "Push" || state == "Cheer";
        if (!steps) {
            EXPECT_LT(highest, 0.12f) << state << " keeps its feet down";
        }
        c.animator->SetFloat("Velocity", 0.0f);
    }
}

TEST_F(AnimatorTest, GameStatesCanBeAddedAndReplaced) {
    auto c = AnimTestCharacter::Make(scene());
    AnimState nod;
    nod.name = "Nod";
    nod.length = 0.5f;
    // The clip writes only the head. Bones a clip leaves alone keep the rest rotation, not what
    // the previous state gave them.
    nod.clip = [](const AnimState::Context& ctx, AnimPose& p) {
        p[Bone::Head] = Math::Euler({30.0f * std::sin(6.2831853f * ctx.phase), 0, 0});
    };
    c.animator->AddState(0, nod);
    EXPECT_TRUE(c.animator->HasState(0, "Nod"));
    // At phase 0.25 the sine is 1, so the head is at its full 30 degrees. The tolerance below
    // allows for the frame that runs before the check.
    c.animator->Play("Nod", -1, 0.25f);
    Frame();
    EXPECT_NEAR(AngleFromRest(c.Local(Bone::Head)), 30.0f, 2.0f);
    EXPECT_NEAR(AngleFromRest(c.Local(Bone::UpperLegL)), 0.0f, 1e-3f) << "untouched bones rest";

    AnimState still = nod;
    // A state without a clip is allowed and gives the rest pose.
    still.clip = nullptr;
    std::size_t count = c.animator->StateNames(0).size();
    // Replaces Nod while it is playing, and the next frame must already use the new version.
    c.animator->AddState(0, still);
    EXPECT_EQ(c.animator->StateNames(0).size(), count) << "same name replaces";
    Frame();
    EXPECT_NEAR(AngleFromRest(c.Local(Bone::Head)), 0.0f, 1e-3f);
}

TEST_F(AnimatorTest, SpeedScalesTimeAndZeroFreezesThePose) {
    auto c = AnimTestCharacter::Make(scene());
    c.animator->Play("Sweep");
    c.animator->speed = 2.0f;
    // At double speed 0.7 s counts as 1.4 s, which is one Sweep cycle.
    RunFor(0.7f);
    EXPECT_NEAR(c.animator->GetCurrentStateNormalizedTime(0), 1.0f, 0.03f);
    c.animator->speed = 0.0f;
    glm::quat spine = c.Local(Bone::Spine);
    float t = c.animator->GetCurrentStateNormalizedTime(0);
    RunFor(0.5f);
    // Exact equality is right here: at speed 0 nothing is added to the time.
    EXPECT_EQ(c.animator->GetCurrentStateNormalizedTime(0), t);
    EXPECT_TRUE(SameRotation(c.Local(Bone::Spine), spine, 1e-3f));
}

// Instantiate must carry over the entry state and the states added in code, clips included. The
// copy must also find its own rig: if it kept the template's bones, the template would bend and
// the copy would stay straight.
TEST_F(AnimatorTest, ACloneKeepsAddedStatesAndPosesItsOwnBones) {
    Scene& assets = Engine::Get().assetScene();
    GameObject* tmpl = CharacterRig::Build(assets, nullptr, CharacterLook{});
    Animator* a = tmpl->AddComponent<Animator>();
    a->entryState = "Sweep";
    AnimState extra;
    extra.name = "Bow";
    extra.clip = [](const AnimState::Context&, AnimPose& p) { p[Bone::Spine] = Math::Euler({40, 0, 0}); };
    a->AddState(0, extra);

    GameObject* copy = Instantiate(tmpl);
    Animator* ca = copy->GetComponent<Animator>();
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->entryState, "Sweep");
    EXPECT_TRUE(ca->HasState(0, "Bow"));
    ca->Play("Bow");
    Frame();
    Transform* spine = copy->GetComponent<CharacterRig>()->GetBone(Bone::Spine);
    EXPECT_NEAR(AngleFromRest(spine->localRotation()), 40.0f, 0.1f);
    EXPECT_NEAR(AngleFromRest(tmpl->GetComponent<CharacterRig>()->GetBone(Bone::Spine)->localRotation()), 0.0f,
                1e-4f)
        << "the template stays at rest";
}

TEST_F(AnimatorTest, SameInputsGiveTheSamePose) {
    // The characters stand 5 units apart, so a pose that depended on world position would differ.
    auto a = AnimTestCharacter::Make(scene(), {0, 0, 0});
    auto b = AnimTestCharacter::Make(scene(), {5, 0, 0});
    for (int i = 0; i < 200; ++i) {
        float v = 0.5f + 0.5f * std::sin(i * 0.05f);
        for (auto* c : {&a, &b}) c->animator->SetFloat("Velocity", v, 0.2f, kFrame);
        // A fade in mid-run puts blending and damping under the same comparison, not just the
        // locomotion cycle.
        if (i == 50)
            for (auto* c : {&a, &b}) c->animator->CrossFade("Push", 0.3f);
        Frame();
    }
    // Compared exactly, without a tolerance, so any randomness or state shared between the two
    // animators would show.
    for (std::size_t i = 0; i < CharacterBones::kCount; ++i)
        EXPECT_EQ(a.animator->pose().rotations[i], b.animator->pose().rotations[i]) << i;
}

}  // namespace
