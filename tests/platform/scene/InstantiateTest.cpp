/*
 * Copies object trees from the asset scene into the running scene and checks their references,
 * values and wake-up. Linker holds a reference into the tree, one out of it, a list of references
 * and a plain number, all registered as fields. References to something inside the copied tree
 * must point at the copy's counterpart, while others keep their target.
 */
#include "scene/Reflection.h"
#include "support/EngineFixture.h"

namespace {

class Linker : public Component {
public:
    Ref<Transform> slot;
    Ref<GameObject> outside;
    std::vector<Ref<Linker>> peers;
    float speed = 1;
    int awakeCount = 0;
    void Awake() override { ++awakeCount; }
};
// The counter of Awake calls is not registered, so it is no part of the described fields and each
// instance counts its own wake-ups.
REGISTER_COMPONENT(Linker, 0, [](auto& t) {
    t.Field("slot", &Linker::slot);
    t.Field("outside", &Linker::outside);
    t.Field("peers", &Linker::peers);
    t.Field("speed", &Linker::speed);
});

using InstantiateTest = EngineTest;

TEST_F(InstantiateTest, RemapsInnerReferencesAndKeepsOuterOnes) {
    Scene& assets = Engine::Get().assetScene();
    GameObject* world = scene().CreateObject("World");
    GameObject* tmpl = assets.CreateObject("Shopper");
    GameObject* hand = assets.CreateObject("Hand", tmpl->transform());
    hand->transform()->SetLocalPosition({0.5f, 1, 0});
    Linker* l = tmpl->AddComponent<Linker>();
    Linker* inner = hand->AddComponent<Linker>();
    l->slot = hand->transform();
    l->outside = world;
    // Points at a child's component and at itself, so the list covers both directions inside the
    // tree and its order can be checked.
    l->peers = {inner, l};
    l->speed = 4;
    EXPECT_EQ(l->awakeCount, 0) << "templates never wake";

    // glm takes w first, so this quaternion is no rotation at all.
    GameObject* copy = Instantiate(tmpl, glm::vec3(3, 0, 0), glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->scene(), &scene());
    Linker* cl = copy->GetComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->awakeCount, 1);
    EXPECT_EQ(cl->speed, 4);
    // Still pointing at the template's Hand would mean the reference was copied without being
    // remapped.
    EXPECT_EQ(cl->slot.Get(), copy->transform()->Find("Hand"));
    // World is not part of the template tree, so the copy refers to the very same object.
    EXPECT_EQ(cl->outside.Get(), world);
    ASSERT_EQ(cl->peers.size(), 2u);
    EXPECT_EQ(cl->peers[0].Get(), copy->transform()->Find("Hand")->gameObject()->GetComponent<Linker>());
    EXPECT_EQ(cl->peers[1].Get(), cl);
    // The root was placed at x = 3 and Hand sits 0.5 beside it: 3.5.
    EXPECT_NEAR(copy->transform()->Find("Hand")->position().x, 3.5f, 1e-5f);

    // Changing the template at run time changes later copies only.
    l->speed = 9;
    GameObject* second = Instantiate(tmpl);
    EXPECT_EQ(second->GetComponent<Linker>()->speed, 9);
    // The first copy has its own value and does not follow the template.
    EXPECT_EQ(cl->speed, 4);
}

TEST_F(InstantiateTest, InactiveTemplateGivesInactiveCopyWokenOnActivation) {
    GameObject* tmpl = Engine::Get().assetScene().CreateObject("T");
    tmpl->AddComponent<Linker>();
    tmpl->SetActive(false);
    GameObject* copy = Instantiate(tmpl);
    EXPECT_FALSE(copy->activeSelf());
    // The copy belongs to the running scene but takes over the inactive state, so Awake waits for
    // the activation below.
    EXPECT_EQ(copy->GetComponent<Linker>()->awakeCount, 0);
    copy->SetActive(true);
    EXPECT_EQ(copy->GetComponent<Linker>()->awakeCount, 1);
}

}  // namespace
