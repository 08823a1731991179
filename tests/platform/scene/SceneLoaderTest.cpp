/*
 * Checks that JSON scene and prefab files turn into objects with the right fields and references,
 * and that faulty files are refused with a message saying where the fault is. The fixture builds a
 * temporary asset folder and points the loader at it; tests write files there, load them by name
 * and look at the resulting objects or the error list. Small components registered at the top give
 * the loader fields of many kinds to fill. Loads meant to fail go into a scene of their own,
 * leaving the engine's active scene alone.
 */
#include "scene/SceneLoader.h"

#include <fstream>

#include "scene/Reflection.h"
#include "scene/SceneCall.h"
#include "support/EngineFixture.h"

namespace {

enum class Kind { None, Apple, Milk };
// The names stand in the order of the enumerators, so "Milk" in a file becomes Kind::Milk; a name
// not listed here is a load error.
REGISTER_ENUM(Kind, {"None", "Apple", "Milk"});

// Not a component: it is read as an element of a list field, and its own fields are checked by
// name too, with errors such as "rows[0].bonus".
struct Row {
    static constexpr bool kReflectedStruct = true;
    int tasks = 0;
    float reward = 0;
};
REGISTER_STRUCT(Row, [](auto& t) {
    t.Field("tasks", &Row::tasks);
    t.Field("reward", &Row::reward);
});

class Shelf : public Component {
public:
    int capacity = 4;
    Kind kind = Kind::None;
    Color tint;
    std::vector<Row> rows;
    // Files give references as object paths; the field's type decides what is stored, here the
    // Transform of the object named, below its Shelf or the object itself.
    Ref<Transform> spot;
    Ref<Shelf> neighbour;
    Ref<GameObject> goodsTemplate;
    int counted = 0;
};
// The strings are the keys a file may use, so a misspelt key is reported as an unknown field.
REGISTER_COMPONENT(Shelf, 0, [](auto& t) {
    t.Field("capacity", &Shelf::capacity);
    t.Field("kind", &Shelf::kind);
    t.Field("tint", &Shelf::tint);
    t.Field("rows", &Shelf::rows);
    t.Field("spot", &Shelf::spot);
    t.Field("neighbour", &Shelf::neighbour);
    t.Field("goodsTemplate", &Shelf::goodsTemplate);
    // Registered, but marked as run-time state: a file that sets it is refused with a message of
    // its own rather than as an unknown field.
    t.Field("counted", &Shelf::counted, kRuntime);
});

class Bell : public Component {
public:
    int rings = 0;
    std::vector<SceneCall> onRing;
    // Only counts and does not invoke onRing, so a Bell whose list calls its own Ring does not
    // loop.
    void Ring() { ++rings; }
};
REGISTER_COMPONENT(Bell, 0, [](auto& t) {
    t.Field("onRing", &Bell::onRing);
    // Makes the method callable by this name from a file; a call to a name not registered fails
    // the load.
    t.Operation("Ring", &Bell::Ring);
});

class SceneLoaderTest : public EngineTest {
protected:
    std::filesystem::path root;
    void SetUp() override {
        EngineTest::SetUp();
        // The test name in the path keeps tests of this fixture out of each other's folders.
        root = std::filesystem::temp_directory_path() /
               ("scene-loader-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an interrupted earlier run may have left under the same path. The folders
        // are then made before any Write, since opening a file stream does not create them.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "prefabs");
        SceneLoader::SetAssetRoot(root);
        // Inside a prefab, reference paths start below its root, hence "Lid"; in a scene file they
        // start at the scene, as in "Shop/RackA/Spot".
        Write("prefabs/Crate.json", R"({"name": "Crate", "components": [{"type": "Shelf", "spot": "Lid"}],
                                        "children": [{"name": "Lid", "position": [0, 1, 0]}]})");
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the loader lets go of the folder before it is deleted, and the
        // engine goes last.
        SceneLoader::SetAssetRoot({});
        std::filesystem::remove_all(root);
        EngineTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loader reads it. An existing file is replaced.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
};

TEST_F(SceneLoaderTest, BuildsObjectsFieldsReferencesAndPrefabInstances) {
    // RackA refers to "Shop/Box", which stands later in the file, so references must also work
    // forwards. The Box entry changes a prefab copy in three ways: keys of its own, a component
    // entry and "modify" for a child.
    Write("scenes/shop.json", R"({"objects": [
      {"name": "Shop", "children": [
        {"name": "RackA", "position": [1, 0, 2], "rotation": [0, 90, 0],
         "components": [{"type": "Shelf", "capacity": 12, "kind": "Milk", "tint": "#FF8000",
                         "rows": [{"tasks": 3, "reward": 1.5}], "spot": "Shop/RackA/Spot",
                         "neighbour": "Shop/Box", "goodsTemplate": "prefab:Crate"}],
         "children": [{"name": "Spot", "position": [0, 0, 1]}]},
        {"prefab": "Crate", "name": "Box", "scale": 2, "active": false,
         "components": [{"type": "Shelf", "capacity": 7}],
         "modify": {"Lid": {"position": [0, 3, 0]}}}
      ]}]})");
    ASSERT_TRUE(SceneLoader::LoadNamedScene("shop", scene()));
    GameObject* rack = scene().Find("Shop/RackA");
    ASSERT_NE(rack, nullptr);
    Shelf* s = rack->GetComponent<Shelf>();
    EXPECT_EQ(s->capacity, 12);
    EXPECT_EQ(s->kind, Kind::Milk);
    // The middle byte of #FF8000 is hex 80, which is 128 of 255.
    EXPECT_NEAR(s->tint.g, 128 / 255.0f, 1e-6f);
    ASSERT_EQ(s->rows.size(), 1u);
    EXPECT_EQ(s->rows[0].tasks, 3);
    EXPECT_EQ(s->spot.Get(), scene().Find("Shop/RackA/Spot")->transform());
    // A yaw of 90 degrees turns the spot's offset (0, 0, 1) into (1, 0, 0); added to the rack's x
    // of 1 this gives 2.
    EXPECT_NEAR(s->spot->position().x, 2.0f, 1e-5f) << "child placed through the rack's rotation";
    GameObject* box = scene().Find("Shop/Box");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->activeSelf());
    EXPECT_EQ(s->neighbour.Get(), box->GetComponent<Shelf>());
    EXPECT_EQ(box->GetComponent<Shelf>()->capacity, 7);
    EXPECT_EQ(box->GetComponents<Shelf>().size(), 1u) << "instance entries edit the copy's component";
    EXPECT_EQ(box->GetComponent<Shelf>()->spot.Get(), box->transform()->Find("Lid")) << "remapped into the copy";
    // "modify" replaces the prefab's height of 1; the scale of 2 on the box does not show in a
    // local position.
    EXPECT_FLOAT_EQ(box->transform()->Find("Lid")->localPosition().y, 3.0f);
    // A "prefab:" reference points at the shared template, which lives in the asset scene, not at
    // a copy placed in the shop.
    EXPECT_EQ(s->goodsTemplate.Get(), SceneLoader::Prefab("Crate"));
    EXPECT_EQ(s->goodsTemplate->scene(), &Engine::Get().assetScene());
}

