/*
 * Checks which mood icon a shopper shows, when it appears and fades, and what ends it. Make builds
 * a head with hidden queue icons and four instant icons, and each test sends a request through
 * PlayEmoji and reads back which icons are active. Queue icons run in a timed cycle that can
 * repeat, while an instant icon stays until it is cleared. A new request replaces whatever was
 * showing, in either list.
 */
#include <gtest/gtest.h>

#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "shoppers/EmojisController.h"
#include "support/EngineFixture.h"
#include "time/Time.h"
#include "ui/CanvasGroup.h"
#include "util/Random.h"

namespace {

class EmojisControllerTest : public EngineTest {
protected:
    // A shopper head with `queueCount` cycle icons and four instant icons (one per mood).
    EmojisController* Make(int queueCount, bool fading) {
        GameObject* head = scene().CreateObject("Head");
        auto* c = head->AddComponent<EmojisController>();
        // The position in the list is what a mood selects, so the order of creation matters.
        for (int i = 0; i < queueCount; ++i) c->queueEmojis.emplace_back(Icon(head, "Q" + std::to_string(i), fading));
        for (int i = 0; i < 4; ++i) c->instantEmojis.emplace_back(Icon(head, "I" + std::to_string(i), fading));
        return c;
    }
    Transform* Icon(GameObject* head, const std::string& n, bool fading) {
        GameObject* go = scene().CreateObject(n, head->transform());
        // Only icons with a CanvasGroup can fade. Without one they are hidden at once, which keeps
        // tests that do not study fading simple.
        if (fading) go->AddComponent<CanvasGroup>();
        // Icons start hidden, so an active one was turned on by the controller.
        go->SetActive(false);
        return go->transform();
    }
    static int Shown(const std::vector<Ref<Transform>>& list) {
        int n = 0;
        // An entry may be empty, and it counts as not shown.
        for (const auto& t : list) n += t && t->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    // Returns the first shown index, or -1 when nothing is shown. It does not tell whether more
    // than one is active, so tests pair it with Shown.
    static int ShownIndex(const std::vector<Ref<Transform>>& list) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] && list[i]->gameObject()->activeSelf()) return static_cast<int>(i);
        return -1;
    }
    // Gives 0 when no icon is shown. The icons must have been made with fading on, since the
    // CanvasGroup is used without a check.
    static float Alpha(const std::vector<Ref<Transform>>& list) {
        int i = ShownIndex(list);
        return i < 0 ? 0.0f : list[static_cast<std::size_t>(i)]->gameObject()->GetComponent<CanvasGroup>()->alpha;
    }
    // Runs until the game clock has reached `seconds` after `start`.
    void RunTo(double start, double seconds) {
        while (Time::time() - start < seconds - 1e-6) Frame();
    }
};

TEST_F(EmojisControllerTest, QueueCycleShowsStaysFadesAndRepeats) {
    Random::Seed(3);
    EmojisController* c = Make(4, true);
    Frame();
    // Every RunTo below counts from this moment, so a frame that overshoots one checkpoint does
    // not shift the later ones.
    const double t0 = Time::time();
    // The shopper's queue preset: random, 10 s, auto-hide, looping every 5 s, after 4 s.
    c->PlayEmoji(EmojiPlaySettings(std::nullopt, true, 10, true, EmojiType::Queue, true, 5, 4));
    // Checks sit about 0.05 s before and after an event. The icon appears at 4 s, starts fading at
    // 14 s, is gone by 14.2 s, and the next one appears at 19 s.
    RunTo(t0, 3.95);
    EXPECT_EQ(Shown(c->queueEmojis), 0) << "nothing before the start delay";
    RunTo(t0, 4.05);
    EXPECT_EQ(Shown(c->queueEmojis), 1) << "first icon at 4 s";
    RunTo(t0, 4.3);
    EXPECT_FLOAT_EQ(Alpha(c->queueEmojis), 1.0f) << "faded in within 0.2 s";
    RunTo(t0, 13.95);
    EXPECT_EQ(Shown(c->queueEmojis), 1);
    EXPECT_FLOAT_EQ(Alpha(c->queueEmojis), 1.0f) << "stays its 10 s";
    RunTo(t0, 14.1);
    EXPECT_EQ(Shown(c->queueEmojis), 1) << "fading out";
    EXPECT_LT(Alpha(c->queueEmojis), 1.0f);
    RunTo(t0, 14.3);
    EXPECT_EQ(Shown(c->queueEmojis), 0) << "hidden once the 0.2 s fade is over";
    RunTo(t0, 18.95);
    EXPECT_EQ(Shown(c->queueEmojis), 0) << "the loop interval counts from the start of the fade";
    RunTo(t0, 19.05);
    EXPECT_EQ(Shown(c->queueEmojis), 1) << "next icon 5 s after the fade began";
    // The second icon starts to fade at 19 + 10 = 29 s, and 5 s later, at 34 s, the third appears.
    RunTo(t0, 34.05);
    EXPECT_EQ(Shown(c->queueEmojis), 1) << "and again 15 s later";
    EXPECT_TRUE(c->isCycleRunning());

    c->StopAllEmojis(true);
    EXPECT_FALSE(c->isCycleRunning());
    // Longer than the 15 s between icons, so a surviving cycle would have shown one.
    RunFor(20.0f);
    EXPECT_EQ(Shown(c->queueEmojis), 0) << "cleared for good";
}

