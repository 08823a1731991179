// The scene check refuses two saving objects with one name: they would share a record and
// overwrite each other's progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scene/SceneLoader.h"
#include "support/EngineFixture.h"

namespace {

class SaveKeyCheckTest : public EngineTest {
protected:
    std::filesystem::path root;
    void SetUp() override {
        EngineTest::SetUp();
        // ctest runs tests side by side: each gets its own folder.
        root = std::filesystem::temp_directory_path() /
               ("save-key-check-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "prefabs");
        SceneLoader::SetAssetRoot(root);
        // A pile template that saves on its root: every instance saves under its own name.
        Write("prefabs/Pile.json", R"({"name": "Pile", "components": [
            {"type": "SaveDataComponent", "componentEntries": [
              {"component": ".#Transform", "saveComponent": true, "saveableFields": ["position"]}]}]})");
    }
    void TearDown() override {
        SceneLoader::SetAssetRoot({});
        SceneLoader::ForgetPrefabs();
        std::filesystem::remove_all(root);
        EngineTest::TearDown();
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
};

TEST_F(SaveKeyCheckTest, TwoSavingObjectsOfOneNameFailTheCheck) {
    Write("scenes/shop.json", R"({"objects": [
      {"prefab": "Pile", "name": "DeskPile"},
      {"name": "Desk2", "children": [{"prefab": "Pile", "name": "DeskPile", "active": false}]},
      {"prefab": "Pile", "name": "StartPile"}]})");
    std::vector<std::string> errors;
    EXPECT_EQ(SceneLoader::CheckAll(errors), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Desk2/DeskPile"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("\"Save_DeskPile\""), std::string::npos) << errors[0];
}

TEST_F(SaveKeyCheckTest, DistinctNamesPass) {
    Write("scenes/shop.json", R"({"objects": [
      {"prefab": "Pile", "name": "Desk1Pile"},
      {"name": "Desk2", "children": [{"prefab": "Pile", "name": "Desk2Pile"}]}]})");
    std::vector<std::string> errors;
    EXPECT_EQ(SceneLoader::CheckAll(errors), 0) << (errors.empty() ? "" : errors[0]);
}

}  // namespace
