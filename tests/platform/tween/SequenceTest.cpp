/*
 * These tests build sequences out of tweens, intervals, callbacks and other sequences, then step
 * the engine and check what happened on which frame. A recorder hands out callbacks that store a
 * label with the current frame number, so a position in seconds times 60 gives the expected frame.
 * The building calls have to come before the sequence's first update, because later additions are
 * refused. Once added, a tween is driven by its sequence and no longer counts as active on its
 * own. Looping, reversed, eased and killed sequences are checked through the values their children
 * leave behind.
 */
#include "tween/Sequence.h"

#include <string>
#include <vector>

#include "platform/tween/TweenFixture.h"
#include "scene/GameObject.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"

namespace {

using SequenceTest = TweenFixture;

// Frame numbers (from 1) at which things happened.
struct Timeline {
    std::vector<std::pair<std::string, std::uint64_t>> events;
    // The returned callback keeps a pointer to this object, so the Timeline has to stay alive and
    // in place for as long as the callback can run. The label is copied.
    std::function<void()> Mark(std::string what) {
        return [this, what] { events.emplace_back(what, Time::frameCount()); };
    }
    // Gives the first match. Since frames count from 1, 0 can stand for an event that never
    // happened.
    std::uint64_t FrameOf(const std::string& what) const {
        for (const auto& [w, f] : events)
            if (w == what) return f;
        return 0;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& e : events) n += e.first == what;
        return n;
    }
};

