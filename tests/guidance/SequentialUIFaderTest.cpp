/*
 * Runs the fader through simulated frames on a panel that starts hidden, since activating the
 * panel is what starts a sequence. Each test adjusts durations, listeners or references first,
 * then shows the panel, steps time with Frame or RunFor, and reads the alphas, the button's
 * interactable flag and its listener count. A successful press hides the panel, and showing it
 * again restarts the sequence from the first element.
 */
#include "guidance/SequentialUIFader.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/UiFixture.h"
#include "ui/Text.h"

namespace {

// A panel with two images and a label that fade in, and a continue button.
class SequentialUIFaderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Canvas* canvas = MakeCanvas();
        panel = MakeRect(canvas->transform(), "Panel", {0, 0}, {720, 1280})->gameObject();
        panel->SetActive(false);
        Image* a = MakeImage(panel->transform(), "Picture", {100, 800}, {200, 200});
        // The image starts opaque and coloured, so a later alpha near 0 with blue still at 0.6
        // shows that the fader reset the alpha alone.
        a->color = Color(0.2f, 0.4f, 0.6f, 1.0f);
        Image* b = MakeImage(panel->transform(), "Ribbon", {100, 600}, {500, 100});
        Text* c = MakeRect(panel->transform(), "Words", {100, 400}, {500, 100})->gameObject()->AddComponent<Text>();
        elements = {a, b, c};
        button = MakeButton(panel->transform(), "Continue", {260, 100}, {200, 80});
        fader = panel->AddComponent<SequentialUIFader>();
        for (Graphic* g : elements) fader->uiElements.push_back(g);
        fader->contuneBtn = button;
    }

    std::vector<Graphic*> elements;
    GameObject* panel = nullptr;
    Button* button = nullptr;
    SequentialUIFader* fader = nullptr;
};

TEST_F(SequentialUIFaderTest, ButtonStaysLockedUntilTheLastElementHasFadedIn) {
    ASSERT_FLOAT_EQ(fader->fadeDuration, 0.5f);
    ASSERT_FLOAT_EQ(fader->intervalBetweenFades, 0.3f);
    panel->SetActive(true);
    EXPECT_FALSE(button->interactable);
    for (Graphic* g : elements) EXPECT_LE(g->color.a, 0.05f) << g->name();
    EXPECT_FLOAT_EQ(elements[0]->color.b, 0.6f) << "the colour is kept, only the alpha changes";

    // Minus one means "not yet", which cannot clash with a real time. The 4 s limit lies well past
    // the expected 2.4 s, so a button that stays locked fails the checks below instead of looping
    // for ever.
    float unlockedAt = -1;
    float t = 0;
    std::vector<float> doneAt(elements.size(), -1.0f);
    while (t < 4.0f && unlockedAt < 0) {
        EXPECT_FALSE(button->Click()) << "pressed at " << t;
        ASSERT_TRUE(panel->activeSelf());
        Frame();
        t += kFrame;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (doneAt[i] < 0 && elements[i]->color.a == 1.0f) doneAt[i] = t;
            // An element starts only once the one before it has finished.
            if (i > 0 && elements[i]->color.a > 0.0f) {
                // Indices rise within a pass, so doneAt[i - 1] is already filled even when the
                // earlier element finished in this very frame.
                EXPECT_GE(doneAt[i - 1], 0.0f) << "element " << i;
            }
        }
        if (button->interactable) unlockedAt = t;
    }
    for (float d : doneAt) EXPECT_GE(d, 0.0f);
    // Each element takes its fade and the pause after it: 3 x (0.5 + 0.3) s.
    EXPECT_NEAR(doneAt[0], 0.5f, 2 * kFrame);
    // The second fade starts at 0.5 + 0.3 = 0.8 s and ends at 1.3 s. The tolerance widens down the
    // list because each step may overrun by part of a frame.
    EXPECT_NEAR(doneAt[1], 1.3f, 3 * kFrame);
    EXPECT_NEAR(doneAt[2], 2.1f, 4 * kFrame);
    EXPECT_NEAR(unlockedAt, 2.4f, 5 * kFrame);
    EXPECT_GT(unlockedAt, doneAt[2] + 0.25f) << "the pause after the last element comes first";

    EXPECT_TRUE(button->Click());
    EXPECT_FALSE(panel->activeSelf()) << "continue hides the panel";
}

TEST_F(SequentialUIFaderTest, FadeIsLinearOverItsDurationAndEndsAtOne) {
    fader->fadeDuration = 0.4f;
    panel->SetActive(true);
    RunFor(0.2f);
    EXPECT_NEAR(elements[0]->color.a, 0.5f, 0.05f);
    // This reaches 0.45 s: past the 0.4 s fade, but before 0.7 s, when the second element may
    // start.
    RunFor(0.25f);
    EXPECT_EQ(elements[0]->color.a, 1.0f);
    EXPECT_EQ(elements[1]->color.a, 0.0f) << "waits for the pause";
}

TEST_F(SequentialUIFaderTest, EveryShowingStartsOverWithOneListener) {
    int others = 0;
    button->onClick.Add([&] { ++others; });
    panel->SetActive(true);
    EXPECT_EQ(button->onClick.Count(), 1u) << "earlier listeners are removed";
    RunFor(3.0f);
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(others, 0);
    EXPECT_FALSE(panel->activeSelf());

    panel->SetActive(true);
    EXPECT_FALSE(button->interactable);
    EXPECT_EQ(button->onClick.Count(), 1u);
    for (Graphic* g : elements) EXPECT_LE(g->color.a, 0.05f);
    RunFor(3.0f);
    EXPECT_TRUE(button->interactable);
    for (Graphic* g : elements) EXPECT_EQ(g->color.a, 1.0f);
}

TEST_F(SequentialUIFaderTest, HidingMidSequenceStopsItAndAZeroDurationShowsAtOnce) {
    panel->SetActive(true);
    // At 0.6 s the first fade is over and the second is not due until 0.8 s, so the panel is
    // hidden during a pause.
    RunFor(0.6f);
    panel->SetActive(false);
    RunFor(3.0f);
    EXPECT_EQ(elements[1]->color.a, 0.0f) << "the sequence stopped with its panel";
    EXPECT_FALSE(button->interactable);

    fader->fadeDuration = 0.0f;
    fader->intervalBetweenFades = 0.0f;
    panel->SetActive(true);
    RunFor(0.1f);
    for (Graphic* g : elements) EXPECT_EQ(g->color.a, 1.0f);
    EXPECT_TRUE(button->interactable);
}

TEST_F(SequentialUIFaderTest, MissingPiecesAreReportedAndSkipped) {
    // The gap sits between real elements. Even if it used a full 0.8 s turn, the last fade would
    // end at 2.9 s, inside the 3 s run.
    fader->uiElements.insert(fader->uiElements.begin() + 1, Ref<Graphic>());
    fader->contuneBtn.Reset();
    Log::Capture cap;
    panel->SetActive(true);
    EXPECT_TRUE(cap.ContainsSubstring("uiElements[1] is missing"));
    EXPECT_TRUE(cap.ContainsSubstring("has no continue button"));
    RunFor(3.0f);
    for (Graphic* g : elements) EXPECT_EQ(g->color.a, 1.0f);
}

}  // namespace
