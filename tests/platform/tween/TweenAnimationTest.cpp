/*
 * These tests cover the component that plays a tween set up from fields, either loaded from a
 * scene file or filled in by code. Enum fields are first checked through reflection, since scene
 * files name eases, loop types and rotate modes as text. The fixture gives every test its own
 * temporary folder, and the scene tests write JSON there and load it. The remaining tests play the
 * component on demand, destroy it in use, and supply the factory that a fade needs.
 */
#include "tween/TweenAnimation.h"

#include <filesystem>
#include <fstream>

#include "platform/tween/TweenFixture.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/SceneLoader.h"
#include "tween/Tweens.h"
#include "util/Guid.h"

namespace {

// Registered here, in a test source linked ahead of the engine library: its static
// registration runs before the tween sources' own, so this checks the enum names are there
// regardless of initialisation order.
class EasedThing : public Component {
public:
    // The defaults differ from the samples read in the test below, so a read that left a field
    // untouched would show when the field is written back.
    Ease ease = Ease::Linear;
    LoopType loopType = LoopType::Restart;
    RotateMode mode = RotateMode::Fast;
};
REGISTER_COMPONENT(EasedThing, 0, [](auto& t) {
    t.Field("ease", &EasedThing::ease);
    t.Field("loopType", &EasedThing::loopType);
    t.Field("mode", &EasedThing::mode);
});

TEST(TweenEnumNamesTest, FieldsOfComponentsRegisteredAnywhereKnowTheNames) {
    const ComponentType* type = TypeRegistry::Get().Find("EasedThing");
    ASSERT_NE(type, nullptr);
    struct Case {
        const char* field;
        const char* typeName;
        const char* sample;
    };
    for (const Case c : {Case{"ease", "Ease", "InOutBack"}, Case{"loopType", "LoopType", "Yoyo"},
                         Case{"mode", "RotateMode", "FastBeyond360"}}) {
        const FieldInfo* f = type->FindField(c.field);
        ASSERT_NE(f, nullptr) << c.field;
        EXPECT_EQ(f->type->name, c.typeName);
        ASSERT_NE(f->type->enumNames(), nullptr) << c.field;
        EasedThing thing;
        ReadContext ctx;
        // Works through the field's type and address alone, as a generic loader would: the name
        // goes in as text and has to come out as the same text.
        f->type->read(f->address(&thing), Json(c.sample), ctx);
        EXPECT_TRUE(ctx.errors.empty()) << c.field;
        EXPECT_EQ(f->type->write(f->address(&thing)), Json(c.sample));
    }
}

class TweenAnimationTest : public TweenFixture {
protected:
    void SetUp() override {
        TweenFixture::SetUp();
        // The new id in the folder name keeps tests that run at the same time out of each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() / ("tween-animation-" + NewGuid());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code passed in, a failed removal does not throw, so the rest of the
        // teardown still runs.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        // Factories are registered on the class, not on one component, so they outlast a test. The
        // fade test's factory refers to a local variable of that test and must not stay behind.
        TweenAnimation::RegisterFactory(TweenAnimationType::Fade, nullptr);
        TweenFixture::TearDown();
    }
    std::filesystem::path Write(const std::string& text) {
        auto file = dir_ / "scene.json";
        // The temporary stream closes at the end of this statement, so the text is fully written
        // before the path is handed back.
        std::ofstream(file) << text;
        return file;
    }
    std::filesystem::path dir_;
};

TEST_F(TweenAnimationTest, SceneFileSetsAnAnimationThatPlaysOnStart) {
    auto file = Write(R"({"objects": [{"name": "Panel", "position": [0, 1, 0], "components": [
        {"type": "TweenAnimation", "animationType": "LocalMove", "endValue": [0, 3, 0],
         "duration": 0.5, "ease": "OutBack", "loops": 2, "loopType": "Yoyo"}]}]})");
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneLoader::LoadSceneFile(file, scene(), &errors)) << (errors.empty() ? "" : errors[0]);
    auto* anim = scene().Find("Panel")->GetComponent<TweenAnimation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->ease, Ease::OutBack);
    EXPECT_EQ(anim->loopType, LoopType::Yoyo);
    // One 0.5 s leg ends at y = 3, and the second yoyo leg returns to the y = 1 given in the file.
    // OutBack overshoots along the way but still ends exactly on the target.
    RunFor(0.5f);
    EXPECT_EQ(anim->transform()->localPosition(), glm::vec3(0, 3, 0));
    RunFor(0.5f);
    EXPECT_EQ(anim->transform()->localPosition(), glm::vec3(0, 1, 0));
    EXPECT_TRUE(anim->tween().IsComplete());
}

