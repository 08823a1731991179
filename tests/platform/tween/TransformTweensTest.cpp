/*
 * These tests run the tweens that act on a Transform and compare position, rotation and scale with
 * the expected values, both on the way and at the end. End values are mostly compared exactly,
 * while values along the way and rotations get a tolerance. Tables of cases give every case a new
 * object, so an earlier case cannot affect the start of a later one. Where the final pose cannot
 * tell two motions apart, a helper adds up the turn frame by frame.
 */
#include "tween/TransformTweens.h"

#include <functional>

#include "platform/tween/TweenFixture.h"
#include "scene/GameObject.h"
#include "tween/Tweens.h"

namespace {

using TransformTweensTest = TweenFixture;

TEST_F(TransformTweensTest, JumpPeaksMidHopAndLandsExactlyOnTheEnd) {
    Transform* t = scene().CreateObject("Item")->transform();
    t->SetPosition({0, 1, 0});
    const glm::vec3 end{2.0f, 1.0f, 0.3f};
    float highest = 0;
    // Two hops share the 1 s, so each takes 0.5 s and peaks 0.25 s after it begins. The first peak
    // is at y = 1 + 1.5 = 2.5, with x a quarter of the way to 2.
    Tween jump = Tweens::DOJump(t, end, 1.5f, 2, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        highest = std::max(highest, t->position().y);
    });
    RunFor(0.25f);  // top of the first hop
    EXPECT_NEAR(t->position().y, 2.5f, 1e-3f);
    EXPECT_NEAR(t->position().x, 0.5f, 1e-3f);
    RunFor(0.25f);  // between the hops: on the line
    EXPECT_NEAR(t->position().y, 1.0f, 1e-3f);
    RunFor(0.5f);
    // An exact match is required, so the last update has to land on the end value without a
    // rounding error left over from the hops.
    EXPECT_EQ(t->position(), end);
    EXPECT_NEAR(highest, 2.5f, 1e-3f);
    EXPECT_FALSE(jump.IsActive());
}

struct ReturnCase {
    const char* name;
    // Builds the tween on a given transform, so one loop can run calls that take quite different
    // arguments.
    std::function<Tween(Transform*)> make;
};

TEST_F(TransformTweensTest, PunchesAndShakesComeBackExactlyToTheStart) {
    const ReturnCase cases[] = {
        {"punch scale", [](Transform* t) { return Tweens::DOPunchScale(t, 0.4f, 0.5f); }},
        {"punch position", [](Transform* t) { return Tweens::DOPunchPosition(t, {0, 1, 0}, 0.5f, 6, 0.5f); }},
        {"punch rotation", [](Transform* t) { return Tweens::DOPunchRotation(t, {0, 0, 30}, 0.5f); }},
        {"shake position", [](Transform* t) { return Tweens::DOShakePosition(t, 0.5f, 0.3f, 20); }},
        {"shake rotation", [](Transform* t) { return Tweens::DOShakeRotation(t, 0.5f, {0, 0, 20}); }},
        {"shake scale", [](Transform* t) { return Tweens::DOShakeScale(t, 0.5f, 0.2f, 10, 45, false); }},
    };
    for (const auto& c : cases) {
        Transform* t = scene().CreateObject(c.name)->transform();
        // None of these are the default pose, so a tween that reset the transform instead of
        // restoring its start would fail.
        const glm::vec3 pos{1, 2, 3}, scale{1.5f, 1, 0.5f};
        const glm::quat rot = Math::Euler({10, 20, 30});
        t->SetLocalPosition(pos);
        t->SetLocalRotation(rot);
        t->SetLocalScale(scale);
        bool moved = false;
        Tween tw = c.make(t).OnUpdate([&] {
            // Records that something changed on the way. Without it, a tween that did nothing
            // would pass the checks below.
            moved = moved || t->localPosition() != pos || t->localRotation() != rot || t->localScale() != scale;
        });
        RunFor(0.5f);
        EXPECT_TRUE(moved) << c.name;
        EXPECT_EQ(t->localPosition(), pos) << c.name;
        EXPECT_EQ(t->localRotation(), rot) << c.name;
        EXPECT_EQ(t->localScale(), scale) << c.name;
        EXPECT_FALSE(tw.IsActive()) << c.name;
    }
}

TEST_F(TransformTweensTest, PunchScaleSwingsAroundTheStart) {
    Transform* t = scene().CreateObject("Button")->transform();
    float most = 1, least = 1;
    Tweens::DOPunchScale(t, 0.5f, 1.0f, 4, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        most = std::max(most, t->localScale().x);
        least = std::min(least, t->localScale().x);
    });
    RunFor(1.0f);
    // A full punch would reach 1 + 0.5 = 1.5. The swing fades over time, so the peak has to stay
    // below that.
    EXPECT_GT(most, 1.3f);   // first swing close to the full punch
    EXPECT_LT(most, 1.5f);
    EXPECT_LT(least, 0.85f); // swings back past the start with full elasticity
    EXPECT_EQ(t->localScale(), glm::vec3(1));
}