TEST_F(SceneLoaderTest, ErrorsNameFileObjectAndField) {
    // The object text is one entry of the "objects" array; the expected text is what must follow
    // "bad.json: " in the message.
    struct Case {
        const char* object;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"name": "A", "components": [{"type": "Nope"}]})", "A: unknown component type Nope"},
        {R"({"name": "A", "components": [{"type": "Shelf", "capasity": 1}]})", "A: unknown field Shelf.capasity"},
        {R"({"name": "A", "components": [{"type": "Shelf", "capacity": "lots"}]})", "A: Shelf.capacity: expected a whole number"},
        {R"({"name": "A", "components": [{"type": "Shelf", "kind": "Pear"}]})", "A: Shelf.kind: unknown Kind value Pear"},
        {R"({"name": "A", "components": [{"type": "Shelf", "spot": "Nowhere/X"}]})", "A: Shelf.spot: reference to missing object \"Nowhere/X\""},
        {R"({"name": "A", "components": [{"type": "Shelf", "rows": [{"tasks": 1, "bonus": 2}]}]})", "A: Shelf.rows[0].bonus: unknown field of Row"},
        {R"({"name": "A", "components": [{"type": "Shelf", "counted": 2}]})", "A: Shelf.counted is run-time state"},
        {R"({"name": "A", "colour": 1})", "A: unknown key \"colour\""},
        {R"({"prefab": "Missing", "name": "B"})", "B: unknown or broken prefab Missing"},
        {R"({"name": "A", "position": [1, 2]})", "A: position: expected vec3"},
    };
    for (const Case& c : cases) {
        Write("scenes/bad.json", std::string(R"({"objects": [)") + c.object + "]}");
        Scene s("bad");
        s.SetDormant(true);
        std::vector<std::string> errors;
        Log::Capture cap;
        EXPECT_FALSE(SceneLoader::LoadNamedScene("bad", s, &errors)) << c.object;
        bool found = false;
        // One matching message is enough, and it may sit inside a longer text, so a leading path
        // or further errors do not fail the case.
        for (const auto& e : errors) found |= e.find(std::string("bad.json: ") + c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.object << " -> " << (errors.empty() ? "no error" : errors.back());
    }
    Write("scenes/broken.json", "{ not json");
    Scene s("broken");
    std::vector<std::string> errors;
    Log::Capture cap;
    EXPECT_FALSE(SceneLoader::LoadNamedScene("broken", s, &errors));
    // With an empty list, at(0) throws and the test fails cleanly, where plain indexing would be
    // undefined.
    EXPECT_NE(errors.at(0).find("not valid JSON"), std::string::npos);
}