TEST_F(EmojisControllerTest, IconIndexByMoodDefaultAndRandom) {
    // Without a mood or a random pick, both lists fall back to index 1. Otherwise the mood gives
    // the index: cute-happy 0, sad 2, angry 3.
    struct Case {
        const char* what;
        std::optional<MoodType> mood;
        EmojiType type;
        int expected;
    };
    const Case cases[] = {
        {"instant angry is the fourth icon", MoodType::Angry, EmojiType::Instant, 3},
        {"instant cute-happy is the first", MoodType::CuteHappy, EmojiType::Instant, 0},
        {"instant without a mood is index 1", std::nullopt, EmojiType::Instant, 1},
        {"queue without a mood is index 1", std::nullopt, EmojiType::Queue, 1},
        {"queue sad", MoodType::Sad, EmojiType::Queue, 2},
    };
    // Icons without fading, because one still fading out would be counted next to the new one and
    // break the total of 1 below.
    EmojisController* c = Make(4, false);
    Frame();
    for (const Case& k : cases) {
        // One controller serves all cases in turn, so each request also has to clear the icon of
        // the case before it, even when that sits in the other list.
        c->PlayEmoji(EmojiPlaySettings(k.mood, false, 2, true, k.type, true, 4, 0));
        Frame();
        const auto& list = k.type == EmojiType::Instant ? c->instantEmojis : c->queueEmojis;
        EXPECT_EQ(ShownIndex(list), k.expected) << k.what;
        EXPECT_EQ(Shown(c->queueEmojis) + Shown(c->instantEmojis), 1) << k.what;
    }
}

TEST_F(EmojisControllerTest, InstantIconStaysUntilTheNextClear) {
    EmojisController* c = Make(4, true);
    Frame();
    // The angry preset: duration and loop settings do not apply to an instant icon.
    c->PlayEmoji(EmojiPlaySettings(MoodType::Angry, false, 2, true, EmojiType::Instant, true, 4, 0));
    // Far beyond the 2 s duration and the 4 s loop interval in the request.
    RunFor(30.0f);
    EXPECT_EQ(ShownIndex(c->instantEmojis), 3);
    EXPECT_FLOAT_EQ(Alpha(c->instantEmojis), 1.0f);
    c->StopAllEmojis(true);
    // Just over the 0.2 s fade.
    RunFor(0.25f);
    EXPECT_EQ(Shown(c->instantEmojis), 0) << "fades out and hides";
}

TEST_F(EmojisControllerTest, CycleWithoutAutoHideKeepsItsIcon) {
    EmojisController* c = Make(4, false);
    Frame();
    // The permanent preset: cute-happy, duration 0, never hidden.
    c->PlayEmoji(EmojiPlaySettings(MoodType::CuteHappy, false, 0, false, EmojiType::Queue, true, 5, 0));
    // Looping is on in this request, but without auto-hide the cycle never reaches a repeat. It
    // ends after showing its icon, and the icon stays.
    RunFor(60.0f);
    EXPECT_EQ(ShownIndex(c->queueEmojis), 0);
    EXPECT_FALSE(c->isCycleRunning()) << "the cycle ended with the icon shown";
}

TEST_F(EmojisControllerTest, NewRequestReplacesTheRunningCycle) {
    EmojisController* c = Make(4, false);
    Frame();
    c->PlayEmoji(EmojiPlaySettings(MoodType::Sad, false, 10, true, EmojiType::Queue, true, 5, 0));
    Frame();
    EXPECT_EQ(ShownIndex(c->queueEmojis), 2);
    c->PlayEmoji(EmojiPlaySettings(MoodType::Happy, false, 2, true, EmojiType::Instant, false, 5, 0));
    // The old cycle would have hidden its icon at 10 s and shown it again at 15 s, so 20 s covers
    // its next turn.
    RunFor(20.0f);
    EXPECT_EQ(Shown(c->queueEmojis), 0) << "the old cycle stopped";
    EXPECT_EQ(ShownIndex(c->instantEmojis), 1);
}

TEST_F(EmojisControllerTest, EmptyListsOrEntriesShowNothing) {
    EmojisController* c = Make(0, false);
    // Empties index 1, the entry used when a request names no mood and is not random.
    c->instantEmojis[1].Reset();
    Frame();
    // A random pick from an empty list: there is no index to draw, so the cycle has to stop before
    // choosing.
    c->PlayEmoji(EmojiPlaySettings(std::nullopt, true, 1, true, EmojiType::Queue, true, 1, 0));
    Frame();
    EXPECT_FALSE(c->isCycleRunning()) << "a cycle without icons ends at once";
    // Neither mood nor random, so this lands on the emptied entry. The other three icons must not
    // stand in for it.
    c->PlayEmoji(EmojiPlaySettings(std::nullopt, false, 1, true, EmojiType::Instant, false, 1, 0));
    Frame();
    EXPECT_EQ(Shown(c->instantEmojis), 0) << "an empty entry shows nothing";
}

}  // namespace