TEST_F(TweenAnimationTest, BadEaseNameIsAnErrorNamingTheField) {
    auto file = Write(R"({"objects": [{"name": "Panel", "components": [
        {"type": "TweenAnimation", "ease": "Wobbly"}]}]})");
    std::vector<std::string> errors;
    Log::Capture cap;
    EXPECT_FALSE(SceneLoader::LoadSceneFile(file, scene(), &errors));
    ASSERT_FALSE(errors.empty());
    // The message has to carry both the field and the rejected text, so that the mistake can be
    // found in the file.
    EXPECT_NE(errors[0].find("ease"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Wobbly"), std::string::npos) << errors[0];
}

TEST_F(TweenAnimationTest, PlaysForwardsAndBackwardsOnDemand) {
    GameObject* go = scene().CreateObject("Popup");
    go->transform()->SetLocalScale(glm::vec3(0.0f));
    auto* anim = go->AddComponent<TweenAnimation>();
    // Has to be set before the first frame, because the component otherwise plays by itself when
    // it starts.
    anim->autoPlay = false;
    anim->endValue = glm::vec3(1.0f);
    anim->duration = 0.25f;
    int completes = 0, rewinds = 0;
    anim->onComplete.Add([&] { ++completes; });
    anim->onRewind.Add([&] { ++rewinds; });
    // Twice the duration passes, long enough for an unwanted automatic play to have finished.
    RunFor(0.5f);
    EXPECT_EQ(go->transform()->localScale(), glm::vec3(0.0f)) << "not played yet";
    EXPECT_FALSE(anim->tween().IsActive());

    // The second round shows that the tween can be played again after both ends. Counts equal to
    // the round number show that each direction raises its own event once and not the other's.
    for (int round = 1; round <= 2; ++round) {
        anim->DOPlayForward();
        RunFor(0.25f);
        EXPECT_EQ(go->transform()->localScale(), glm::vec3(1.0f));
        EXPECT_EQ(completes, round);
        anim->DOPlayBackwards();
        RunFor(0.25f);
        EXPECT_EQ(go->transform()->localScale(), glm::vec3(0.0f));
        EXPECT_EQ(rewinds, round);
    }
    // A copy of the handle is kept because the component cannot be asked once it is destroyed.
    Tween kept = anim->tween();
    Destroy(go);
    Frame();
    EXPECT_FALSE(kept.IsActive()) << "the tween dies with its component";
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

TEST_F(TweenAnimationTest, FadeNeedsARegisteredFactory) {
    GameObject* go = scene().CreateObject("Label");
    auto* anim = go->AddComponent<TweenAnimation>();
    anim->animationType = TweenAnimationType::Fade;
    anim->autoPlay = false;
    {
        // Captures the log for this block only, where playing without a factory has to name the
        // object and create no tween.
        Log::Capture cap;
        anim->DOPlay();
        EXPECT_TRUE(cap.ContainsSubstring("TweenAnimation on Label"));
        EXPECT_FALSE(anim->tween().IsActive());
    }
    float alpha = 1.0f;
    // The factory receives the component and reads its end value and duration when the tween is
    // made. That is why endAlpha can still be set after registration, as long as it is set before
    // DOPlay.
    TweenAnimation::RegisterFactory(TweenAnimationType::Fade, [&alpha](TweenAnimation& a) {
        return Tweens::To<float>([&alpha] { return alpha; }, [&alpha](float v) { alpha = v; }, a.endAlpha, a.duration);
    });
    anim->endAlpha = 0.0f;
    // The earlier failed attempt must not block this one: the factory is looked up again, and
    // alpha runs from 1 to 0.
    anim->DOPlay();
    RunFor(anim->duration);
    EXPECT_EQ(alpha, 0.0f);
}

}  // namespace
