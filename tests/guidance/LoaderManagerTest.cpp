#include "guidance/LoaderManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiFixture.h"
#include "scene/SceneLoader.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "util/Analytics.h"

namespace {

// A loading screen built in code. The scene list is the game's own ("loading", then
// "game"); while a test runs, "game" builds a small stand-in scene instead of the real file,
// and the real one is put back afterwards.
class LoaderManagerTest : public UiTest {
protected:
    static constexpr const char* kTarget = "game";

    void SetUp() override {
        UiTest::SetUp();
        Engine::Get().AddScene("loading", [](Scene& s) { return SceneLoader::LoadNamedScene("loading", s); });
        Engine::Get().AddScene(kTarget, [](Scene& s) {
            s.CreateObject("Arrived");
            // Returning true reports that the scene was built.
            return true;
        });
        targetIndex = Engine::Get().SceneIndex(kTarget);
        // Stores the frame count along with the name. The count goes up in the post-late step, so
        // a load recorded with 120 came after that step of frame 120 and before that of frame 121.
        loadedToken = Engine::Get().onSceneLoaded.Add([this](const std::string& name) {
            loads.push_back(name);
            loadFrames.push_back(frames);
        });
        // Records the label once per frame, after the tweens moved it.
        postLateToken = Engine::Get().onPostLate.Add([this] {
            ++frames;
            // Frames are counted even without a label, but text is recorded only while the label
            // exists: the reference is empty before the screen is built and after its scene is
            // gone.
            if (Text* t = text.Get()) shown.push_back(t->text);
        });
    }
    void TearDown() override {
        // Both handlers capture this fixture, so they are removed before it goes away.
        Engine::Get().onSceneLoaded.Remove(loadedToken);
        Engine::Get().onPostLate.Remove(postLateToken);
        Engine::Get().AddScene(kTarget, [](Scene& s) { return SceneLoader::LoadNamedScene(kTarget, s); });
        UiTest::TearDown();
    }

    // Builds the screen in one batch, so the loader wakes with its fields set.
    LoaderManager* MakeLoader(bool withSlider = true, bool withText = true) {
        scene().BeginBatch();
        Canvas* canvas = MakeCanvas();
        screen = MakeRect(canvas->transform(), "LoadingScreen", {0, 0}, {720, 1280})->gameObject();
        // Starts hidden, so a test can see that the loader shows it.
        screen->SetActive(false);
        if (withSlider) {
            Image* bg = MakeImage(screen->transform(), "Bar", {60, 200}, {600, 40});
            slider = bg->gameObject()->AddComponent<Slider>();
        }
        if (withText) text = MakeRect(screen->transform(), "Percent", {60, 260}, {600, 60})->gameObject()->AddComponent<Text>();
        auto* loader = scene().CreateObject("Loader")->AddComponent<LoaderManager>();
        loader->LoadingScreen = screen;
        loader->sceneNumber = targetIndex;
        // When a part was left out, its reference is empty and the loader wakes without it.
        loader->loadingSlider = slider;
        loader->percentageText = text;
        scene().EndBatch();
        return loader;
    }

    int targetIndex = -1;
    int frames = 0;
    std::vector<std::string> shown;
    std::vector<std::string> loads;
    std::vector<int> loadFrames;
    Ref<GameObject> screen;
    Ref<Slider> slider;
    Ref<Text> text;
    EventToken loadedToken = 0, postLateToken = 0;
};

TEST_F(LoaderManagerTest, BarRunsFromSeventeenToOneHundredPercentThenLoadsTheScene) {
    LoaderManager* loader = MakeLoader();
    EXPECT_TRUE(Analytics::IsInitialized());
    EXPECT_TRUE(screen->activeSelf()) << "the loading screen is shown at creation";
    EXPECT_FLOAT_EQ(slider->value(), 0.17f);
    ASSERT_FLOAT_EQ(loader->slidingTime, 2.0f);

    ASSERT_TRUE(RunUntil([&] { return !loads.empty(); }, 3.0f));
    // One label per frame: the linear fill over 2 s of 1/60 s frames, rounded down.
    const int expectedFrames = 120;
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(expectedFrames));
    for (int k = 1; k <= expectedFrames; ++k) {
        // Frame 1 gives 0.17 + 0.83 / 120 = 0.1769, shown as 17%. Frame 119 gives 0.9931, shown as
        // 99%, and frame 120 gives exactly 1.
        const float value = 0.17f + 0.83f * static_cast<float>(k) / expectedFrames;
        // The expected label comes from PercentText itself, so this checks timing; the rounding
        // has a test of its own below.
        EXPECT_EQ(shown[k - 1], LoaderManager::PercentText(value)) << "frame " << k;
    }
    EXPECT_EQ(shown.front(), "17%");
    EXPECT_EQ(shown[expectedFrames - 2], "99%") << "100% only once the bar is full";
    EXPECT_EQ(shown.back(), "100%");
    // The load starts in the frame that shows 100%, and happens once.
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0], kTarget);
    EXPECT_EQ(loadFrames[0], expectedFrames);
    EXPECT_NE(Engine::Get().scene().Find("Arrived"), nullptr);
}