// Files a careless copy or a hostile disk can put where a scene or template belongs: each
// fails to load with a message naming the file, and none crashes or hangs the loader.
TEST_F(SceneLoaderTest, HostileFilesFailWithAMessage) {
    std::string deep;
    // Each round opens an object and an array, closed again by the "]}" of the second loop, so the
    // text is well-formed JSON and only its depth is at fault.
    for (int i = 0; i < 50000; ++i) deep += R"({"name": "N", "children": [)";
    deep += R"({"name": "Leaf"})";
    for (int i = 0; i < 50000; ++i) deep += "]}";
    struct Case {
        const char* label;
        std::string scene;       // text of scenes/bad.json ("" makes it a folder)
        std::string crate;       // text of prefabs/Crate.json when not the fixture's ("" makes it a folder)
        const char* expected;
    };
    const std::string crateOk = R"({"name": "Crate"})";
    // The numbers fail at different stages. 1e400 is beyond a double, so the file as a whole is
    // refused; 1e300 and 1e39 fit a double but not a float, and 18446744073709551615 does not fit
    // an int, so these errors name the field.
    const Case cases[] = {
        {"number too large for JSON", R"({"objects": [{"name": "A", "components": [{"type": "Shelf", "capacity": 1e400}]}]})",
         crateOk, "bad.json: a number is out of range"},
        {"number too large for a float", R"({"objects": [{"name": "A", "components": [{"type": "Shelf", "rows": [{"reward": 1e300}]}]}]})",
         crateOk, "A: Shelf.rows[0].reward: number out of range"},
        {"whole number beyond int", R"({"objects": [{"name": "A", "components": [{"type": "Shelf", "capacity": 18446744073709551615}]}]})",
         crateOk, "A: Shelf.capacity: number out of range"},
        {"scale too large", R"({"objects": [{"name": "A", "scale": 1e300}]})", crateOk, "A: scale: number out of range"},
        {"position too large", R"({"objects": [{"name": "A", "position": [0, 1e39, 0]}]})", crateOk,
         "A: position: number out of range"},
        {"folder as scene", "", crateOk, "bad.json: is a folder"},
        {"folder as template", R"({"objects": [{"prefab": "Crate", "name": "C"}]})", "", "Crate.json: is a folder"},
        {"number too large in a template", R"({"objects": [{"prefab": "Crate", "name": "C"}]})",
         R"({"name": "Crate", "components": [{"type": "Shelf", "capacity": 1e400}]})", "Crate.json: a number is out of range"},
        {"deep nesting", R"({"objects": [)" + deep + "]}", crateOk, "nested more than 128 levels deep"},
    };
    for (const Case& c : cases) {
        // The previous case may have left a folder under this name, where no file could be
        // written, or a file where a folder is now needed.
        std::filesystem::remove_all(root / "scenes" / "bad.json");
        std::filesystem::remove_all(root / "prefabs" / "Crate.json");
        // Makes the loader read this case's Crate.json rather than reuse a template from the case
        // before.
        SceneLoader::ForgetPrefabs();
        if (c.scene.empty()) std::filesystem::create_directories(root / "scenes" / "bad.json");
        else Write("scenes/bad.json", c.scene);
        if (c.crate.empty()) std::filesystem::create_directories(root / "prefabs" / "Crate.json");
        else Write("prefabs/Crate.json", c.crate);
        Scene s("bad");
        s.SetDormant(true);
        std::vector<std::string> errors;
        Log::Capture cap;
        EXPECT_FALSE(SceneLoader::LoadNamedScene("bad", s, &errors)) << c.label;
        bool found = false;
        // The file name is part of the expected text where it matters, because a fault in a
        // template is reported under Crate.json and not under the scene.
        for (const auto& e : errors) found |= e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.label << " -> " << (errors.empty() ? "no error" : errors.front());
        std::vector<std::string> checked;
        // The same fault must also turn up when all files are checked, without naming the scene to
        // load.
        EXPECT_GE(SceneLoader::CheckAll(checked), 1) << c.label;
    }
}

