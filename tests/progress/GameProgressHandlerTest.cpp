/*
 * Drives a progress handler with task events and checks the task count, the level change and the
 * displayed texts. SetUp starts each test at level 1 of 3 with four tasks per level, and the test
 * runs the first frame itself. Tests then refresh the display by hand and let frames pass before
 * reading the slider.
 */
#include <gtest/gtest.h>

#include <vector>

#include "progress/GameProgressHandler.h"
#include "support/EngineFixture.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace {

class GameProgressHandlerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The event is static and outlasts a test, while a listener may hold a reference to that
        // test's local vector.
        GameProgressHandler::OnProgrressUpdate.RemoveAll();
        GameObject* go = scene().CreateObject("Progress");
        go->AddComponent<RectTransform>();
        handler = go->AddComponent<GameProgressHandler>();
        handler->progressSlider = Child("Slider")->AddComponent<Slider>();
        handler->currentLevelCountText = Child("Level")->AddComponent<Text>();
        handler->currentProgressionText = Child("Done")->AddComponent<Text>();
        handler->maxLevel = 3;
        handler->currentLevel = 1;
        handler->maxTask = 4;
    }
    GameObject* Child(const std::string& name) {
        GameObject* go = scene().CreateObject(name, handler->transform());
        go->AddComponent<RectTransform>();
        return go;
    }
    GameProgressHandler* handler = nullptr;
};

TEST_F(GameProgressHandlerTest, FourEventsMakeTwoTasksAndAFullLevelMovesOn) {
    std::vector<int> raised;
    GameProgressHandler::OnProgrressUpdate.Add([&](int p) { raised.push_back(p); });
    Frame();
    EXPECT_EQ(handler->currentProgressionText->text, "0  / 4 ");
    for (int i = 0; i < 4; ++i) handler->OnProgresstionUpdate();
    // Each event is worth half a task, so 4 x 0.5 = 2, while listeners receive 1 to 4.
    EXPECT_FLOAT_EQ(handler->currentTask, 2.0f);
    EXPECT_EQ(raised, (std::vector<int>{1, 2, 3, 4}));

    handler->UpdateProgressUI();
    EXPECT_EQ(handler->currentLevel, 1) << "half way";
    EXPECT_EQ(handler->currentProgressionText->text, "2  / 4 ");
    RunFor(0.5f);
    EXPECT_NEAR(handler->progressSlider->value(), 0.5f, 1e-5f);

    // Four more events bring the count to 2 + 2 = 4 = maxTask, so the next refresh moves the level
    // on.
    for (int i = 0; i < 4; ++i) handler->OnProgresstionUpdate();
    handler->UpdateProgressUI();
    EXPECT_EQ(handler->currentLevel, 2);
    EXPECT_FLOAT_EQ(handler->currentTask, 0.0f);
    EXPECT_EQ(handler->currentLevelCountText->text, "2 ");
    RunFor(0.5f);
    EXPECT_NEAR(handler->progressSlider->value(), 0.0f, 1e-5f);
}

TEST_F(GameProgressHandlerTest, TheLastLevelShowsMax) {
    handler->currentLevel = 3;
    Frame();
    handler->UpdateProgressUI();
    EXPECT_EQ(handler->currentLevelCountText->text, "3 ");
    EXPECT_EQ(handler->currentProgressionText->text, " MAX ");
}

}  // namespace
