// The app's exit codes and report for runs that go wrong on disk: a broken or missing scene,
// a save that cannot be written, a save another copy of the game holds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/SceneLoader.h"
#include "storage/KeyValueStore.h"
#include "util/Guid.h"

namespace fs = std::filesystem;

namespace {

class AppTest : public ::testing::Test {
protected:
    fs::path dir_;
    fs::path assets_;
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("app-" + NewGuid());
        assets_ = dir_ / "assets";
        fs::create_directories(dir_);
        fs::copy(SceneLoader::AssetRoot(), assets_, fs::copy_options::recursive);
        SceneLoader::SetAssetRoot(assets_);
    }
    void TearDown() override {
        Engine::Get().Reset();
        KeyValueStore::Instance().Close();
        SceneLoader::SetAssetRoot({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Options Headless(double minutes) {
        Options o;
        o.headless = true;
        o.autoplay = true;
        o.minutes = minutes;
        o.seed = 3;
        o.saveDir = (dir_ / "save").string();
        o.reportFile = (dir_ / "report.json").string();
        return o;
    }
    nlohmann::json Report() {
        std::ifstream in(dir_ / "report.json");
        return nlohmann::json::parse(in, nullptr, false);
    }
};

TEST_F(AppTest, CheckSceneFailsWhenAGameSceneIsMissing) {
    for (const char* missing : {"game.json", "loading.json"}) {
        fs::rename(assets_ / "scenes" / missing, dir_ / missing);
        Options o;
        o.checkScene = true;
        Log::Capture log;
        EXPECT_EQ(RunApp(o), 1) << missing;
        EXPECT_TRUE(log.ContainsSubstring(std::string(missing) + ": missing")) << missing;
        fs::rename(dir_ / missing, assets_ / "scenes" / missing);
        SceneLoader::ForgetPrefabs();
    }
}

// The loading screen loads the shop after it; a shop that fails to load stops the run with
// an error instead of playing on an empty scene.
TEST_F(AppTest, ABrokenGameSceneStopsAHeadlessRun) {
    std::ofstream(assets_ / "scenes" / "game.json", std::ios::trunc)
        << R"({"objects": [{"name": "Shop", "components": [{"type": "NoSuchThing"}]}]})";
    Log::Capture log;
    EXPECT_EQ(RunApp(Headless(0.5)), 1);
    EXPECT_TRUE(log.ContainsSubstring("Scene game failed to load."));
}

// A save that cannot be written (here a pipe in its place) gives a run that plays but exits
// non-zero, and its report says the progress was not saved and why.
TEST_F(AppTest, ARunThatCouldNotSaveExitsNonZeroAndSaysSo) {
    fs::create_directories(dir_ / "save");
    ASSERT_EQ(mkfifo((dir_ / "save" / "save.db").c_str(), 0644), 0);
    Log::Capture log;
    EXPECT_EQ(RunApp(Headless(0.05)), 1);
    const nlohmann::json report = Report();
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["save"]["saved"], false);
    EXPECT_FALSE(report["save"]["problem"].get<std::string>().empty());
}

TEST_F(AppTest, ASecondCopyRefusesASaveInUse) {
    KeyValueStore other;  // the first copy of the game
    ASSERT_TRUE(other.Open(dir_ / "save" / "save.db"));
    other.SetInt("level", 3);
    other.Flush();
    Log::Capture log;
    EXPECT_EQ(RunApp(Headless(0.05)), 1);
    EXPECT_TRUE(log.ContainsSubstring("in use by another running copy"));
    EXPECT_EQ(other.GetInt("level"), 3);
}

TEST_F(AppTest, ARunThatSavedReportsItsCommits) {
    EXPECT_EQ(RunApp(Headless(0.2)), 0);
    const nlohmann::json report = Report();
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["save"]["saved"], true);
    EXPECT_GT(report["save"]["commits"].get<double>(), 0.0);
    EXPECT_LE(report["save"]["commits"].get<double>(), report["sim_seconds"].get<double>() + 2)
        << "at most one commit a second (and the quit's)";
}

}  // namespace