// Sums the yaw turned frame by frame (each step is small, so wrap-around is unambiguous).
float TurnedYaw(TweenFixture& f, Transform* t, float seconds) {
    float total = 0;
    glm::vec3 last = t->forward();
    // Adding 0.5 rounds to the nearest whole frame, so a product just under 60 is not cut to 59.
    int frames = static_cast<int>(seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) {
        Engine::Get().Frame(1.0f / 60);
        glm::vec3 now = t->forward();
        // For two directions in the horizontal plane, the y part of the cross product is the sine
        // and the dot product the cosine of the angle between them. atan2 thus gives the step with
        // its sign.
        float step = glm::degrees(std::atan2(glm::cross(last, now).y, glm::dot(last, now)));
        total += step;
        last = now;
    }
    (void)f;
    return total;
}

struct RotateCase {
    const char* name;
    RotateMode mode;
    glm::vec3 euler;
    float turned;  // yaw degrees actually swept
};

TEST_F(TransformTweensTest, RotateModes) {
    // The swept angle matters because end poses coincide: 720 degrees ends where it began, and 270
    // is the same pose as -90, which is the shorter way round.
    const RotateCase cases[] = {
        {"fast takes the short way", RotateMode::Fast, {0, 270, 0}, -90},
        {"beyond 360 turns fully", RotateMode::FastBeyond360, {0, 720, 0}, 720},
        {"beyond 360 backwards", RotateMode::FastBeyond360, {0, -360, 0}, -360},
        {"world axis add", RotateMode::WorldAxisAdd, {0, 450, 0}, 450},
        {"local axis add", RotateMode::LocalAxisAdd, {0, -540, 0}, -540},
    };
    for (const auto& c : cases) {
        Transform* t = scene().CreateObject(c.name)->transform();
        Tween tw = Tweens::DORotate(t, c.euler, 1.0f, c.mode).SetEase(Ease::Linear);
        EXPECT_NEAR(TurnedYaw(*this, t, 1.0f), c.turned, 0.5f) << c.name;
        // New objects start unrotated, so adding an angle ends in the same pose as turning to it,
        // and one check serves all modes.
        EXPECT_LT(Math::Angle(t->rotation(), Math::Euler(c.euler)), 0.01f) << c.name;
        EXPECT_FALSE(tw.IsActive()) << c.name;
    }
}

TEST_F(TransformTweensTest, LocalRotationsAndLookAt) {
    GameObject* parent = scene().CreateObject("Parent");
    parent->transform()->SetEulerAngles({0, 90, 0});
    Transform* child = scene().CreateObject("Child", parent->transform())->transform();
    Tweens::DOLocalRotate(child, {0, 90, 0}, 0.25f);
    RunFor(0.25f);
    EXPECT_LT(Math::Angle(child->localRotation(), Math::Euler({0, 90, 0})), 0.01f);
    // The parent's 90 degrees and the child's local 90 add up to 180 in world space.
    EXPECT_LT(Math::Angle(child->rotation(), Math::Euler({0, 180, 0})), 0.01f);

    Transform* head = scene().CreateObject("Head")->transform();
    head->SetPosition({1, 0, 1});
    Tweens::DOLookAt(head, {1, 0, -5}, 0.25f);
    RunFor(0.25f);
    // The target shares x and y with the head and lies at lower z, so the direction is straight
    // along -z. A dot product of 1 between unit vectors means they are aligned.
    EXPECT_NEAR(glm::dot(head->forward(), glm::vec3(0, 0, -1)), 1.0f, 1e-4f);
}

TEST_F(TransformTweensTest, AxisMovesLocalMovesAndScales) {
    GameObject* parent = scene().CreateObject("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    Transform* t = scene().CreateObject("Child", parent->transform())->transform();
    t->SetLocalPosition({1, 1, 1});
    // World x 12 under a parent at x 10 is local x 2. Each of these moves must write its own axis
    // alone, or those running beside it would be overwritten.
    Tweens::DOMoveX(t, 12.0f, 0.25f);
    Tweens::DOLocalMoveY(t, 3.0f, 0.25f);  // both run together on different axes
    Tweens::DOLocalMoveZ(t, -1.0f, 0.25f);
    Tweens::DOScaleY(t, 2.0f, 0.25f);
    RunFor(0.25f);
    EXPECT_EQ(t->localPosition(), glm::vec3(2, 3, -1));
    EXPECT_EQ(t->localScale(), glm::vec3(1, 2, 1));
    Tweens::DOLocalMove(t, {0, 0, 0}, 0.25f);
    Tweens::DOScale(t, 0.5f, 0.25f);
    RunFor(0.25f);
    EXPECT_EQ(t->position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(t->localScale(), glm::vec3(0.5f));
}

TEST_F(TransformTweensTest, MissingTransformWarnsAndGivesAnInactiveHandle) {
    Log::Capture cap;
    // A null transform is reported in the log, and the handle that comes back can still be
    // queried.
    Tween tw = Tweens::DOMove(nullptr, {1, 1, 1}, 1.0f);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Tweens.DOMove: the transform is missing; no tween is made."));
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

}  // namespace
