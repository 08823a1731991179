/*
 * Checks which component callbacks the engine runs, and in what order, as objects are created,
 * switched on and off, stepped and destroyed. Probe components append "object.callback" strings to
 * one list shared by the whole file. A test changes the scene or runs a Frame, then drains the
 * list with Take and compares it with the exact sequence expected, so a comparison covers only
 * what happened since the last drain. Frame lengths matter: 0.02 brings a physics step and with it
 * FixedUpdate, while the shorter frames used here bring none.
 */
#include <string>
#include <vector>

#include "scene/Reflection.h"
#include "support/EngineFixture.h"

namespace {

// Outlives the single test, so the fixture empties it before each one.
std::vector<std::string> g_calls;

// Records every lifecycle callback with its object's name.
class Probe : public Component {
public:
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnApplicationPause(bool p) override { Log(p ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Log("Quit"); }
    // The text is built at the moment of the call and owned by the list, so entries stay readable
    // after their object is destroyed.
    void Log(const char* what) { g_calls.push_back(name() + "." + what); }
};

class FirstProbe : public Probe {};  // registered with an earlier execution order

REGISTER_COMPONENT(Probe, 0, [](auto&) {});
// A lower order runs earlier: with -100 against 0, a FirstProbe created after a Probe still comes
// before it.
REGISTER_COMPONENT(FirstProbe, -100, [](auto&) {});

class LifecycleTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Cleared after the base set-up, so the first Take of a test holds nothing from before its
        // body.
        g_calls.clear();
    }
    // Hands over the recorded calls and leaves the list empty in one step; a second Take with
    // nothing in between returns an empty list.
    std::vector<std::string> Take() { return std::exchange(g_calls, {}); }
};

using V = std::vector<std::string>;