TEST_F(SequenceTest, AppendJoinIntervalAndCallbacksPlayInTimeOrder) {
    Transform* box = scene().CreateObject("Box")->transform();
    Timeline tl;
    Sequence s = Sequence::Create();
    // Append places a tween at the current end, and Join places it at the start of the tween
    // appended before it. Thus the scale runs beside the first move and adds no length: 0.5 + 0.25
    // + 0.5 = 1.25 s.
    s.Append(Tweens::DOMove(box, {0, 2, 0}, 0.5f).OnComplete(tl.Mark("up")))    // 0.0 .. 0.5
        .Join(Tweens::DOScale(box, 2.0f, 0.25f).OnComplete(tl.Mark("grown")))  // 0.0 .. 0.25
        .AppendInterval(0.25f)                                                  // 0.5 .. 0.75
        .AppendCallback(tl.Mark("ding"))                                        // 0.75
        .Append(Tweens::DOMove(box, {3, 2, 0}, 0.5f).SetEase(Ease::Linear))     // 0.75 .. 1.25
        .InsertCallback(1.0f, tl.Mark("half way"))
        .OnComplete(tl.Mark("done"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
    EXPECT_EQ(TweenManager::ActiveCount(), 1u) << "nested tweens do not run on their own";

    RunFor(0.9f);
    // The second move starts from where the first ended (its start is read at 0.75 s).
    EXPECT_NEAR(box->position().x, 0.9f, 1e-3f);
    EXPECT_EQ(box->position().y, 2.0f);
    RunFor(0.5f);
    EXPECT_EQ(box->position(), glm::vec3(3, 2, 0));
    EXPECT_EQ(box->localScale(), glm::vec3(2.0f));
    EXPECT_EQ(tl.FrameOf("grown"), 15u);
    EXPECT_EQ(tl.FrameOf("up"), 30u);
    EXPECT_EQ(tl.FrameOf("ding"), 45u);
    EXPECT_EQ(tl.FrameOf("half way"), 60u);
    EXPECT_EQ(tl.FrameOf("done"), 75u);
    EXPECT_EQ(tl.Count("ding"), 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, InsertPrependAndPrependInterval) {
    float a = 0, b = 0;
    Timeline tl;
    Sequence s = Sequence::Create();
    // Each prepend pushes everything already placed to the right. Tween a starts at 0.5, moves to
    // 0.75 when b goes in front, and to 1.0 after the interval, which also moves b from 0 to 0.25.
    // The callback has no length and shifts nothing.
    s.Insert(0.5f, Tweens::Value(0.0f, 1.0f, 0.25f, [&](float v) { a = v; }).OnStart(tl.Mark("a")))
        .Prepend(Tweens::Value(0.0f, 1.0f, 0.25f, [&](float v) { b = v; }).OnStart(tl.Mark("b")))
        .PrependInterval(0.25f)
        .PrependCallback(tl.Mark("first"));
    // b: 0.25 .. 0.5, a: 1.0 .. 1.25
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
    RunFor(1.25f);
    // Time 0 is first reached by an update on frame 1, so that is the earliest frame a callback
    // can report.
    EXPECT_EQ(tl.FrameOf("first"), 1u);
    EXPECT_EQ(tl.FrameOf("b"), 15u);
    EXPECT_EQ(tl.FrameOf("a"), 60u);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(SequenceTest, NestedDelayCountsInsideTheSequence) {
    float v = 0;
    Timeline tl;
    Sequence s = Sequence::Create();
    // The nested delay takes up room on the timeline: 0.25 s of waiting plus 0.25 s of playing
    // puts the following callback at 0.5 s, frame 30. OnStart fires after the delay, not before
    // it.
    s.Append(Tweens::Value(0.0f, 1.0f, 0.25f, [&](float x) { v = x; }).SetDelay(0.25f).OnStart(tl.Mark("start")))
        .AppendCallback(tl.Mark("after"));
    RunFor(0.5f);
    EXPECT_EQ(tl.FrameOf("start"), 15u);
    EXPECT_EQ(tl.FrameOf("after"), 30u);
    EXPECT_EQ(v, 1.0f);
}

TEST_F(SequenceTest, EmptyAndZeroLengthSequencesCompleteOnTheirFirstUpdate) {
    Timeline tl;
    Sequence empty = Sequence::Create().OnComplete(tl.Mark("empty"));
    Sequence calls = Sequence::Create();
    calls.AppendCallback(tl.Mark("call")).OnComplete(tl.Mark("calls done"));
    // A single update has to pass over the whole zero-length timeline, firing the inner callback
    // as well as the completion.
    Frame();
    EXPECT_EQ(tl.FrameOf("empty"), 1u);
    EXPECT_EQ(tl.FrameOf("call"), 1u);
    EXPECT_EQ(tl.FrameOf("calls done"), 1u);
    EXPECT_FALSE(empty.IsActive());
    EXPECT_FALSE(calls.IsActive());
}

TEST_F(SequenceTest, RestartLoopsReplayTheTimeline) {
    Transform* box = scene().CreateObject("Box")->transform();
    Timeline tl;
    Sequence s = Sequence::Create();
    s.AppendCallback(tl.Mark("begin"))
        .Append(Tweens::DOLocalMoveX(box, 1.0f, 0.25f))
        .AppendCallback(tl.Mark("end"))
        .SetLoops(3);
    // One whole loop of 0.25 s and half of the second, so the opening callback has fired twice and
    // the closing one once.
    RunFor(0.25f + 0.125f);
    EXPECT_EQ(tl.Count("begin"), 2);
    EXPECT_EQ(tl.Count("end"), 1);
    EXPECT_GT(box->localPosition().x, 0.0f);
    EXPECT_LT(box->localPosition().x, 1.0f);  // back from the start again
    // The total is now 0.875 s, past the 0.75 s that three loops take.
    RunFor(0.5f);
    EXPECT_EQ(tl.Count("begin"), 3);
    EXPECT_EQ(tl.Count("end"), 3);
    EXPECT_EQ(box->localPosition().x, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, YoyoSequenceEndsBackAtTheStart) {
    Transform* box = scene().CreateObject("Box")->transform();
    box->SetLocalPosition({0, 0, 1});
    Sequence s = Sequence::Create();
    s.Append(Tweens::DOLocalMove(box, {4, 0, 1}, 0.25f))
        .Append(Tweens::DOLocalMoveY(box, 2.0f, 0.25f))
        .SetLoops(2, LoopType::Yoyo);
    // The first pass takes 0.5 s. The second runs the children in reverse order, so y returns to 0
    // first, and x only after that.
    RunFor(0.5f);
    EXPECT_EQ(box->localPosition(), glm::vec3(4, 2, 1));
    RunFor(0.25f);
    EXPECT_EQ(box->localPosition(), glm::vec3(4, 0, 1));
    RunFor(0.25f);
    EXPECT_EQ(box->localPosition(), glm::vec3(0, 0, 1));
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(SequenceTest, SequenceEaseMapsTheWholeTimeline) {
    float v = 0;
    Sequence s = Sequence::Create();
    s.Append(Tweens::Value(0.0f, 1.0f, 1.0f, [&](float x) { v = x; }).SetEase(Ease::Linear)).SetEase(Ease::InQuad);
    // Half of the 1 s timeline, eased by InQuad, is position 0.5 * 0.5 = 0.25. The linear child
    // then shows that position directly as its value.
    RunFor(0.5f);
    EXPECT_NEAR(v, 0.25f, 1e-3f);
    RunFor(0.5f);
    EXPECT_EQ(v, 1.0f);
}

TEST_F(SequenceTest, NestedSequencesAndKillingTheSequence) {
    float a = 0, b = 0;
    Sequence inner = Sequence::Create();
    inner.Append(Tweens::Value(0.0f, 1.0f, 0.25f, [&](float x) { a = x; }));
    Sequence outer = Sequence::Create();
    // On the outer timeline the wait fills 0 to 0.25, the inner sequence 0.25 to 0.5, and the last
    // tween 0.5 to 1.0.
    outer.AppendInterval(0.25f).Append(inner).Append(Tweens::Value(0.0f, 1.0f, 0.5f, [&](float x) { b = x; }));
    EXPECT_EQ(TweenManager::ActiveCount(), 1u);
    RunFor(0.5f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_TRUE(inner.IsComplete());
    RunFor(0.25f);
    // At 0.75 s the last tween is halfway, so a kill that failed to stop it would show as a
    // changed value later.
    float held = b;
    EXPECT_GT(held, 0.0f);
    outer.Kill();
    EXPECT_FALSE(inner.IsActive());
    RunFor(0.5f);
    EXPECT_EQ(b, held);
}

TEST_F(SequenceTest, AddingAfterTheStartOrTwiceIsRefused) {
    Log::Capture cap;
    float v = 0;
    Tween tw = Tweens::Value(0.0f, 1.0f, 0.5f, [&](float x) { v = x; });
    Sequence s = Sequence::Create();
    s.Append(tw).AppendInterval(1.0f);
    Sequence other = Sequence::Create();
    other.Append(tw);  // already in s
    // A sequence cannot contain itself, so this is the second refusal and brings the count to two.
    other.Append(other);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 2u);
    // One update starts s, and from then on its timeline is closed to additions.
    Frame();
    s.Append(Tweens::Value(0.0f, 1.0f, 0.5f, [](float) {}));
    EXPECT_EQ(cap.Count(LogLevel::Warning), 3u);
    EXPECT_TRUE(cap.ContainsSubstring("already started"));
    // Still 0.5 + 1.0, because the refused tween added no length.
    EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
}

TEST_F(SequenceTest, SequencePlaysBackwards) {
    Transform* box = scene().CreateObject("Box")->transform();
    Sequence s = Sequence::Create();
    s.Append(Tweens::DOLocalMoveX(box, 1.0f, 0.25f)).Append(Tweens::DOLocalMoveZ(box, 1.0f, 0.25f)).SetAutoKill(false);
    RunFor(0.5f);
    EXPECT_EQ(box->localPosition(), glm::vec3(1, 0, 1));
    s.PlayBackwards();
    // Backwards, the later z move is undone first while x stays at 1. The x move follows in the
    // next quarter second.
    RunFor(0.25f);
    EXPECT_EQ(box->localPosition(), glm::vec3(1, 0, 0));
    RunFor(0.25f);
    EXPECT_EQ(box->localPosition(), glm::vec3(0, 0, 0));
    EXPECT_TRUE(s.IsDone());
}

}  // namespace