TEST_F(SceneLoaderTest, CheckAllCountsBrokenFiles) {
    Write("scenes/good.json", R"({"objects": [{"prefab": "Crate", "name": "C"}]})");
    Write("prefabs/Bad.json", R"({"name": "Bad", "components": [{"type": "Shelf", "spot": "NoChild"}]})");
    std::vector<std::string> errors;
    Log::Capture cap;
    // Only Bad.json counts: the good scene and the fixture's Crate add nothing. No scene uses Bad,
    // so prefabs are checked in their own right.
    EXPECT_EQ(SceneLoader::CheckAll(errors), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Bad.json: Bad: Shelf.spot: reference to missing object \"NoChild\""), std::string::npos)
        << errors[0];
}

}  // namespace

namespace {

TEST_F(SceneLoaderTest, SceneCallsAreCheckedAtLoadAndRunInOrder) {
    // "Door#Bell" picks a component on an object, while plain "Lamp" means the object itself,
    // which "Hide" switches off.
    Write("scenes/calls.json", R"({"objects": [
      {"name": "Door", "components": [{"type": "Bell", "onRing": [
         {"target": "Door#Bell", "call": "Ring"}, {"target": "Lamp", "call": "Hide"}]}]},
      {"name": "Lamp"}]})");
    ASSERT_TRUE(SceneLoader::LoadNamedScene("calls", scene()));
    Bell* bell = scene().Find("Door")->GetComponent<Bell>();
    InvokeAll(bell->onRing);
    EXPECT_EQ(bell->rings, 1);
    EXPECT_FALSE(scene().Find("Lamp")->activeSelf());

    Write("scenes/typo.json", R"({"objects": [
      {"name": "Door", "components": [{"type": "Bell", "onRing": [{"target": "Door#Bell", "call": "Rnig"}]}]}]})");
    // Nothing is invoked here: the misspelt operation has to be caught while loading, not when the
    // bell first rings.
    Scene s("typo");
    std::vector<std::string> errors;
    Log::Capture cap;
    EXPECT_FALSE(SceneLoader::LoadNamedScene("typo", s, &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Door: Bell.onRing: Bell has no operation \"Rnig\""), std::string::npos) << errors[0];
}

}  // namespace
