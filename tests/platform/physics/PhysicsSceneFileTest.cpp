/*
 * Loads physics components from scene JSON through a temporary file and compares the fields with
 * what was written. The scene is then stepped once, to show that the loaded joint links up and
 * takes part in the simulation. Other tests cover a misspelt field, a value of the wrong type, and
 * a copy made from a template kept in the asset scene.
 */
#include <filesystem>
#include <fstream>

#include "physics/SpringJoint.h"
#include "platform/physics/PhysicsTest.h"
#include "scene/SceneLoader.h"

namespace {

class PhysicsSceneFileTest : public PhysicsTest {
protected:
    // The test's name is part of the path, so tests of this fixture do not share a directory. It
    // is made here because Load writes straight into it.
    void SetUp() override {
        PhysicsTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("physics-scene-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // With an error_code a failed delete is ignored instead of throwing.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        PhysicsTest::TearDown();
    }
    bool Load(const std::string& json, std::vector<std::string>& errors) {
        std::filesystem::path file = dir_ / "scene.json";
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is read.
        std::ofstream(file) << json;
        return SceneLoader::LoadSceneFile(file, scene(), &errors);
    }
    std::filesystem::path dir_;
};

TEST_F(PhysicsSceneFileTest, SceneFilesSetEveryPhysicsField) {
    std::vector<std::string> errors;
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "Hands", "components": [{"type": "Rigidbody", "isKinematic": true}]},
      {"name": "Slot", "position": [0, 1, 0], "components": [
        {"type": "Rigidbody", "mass": 0.2, "drag": 3, "angularDrag": 0.5, "useGravity": false,
         "constraints": 56, "inertiaTensor": [1, 2, 3]},
        {"type": "SpringJoint", "connectedBody": "Hands", "anchor": [0, -0.1, 0], "connectedAnchor": [0, 0.9, 0],
         "autoConfigureConnectedAnchor": false, "spring": 80, "damper": 1, "angularSpring": 5,
         "angularDamper": 0.5, "linearLimit": 0.4, "angularLimit": 30, "enableCollision": true},
        {"type": "BoxCollider", "isTrigger": true, "center": [0, 0.5, 0], "size": [1, 2, 3]},
        {"type": "SphereCollider", "radius": 0.7},
        {"type": "CapsuleCollider", "radius": 0.3, "height": 1.5, "direction": 2}]}
    ]})",
                     errors))
        << (errors.empty() ? "" : errors[0]);
    GameObject* slot = scene().Find("Slot");
    ASSERT_NE(slot, nullptr);
    auto* rb = slot->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(rb->mass, 0.2f);
    EXPECT_FLOAT_EQ(rb->drag, 3);
    EXPECT_FLOAT_EQ(rb->angularDrag, 0.5f);
    EXPECT_FALSE(rb->useGravity);
    // The file stores the flags as a plain number, 56 = 8 + 16 + 32, so renumbering the constants
    // would change the meaning of saved scenes.
    EXPECT_EQ(rb->constraints, Rigidbody::kFreezeRotation);
    EXPECT_EQ(rb->inertiaTensor, glm::vec3(1, 2, 3));
    auto* j = slot->GetComponent<SpringJoint>();
    // The file names an object, and the reference has to end up at that object's Rigidbody.
    EXPECT_EQ(j->connectedBody.Get(), scene().Find("Hands")->GetComponent<Rigidbody>());
    EXPECT_EQ(j->anchor, glm::vec3(0, -0.1f, 0));
    EXPECT_EQ(j->connectedAnchor, glm::vec3(0, 0.9f, 0));
    EXPECT_FALSE(j->autoConfigureConnectedAnchor);
    EXPECT_FLOAT_EQ(j->spring, 80);
    EXPECT_FLOAT_EQ(j->damper, 1);
    EXPECT_FLOAT_EQ(j->angularSpring, 5);
    EXPECT_FLOAT_EQ(j->angularDamper, 0.5f);
    EXPECT_FLOAT_EQ(j->linearLimit, 0.4f);
    EXPECT_FLOAT_EQ(j->angularLimit, 30);
    EXPECT_TRUE(j->enableCollision);
    auto* box = slot->GetComponent<BoxCollider>();
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->center, glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(box->size, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(slot->GetComponent<SphereCollider>()->radius, 0.7f);
    auto* cap = slot->GetComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(cap->radius, 0.3f);
    EXPECT_FLOAT_EQ(cap->height, 1.5f);
    EXPECT_EQ(cap->direction, 2);

    // Loaded bodies are live: the joint links up at the first step.
    Step();
    EXPECT_TRUE(j->isLinked());
    // The collider finds its body on the same object without a reference in the file.
    EXPECT_EQ(box->attachedRigidbody(), rb);
}

TEST_F(PhysicsSceneFileTest, UnknownFieldsAndWrongTypesAreRejected) {
    Log::Capture quiet;
    std::vector<std::string> errors;
    EXPECT_FALSE(Load(R"({"objects": [{"name": "Crate", "components": [{"type": "BoxCollider", "sise": [1, 1, 1]}]}]})",
                      errors));
    // The check stops the test here, as errors[0] on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("sise"), std::string::npos) << errors[0];
    // Emptied so that errors[0] comes from the second file.
    errors.clear();
    EXPECT_FALSE(Load(R"({"objects": [{"name": "Ball", "components": [{"type": "SphereCollider", "radius": "big"}]}]})",
                      errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("radius"), std::string::npos) << errors[0];
}

TEST_F(PhysicsSceneFileTest, InstantiatedCopiesKeepTheirColliderSettings) {
    // The asset scene holds the template apart from the active scene; the copy registers its
    // collider on its own, while size and trigger flag come from the template.
    GameObject* tmpl = Engine::Get().assetScene().CreateObject("Crate");
    auto* box = tmpl->AddComponent<BoxCollider>();
    box->size = {2, 1, 1};
    box->isTrigger = true;
    EXPECT_FALSE(box->isRegistered()) << "templates never join a world";
    GameObject* copy = Instantiate(tmpl, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    auto* cbox = copy->GetComponent<BoxCollider>();
    EXPECT_TRUE(cbox->isRegistered());
    EXPECT_EQ(cbox->size, glm::vec3(2, 1, 1));
    EXPECT_TRUE(cbox->isTrigger);
    // The bounds follow the position given to Instantiate, not the template's.
    EXPECT_NEAR(cbox->bounds().center.x, 5.0f, 1e-5f);
}

}  // namespace