TEST_F(LoaderManagerTest, PercentIsTheValueTimesOneHundredRoundedDown) {
    struct Case {
        float value;
        const char* text;
    };
    // 0.1769 is the value after the first frame, and 0.999 must not be rounded up to 100%.
    for (const Case& c : {Case{0.17f, "17%"}, Case{0.1769f, "17%"}, Case{0.5f, "50%"}, Case{0.999f, "99%"},
                          Case{1.0f, "100%"}, Case{0.0f, "0%"}})
        EXPECT_EQ(LoaderManager::PercentText(c.value), c.text) << c.value;
}

TEST_F(LoaderManagerTest, LetsGoStartsTheBarOverAndLoadsOnce) {
    LoaderManager* loader = MakeLoader();
    RunFor(1.0f);
    EXPECT_GT(slider->value(), 0.5f);
    // After 60 of the 120 frames the bar is at 0.585. LetsGo throws that progress away and starts
    // a new full run.
    loader->LetsGo();
    EXPECT_FLOAT_EQ(slider->value(), 0.17f);
    // This reaches 2.5 s in total, past the 2 s mark where the first run would have loaded the
    // scene, but only 1.5 s into the second.
    RunFor(1.5f);
    EXPECT_TRUE(loads.empty()) << "the first run was replaced, not kept";
    ASSERT_TRUE(RunUntil([&] { return !loads.empty(); }, 1.0f));
    // Extra time after the load, in which a leftover run would show up as a second entry.
    RunFor(0.5f);
    EXPECT_EQ(loads.size(), 1u);
    EXPECT_EQ(loadFrames[0], 60 + 120);
}

TEST_F(LoaderManagerTest, WithoutBarOrLabelTheSceneStillLoads) {
    // Opened before the loader is built, because the warnings are logged when it wakes at the end
    // of the batch.
    Log::Capture cap;
    MakeLoader(false, false);
    EXPECT_TRUE(cap.ContainsSubstring("has no loading slider"));
    EXPECT_TRUE(cap.ContainsSubstring("has no percentage text"));
    ASSERT_TRUE(RunUntil([&] { return !loads.empty(); }, 3.0f));
    // The delay comes from the loader's own timing, so it stays at 120 frames with nothing to
    // display.
    EXPECT_EQ(loadFrames[0], 120);
}

TEST_F(LoaderManagerTest, AnUnknownSceneIsReportedAndTheScreenStays) {
    LoaderManager* loader = MakeLoader();
    // Changed after the loader has woken, which works because the number is looked up when the bar
    // is full.
    loader->sceneNumber = 999;
    Log::Capture cap;
    RunFor(2.5f);
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(cap.ContainsSubstring("scene 999 cannot be loaded"));
    // The label still exists, so the scene was not replaced; it stays at the full value.
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "100%");
}

TEST_F(LoaderManagerTest, TheLoadingSceneFileLoadsTheGameSceneByIndex) {
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneLoader::LoadSceneFile(SceneLoader::AssetRoot() / "scenes" / "loading.json", scene(), &errors))
        << (errors.empty() ? "" : errors.front());
    std::vector<LoaderManager*> loaders = scene().FindAll<LoaderManager>(true);
    ASSERT_EQ(loaders.size(), 1u);
    LoaderManager* loader = loaders[0];
    EXPECT_EQ(loader->sceneNumber, 1) << "the game scene follows the loading scene in the scene list";
    EXPECT_FLOAT_EQ(loader->slidingTime, 2.0f);
    ASSERT_TRUE(loader->LoadingScreen);
    EXPECT_TRUE(loader->LoadingScreen->activeInHierarchy());
    ASSERT_TRUE(loader->loadingSlider);
    ASSERT_TRUE(loader->percentageText);
    EXPECT_FLOAT_EQ(loader->loadingSlider->value(), 0.17f);
    // Points the fixture's recorder at the label from the scene file. No frame has run yet, so the
    // first recorded text is that of frame 1.
    text = loader->percentageText;
    ASSERT_EQ(Engine::Get().SceneIndex("loading"), 0);
    ASSERT_EQ(targetIndex, 1);
    ASSERT_TRUE(RunUntil([&] { return !loads.empty(); }, 3.0f));
    EXPECT_EQ(shown.front(), "17%");
    EXPECT_EQ(shown.back(), "100%");
    EXPECT_EQ(loads[0], kTarget);
}

}  // namespace
