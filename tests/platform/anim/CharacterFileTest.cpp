/*
 * Loads characters from prefab JSON files and checks that the copies build and animate. The
 * fixture gives a test its own asset folder and points SceneLoader at it; the test writes a prefab
 * there, then asks for it by name. The last test needs no file and sets up its character in code.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/anim/AnimTestCharacter.h"
#include "scene/SceneLoader.h"
#include "support/EngineFixture.h"

namespace {

// A character template written as a file, the way the game's prefabs describe shoppers.
class CharacterFileTest : public EngineTest {
protected:
    std::filesystem::path root;
    void SetUp() override {
        EngineTest::SetUp();
        // The test name keeps folders apart within a run, and leftovers under the same name are
        // removed before the new directories are made.
        root = std::filesystem::temp_directory_path() /
               ("anim-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "prefabs");
        SceneLoader::SetAssetRoot(root);
    }
    void TearDown() override {
        // The loader's state is static and outlives the fixture, so it is reset before the folder
        // it points to goes away.
        SceneLoader::ForgetPrefabs();
        SceneLoader::SetAssetRoot({});
        std::filesystem::remove_all(root);
        EngineTest::TearDown();
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a load reads it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
};

TEST_F(CharacterFileTest, TemplateFieldsBuildAndAnimateTheCharacter) {
    Write("prefabs/Cashier.json", R"({"name": "Cashier", "components": [
        {"type": "CharacterRig", "look": {"shirtColor": "#20C040", "hasHat": true}},
        {"type": "Animator", "entryState": "Typing", "upperBodyWeight": 1, "speed": 1.5}]})");
    std::vector<std::string> errors;
    GameObject* tmpl = SceneLoader::Prefab("Cashier", &errors);
    ASSERT_NE(tmpl, nullptr) << (errors.empty() ? "" : errors.front());
    std::size_t parts = 0;
    // Attached only around Instantiate, so parts counts what the copy announces and not what
    // loading the template did.
    EventToken token = CharacterRig::onBuildPart.Add([&](GameObject&, const CharacterPart&) { ++parts; });
    GameObject* copy = Instantiate(tmpl);
    CharacterRig::onBuildPart.Remove(token);
    ASSERT_NE(copy, nullptr);
    CharacterRig* rig = copy->GetComponent<CharacterRig>();
    ASSERT_TRUE(rig->isComplete());
    // The green byte 0xC0 is 192, so about 0.753 is expected.
    EXPECT_NEAR(rig->look.shirtColor.g, 0xC0 / 255.0f, 1e-6f);
    EXPECT_EQ(parts, CharacterRig::Parts(rig->look).size());
    EXPECT_NE(rig->GetBone(Bone::Head)->Find("Hat"), nullptr);

    Animator* a = copy->GetComponent<Animator>();
    Frame();
    EXPECT_TRUE(a->isBound());
    EXPECT_EQ(a->GetCurrentStateName(0), "Typing");
    EXPECT_EQ(a->GetLayerWeight(1), 1.0f);
    // 0.6 s at speed 1.5 is 0.9 s of clip time, or 1.5 loops: normalized time counts whole loops
    // and does not wrap at 1.
    RunFor(0.6f);
    EXPECT_NEAR(a->GetCurrentStateNormalizedTime(0), 1.5f, 0.05f) << "0.6 s clip at speed 1.5";
}

TEST_F(CharacterFileTest, BadLookValuesAreRejectedWithTheirField) {
    Write("prefabs/Broken.json", R"({"name": "Broken", "components": [
        {"type": "CharacterRig", "look": {"shirtColour": "#20C040"}}]})");
    Log::Capture log;
    std::vector<std::string> errors;
    EXPECT_EQ(SceneLoader::Prefab("Broken", &errors), nullptr);
    ASSERT_FALSE(errors.empty());
    bool named = false;
    for (const std::string& e : errors) named = named || e.find("shirtColour") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(CharacterFileTest, UnknownEntryStateWarnsAndStartsInTheFirstState) {
    auto c = AnimTestCharacter::Make(scene());
    // Set before the first frame, by whose end the name has been looked up.
    c.animator->entryState = "Moonwalk";
    Log::Capture log;
    Frame();
    EXPECT_TRUE(log.ContainsSubstring("'Moonwalk'"));
    EXPECT_EQ(c.animator->GetCurrentStateName(0), c.animator->StateNames(0).front());
}

}  // namespace
