/*
 * Checks that the Animator can pull a hand to a world position or rotation on top of whatever
 * state is playing. A test sets a target and a weight for one hand and advances a frame. It then
 * reads the shoulder, elbow and hand bones to see where the arm ended up. Position and rotation
 * have separate weights: 0 leaves the animated arm as it is and 1 goes all the way to the target.
 */
#include <cmath>

#include "platform/anim/AnimTestCharacter.h"
#include "support/EngineFixture.h"

namespace {

using ArmIKTest = EngineTest;

Bone HandBone(HandSide h) { return h == HandSide::Left ? Bone::HandL : Bone::HandR; }
Bone UpperBone(HandSide h) { return h == HandSide::Left ? Bone::UpperArmL : Bone::UpperArmR; }
Bone LowerBone(HandSide h) { return h == HandSide::Left ? Bone::LowerArmL : Bone::LowerArmR; }

TEST_F(ArmIKTest, HandReachesReachableTargetsWithinACentimetre) {
    struct Case {
        const char* what;
        const char* state;
        HandSide hand;
        glm::vec3 offset;  // from the shoulder, in the character's space
        float yaw;         // of the character
    };
    const Case cases[] = {
        {"ahead, chest height", "Movement", HandSide::Right, {0.0f, -0.1f, 0.4f}, 0},
        {"ahead and up", "Movement", HandSide::Left, {0.05f, 0.2f, 0.35f}, 0},
        {"out to the side", "Idle", HandSide::Left, {-0.38f, -0.1f, 0.05f}, 0},
        {"across the body", "Idle", HandSide::Right, {-0.25f, -0.15f, 0.25f}, 0},
        {"low by the hip", "Sweep", HandSide::Right, {0.0f, -0.45f, 0.1f}, 0},
        {"character turned", "Movement", HandSide::Right, {0.05f, -0.2f, 0.35f}, 135},
        {"while carrying", "CarryWalk", HandSide::Left, {0.1f, -0.25f, 0.3f}, -60},
    };
    for (const Case& k : cases) {
        Engine::Get().Reset();
        Scene& s = Engine::Get().NewScene();
        // Placed off the origin, and turned in some cases, so a mix-up of world space and
        // character space would miss the target.
        auto c = AnimTestCharacter::Make(s, {2, 0, -3}, k.yaw);
        c.animator->Play(k.state);
        c.animator->SetFloat("Velocity", 0.6f);
        // Poses the character first, because the shoulder position read next depends on the state
        // being played.
        Frame();
        glm::vec3 shoulder = c.InRoot(UpperBone(k.hand));
        // The offset is added in the character's space and only then turned into a world position.
        // The first case is about 0.41 from the shoulder, within the arm's 0.54 reach.
        glm::vec3 target = c.root->transform()->TransformPoint(shoulder + k.offset);
        c.animator->SetIKPosition(k.hand, target);
        c.animator->SetIKPositionWeight(k.hand, 1.0f);
        // The target stays fixed while the animation goes on moving the shoulder, so the arm has
        // to be solved again in each frame.
        for (int i = 0; i < 20; ++i) {
            Frame();
            ASSERT_LT(glm::distance(c.Bone(HandBone(k.hand))->position(), target), 0.01f) << k.what << " frame " << i;
        }
        // Bones keep their lengths.
        EXPECT_NEAR(glm::distance(c.Bone(UpperBone(k.hand))->position(), c.Bone(LowerBone(k.hand))->position()),
                    0.28f, 1e-4f)
            << k.what;
    }
}

TEST_F(ArmIKTest, WeightZeroKeepsTheAnimatedPoseAndHalfGoesHalfway) {
    auto plain = AnimTestCharacter::Make(scene(), {0, 0, 0});
    // Stands on the same spot as the plain character, so their world positions can be compared
    // directly.
    auto reacher = AnimTestCharacter::Make(scene(), {0, 0, 0});
    for (auto* c : {&plain, &reacher}) c->animator->SetFloat("Velocity", 0.5f);
    glm::vec3 target(0.3f, 1.3f, 0.4f);
    reacher.animator->SetIKPosition(HandSide::Right, target);
    reacher.animator->SetIKRotation(HandSide::Right, Math::Euler({0, 90, 0}));
    reacher.animator->SetIKPositionWeight(HandSide::Right, 0.0f);
    RunFor(0.5f);
    EXPECT_LT(glm::distance(reacher.Bone(Bone::HandR)->position(), plain.Bone(Bone::HandR)->position()), 1e-5f);
    EXPECT_LT(Math::Angle(reacher.Bone(Bone::HandR)->rotation(), plain.Bone(Bone::HandR)->rotation()), 1e-3f);

    reacher.animator->SetIKPositionWeight(HandSide::Right, 0.5f);
    for (int i = 0; i < 10; ++i) {
        Frame();
        glm::vec3 animated = plain.Bone(Bone::HandR)->position();
        // At half weight the hand lies midway on the straight line from its animated position to
        // the target. The animated position comes from the plain character in the same frame.
        glm::vec3 expected = animated + (target - animated) * 0.5f;
        ASSERT_LT(glm::distance(reacher.Bone(Bone::HandR)->position(), expected), 0.005f) << i;
    }
    // The other arm is left alone.
    EXPECT_LT(glm::distance(reacher.Bone(Bone::HandL)->position(), plain.Bone(Bone::HandL)->position()), 1e-5f);
    EXPECT_EQ(reacher.animator->GetIKPositionWeight(HandSide::Right), 0.5f);
    // Negative weights are clamped, so -3 reads back as 0.
    reacher.animator->SetIKPositionWeight(HandSide::Right, -3.0f);
    EXPECT_EQ(reacher.animator->GetIKPositionWeight(HandSide::Right), 0.0f);
}

TEST_F(ArmIKTest, TargetOutOfReachStretchesTheArmTowardIt) {
    auto c = AnimTestCharacter::Make(scene());
    Frame();
    // About 1.8 from the shoulder, far beyond the arm's length.
    glm::vec3 target = c.Bone(Bone::UpperArmL)->position() + glm::vec3(-1.5f, 0.2f, 1.0f);
    c.animator->SetIKPosition(HandSide::Left, target);
    c.animator->SetIKPositionWeight(HandSide::Left, 1.0f);
    Frame();
    // Read again after the frame, since the animation may have moved the shoulder.
    glm::vec3 shoulder = c.Bone(Bone::UpperArmL)->position();
    glm::vec3 hand = c.Bone(Bone::HandL)->position();
    EXPECT_NEAR(glm::distance(shoulder, hand), 0.28f + 0.26f, 0.002f);
    // A dot product above 0.999 means the arm points within about 2.6 degrees of the target.
    EXPECT_GT(glm::dot(glm::normalize(hand - shoulder), glm::normalize(target - shoulder)), 0.999f);
}

// Shoulder and target alone leave the elbow free to swing round the line between them, so the
// direction of the bend is checked too. With the hand 0.35 away, bones of 0.28 and 0.26 put the
// elbow about 0.2 off that line, enough for the 0.1 drop required here.
TEST_F(ArmIKTest, ElbowBendsDownAndBackForATargetInFront) {
    auto c = AnimTestCharacter::Make(scene());
    Frame();
    glm::vec3 shoulder = c.Bone(Bone::UpperArmR)->position();
    glm::vec3 target = shoulder + glm::vec3(0.0f, 0.0f, 0.35f);
    c.animator->SetIKPosition(HandSide::Right, target);
    c.animator->SetIKPositionWeight(HandSide::Right, 1.0f);
    Frame();
    glm::vec3 elbow = c.Bone(Bone::LowerArmR)->position();
    EXPECT_LT(elbow.y, shoulder.y - 0.1f);
    EXPECT_LT(elbow.z, target.z);
}

TEST_F(ArmIKTest, RotationWeightTurnsTheHand) {
    auto c = AnimTestCharacter::Make(scene());
    glm::quat want = Math::Euler({-90, 30, 0});
    c.animator->SetIKRotation(HandSide::Left, want);
    // No position target is set, so the hand has to turn without one.
    c.animator->SetIKRotationWeight(HandSide::Left, 1.0f);
    Frame();
    EXPECT_LT(Math::Angle(c.Bone(Bone::HandL)->rotation(), want), 0.05f);
    c.animator->SetIKRotationWeight(HandSide::Left, 0.5f);
    Frame();
    float toTarget = Math::Angle(c.Bone(Bone::HandL)->rotation(), want);
    // Half weight must stop well short of the target yet clearly move towards it, so the check is
    // a wide band.
    EXPECT_GT(toTarget, 20.0f);
    EXPECT_LT(toTarget, 70.0f);
}

}  // namespace