TEST_F(LifecycleTest, CallbacksRunInDocumentedOrder) {
    GameObject* a = scene().CreateObject("A");
    a->AddComponent<Probe>();
    // Outside a batch, adding a component to an active object wakes it before AddComponent
    // returns; Start is left to the next frame.
    EXPECT_EQ(Take(), (V{"A.Awake", "A.OnEnable"}));
    Frame(0.02f);
    EXPECT_EQ(Take(), (V{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
    Frame(0.01f);  // no physics step due
    EXPECT_EQ(Take(), (V{"A.Update", "A.LateUpdate"}));
    Engine::Get().SendApplicationPause(true);
    Engine::Get().SendApplicationQuit();
    EXPECT_EQ(Take(), (V{"A.Pause", "A.Quit"}));
    scene().Destroy(a);
    EXPECT_TRUE(Take().empty()) << "Destroy waits for the end of the frame";
    // The last two frames add up to 0.015, less than the 0.02 that gave a step, so no FixedUpdate
    // is expected. The object still gets its Update and LateUpdate before it goes.
    Frame(0.005f);
    EXPECT_EQ(Take(), (V{"A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(LifecycleTest, BatchWakesByExecutionOrderThenCreation) {
    scene().BeginBatch();
    scene().CreateObject("B")->AddComponent<Probe>();
    scene().CreateObject("Hub")->AddComponent<FirstProbe>();
    scene().CreateObject("C")->AddComponent<Probe>();
    EXPECT_TRUE(Take().empty());
    scene().EndBatch();
    // Awake and OnEnable run as a pair for one object before the next is woken, not as two passes
    // over the batch.
    EXPECT_EQ(Take(), (V{"Hub.Awake", "Hub.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"}));
    Frame(0.001f);
    EXPECT_EQ(Take(), (V{"Hub.Start", "B.Start", "C.Start", "Hub.Update", "B.Update", "C.Update", "Hub.LateUpdate",
                         "B.LateUpdate", "C.LateUpdate"}));
}

TEST_F(LifecycleTest, ActivationRunsCallbacksSynchronouslyAndReEnters) {
    GameObject* parent = scene().CreateObject("P");
    GameObject* child = scene().CreateObject("K", parent->transform());
    parent->SetActive(false);
    child->AddComponent<Probe>();
    EXPECT_TRUE(Take().empty()) << "an inactive object is not woken";
    EXPECT_FALSE(child->activeInHierarchy());
    // The first activation brings the Awake held back above; the later off and on run only
    // OnDisable and OnEnable.
    parent->SetActive(true);
    EXPECT_EQ(Take(), (V{"K.Awake", "K.OnEnable"}));
    // Off and on again in one call sequence re-runs the reactions (staged show relies on it).
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(Take(), (V{"K.OnDisable", "K.OnEnable"}));
    child->GetComponent<Probe>()->SetEnabled(false);
    // Disabling twice checks that a call changing nothing logs nothing: one OnDisable is expected,
    // not two.
    child->GetComponent<Probe>()->SetEnabled(false);
    EXPECT_EQ(Take(), (V{"K.OnDisable"}));
    Frame(0.001f);
    EXPECT_TRUE(Take().empty()) << "a disabled component gets no Start or Update";
    child->GetComponent<Probe>()->SetEnabled(true);
    Frame(0.001f);
    EXPECT_EQ(Take(), (V{"K.OnEnable", "K.Start", "K.Update", "K.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyedReferencesReadEmpty) {
    GameObject* a = scene().CreateObject("A");
    GameObject* child = scene().CreateObject("Child", a->transform());
    Probe* p = child->AddComponent<Probe>();
    Ref<Probe> ref(p);
    Ref<GameObject> goRef(a);
    ASSERT_TRUE(ref);
    Take();
    scene().DestroyImmediate(a);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(goRef);
    EXPECT_TRUE(ref.IsDangling());
    // The root carries no Probe, so only the child reports; its callbacks have run by the time
    // DestroyImmediate returns.
    EXPECT_EQ(Take(), (V{"Child.OnDisable", "Child.OnDestroy"}));
    EXPECT_TRUE(scene().roots().empty());
    Frame();
    EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, ComponentsCreatedDuringUpdateStartNextFrame) {
    struct Spawner : Component {
        void Update() override {
            // The flag limits this to one object; without it the second frame would add another
            // and its wake calls would spoil the expected list.
            if (!done) scene()->CreateObject("Late")->AddComponent<Probe>();
            done = true;
        }
        bool done = false;
    };
    scene().CreateObject("S")->AddComponent<Spawner>();
    Frame(0.001f);
    EXPECT_EQ(Take(), (V{"Late.Awake", "Late.OnEnable"})) << "no LateUpdate before Start";
    Frame(0.001f);
    EXPECT_EQ(Take(), (V{"Late.Start", "Late.Update", "Late.LateUpdate"}));
}

TEST_F(LifecycleTest, PhasesVisitOnlyOverridersInOrder) {
    // One class per phase it overrides, a class overriding nothing, and one inheriting an
    // override: each runs only its phases, in execution order then creation order.
    struct LateOnly : Component {
        void LateUpdate() override { g_calls.push_back(name() + ".LateUpdate"); }
    };
    struct Plain : Component {};
    struct Inherits : Probe {};
    scene().CreateObject("A")->AddComponent<Probe>();
    scene().CreateObject("B")->AddComponent<LateOnly>();
    // None of these overrides a callback, so if they were kept in the Update phase the list size
    // checked below would be far above 3.
    for (int i = 0; i < 50; ++i) scene().CreateObject("Plain")->AddComponent<Plain>();
    scene().CreateObject("C")->AddComponent<Inherits>();
    scene().CreateObject("Hub")->AddComponent<FirstProbe>();
    Take();
    Frame(0.02f);
    EXPECT_EQ(Take(), (V{"Hub.Start", "A.Start", "C.Start", "Hub.FixedUpdate", "A.FixedUpdate", "C.FixedUpdate",
                         "Hub.Update", "A.Update", "C.Update", "Hub.LateUpdate", "A.LateUpdate", "B.LateUpdate",
                         "C.LateUpdate"}));
    Frame(0.001f);
    EXPECT_EQ(Take(), (V{"Hub.Update", "A.Update", "C.Update", "Hub.LateUpdate", "A.LateUpdate", "B.LateUpdate",
                         "C.LateUpdate"}));
    EXPECT_EQ(scene().updateListSize(), 3u) << "only the three Update overriders stay in the Update phase";
    // A new component of a class already known to have no Update never enters that phase,
    // and one added later still runs in its creation place.
    GameObject* late = scene().CreateObject("D");
    late->AddComponent<Plain>();
    late->AddComponent<Probe>();
    Frame(0.001f);
    Take();
    // Three before plus the new Probe on D; the Plain added beside it does not count.
    EXPECT_EQ(scene().updateListSize(), 4u);
    late->GetComponent<Probe>()->SetEnabled(false);
    Frame(0.001f);
    EXPECT_EQ(Take(), (V{"D.OnDisable", "Hub.Update", "A.Update", "C.Update", "Hub.LateUpdate", "A.LateUpdate",
                         "B.LateUpdate", "C.LateUpdate"}));
    late->GetComponent<Probe>()->SetEnabled(true);
    Frame(0.001f);
    // D takes its old place after C, and there is no second Start because it already started in
    // the frame before it was disabled.
    EXPECT_EQ(Take(), (V{"D.OnEnable", "Hub.Update", "A.Update", "C.Update", "D.Update", "Hub.LateUpdate",
                         "A.LateUpdate", "B.LateUpdate", "C.LateUpdate", "D.LateUpdate"}));
}

TEST_F(LifecycleTest, FindAllListsDerivedClassesInRunOrder) {
    auto names = [](const std::vector<Probe*>& list) {
        V out;
        for (Probe* p : list) out.push_back(p->name());
        return out;
    };
    scene().CreateObject("B")->AddComponent<Probe>();
    scene().CreateObject("Hub")->AddComponent<FirstProbe>();
    GameObject* off = scene().CreateObject("Off");
    off->AddComponent<Probe>();
    off->SetActive(false);
    EXPECT_EQ(names(scene().FindAll<Probe>(true)), (V{"B", "Hub", "Off"})) << "not merged yet: creation order";
    Frame(0.001f);
    EXPECT_EQ(names(scene().FindAll<Probe>(true)), (V{"Hub", "B", "Off"})) << "merged: execution order first";
    // Without the true argument the inactive "Off" is left out.
    EXPECT_EQ(names(scene().FindAll<Probe>()), (V{"Hub", "B"}));
    scene().CreateObject("New")->AddComponent<Probe>();
    EXPECT_EQ(names(scene().FindAll<Probe>()), (V{"Hub", "B", "New"})) << "the newly added come last";
    // Every component of a class gone, then a new one: the class is found again.
    GameObject* hub = scene().Find("Hub");
    scene().Destroy(hub);
    // Destroy takes effect at the end of a frame, so the count of zero needs this one. It also
    // merges "New" into the ordered list.
    Frame(0.001f);
    EXPECT_EQ(scene().FindAll<FirstProbe>(true).size(), 0u);
    scene().CreateObject("Hub2")->AddComponent<FirstProbe>();
    // Hub2 comes last despite its order of -100, because no frame has merged it yet.
    EXPECT_EQ(names(scene().FindAll<Probe>()), (V{"B", "New", "Hub2"}));
    EXPECT_EQ(scene().FindAll<FirstProbe>().size(), 1u);
}

TEST_F(LifecycleTest, FindFirstActiveSkipsInactive) {
    GameObject* a = scene().CreateObject("A");
    a->AddComponent<Probe>();
    a->SetActive(false);
    GameObject* b = scene().CreateObject("B");
    Probe* pb = b->AddComponent<Probe>();
    // The first object has a Probe but is inactive, so the search must pass over it; once the
    // second is off too, nothing is left to find.
    EXPECT_EQ(FindFirstActive<Probe>(), pb);
    b->SetActive(false);
    EXPECT_EQ(FindFirstActive<Probe>(), nullptr);
}

}  // namespace
