#pragma once
// Small trolley worlds: a trolley template (a kinematic body with a trigger volume tagged
// "Trolly", a mover with a switched-off agent, a stand and a support point behind the handle,
// two hand targets and two basket slots), trolley bays laid out by a grid builder, the
// trolley ground with the HUD's alert button, and a player whose model carries the trolley
// train. The hub is made in the same batch as the managers it looks up.
#include <string>
#include <vector>

#include "anim/Animator.h"
#include "anim/CharacterRig.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "core/UiManager.h"
#include "items/ItemGridBuilder.h"
#include "items/TrollyArea.h"
#include "items/TrollyBatchHandler.h"
#include "items/TrollyController.h"
#include "nav/NavMeshAgent.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "player/AnimationController.h"
#include "player/PlayerController.h"
#include "scene/Engine.h"
#include "scene/Scene.h"
#include "shoppers/NPCMovement.h"
#include "shoppers/RandomGroundPosition.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"

// The parts every trolley test needs; mixed into fixtures of other families.
class TrollyWorld {
public:
    static constexpr int kSlots = 10;

    // The trolley template in the asset scene (built once per test).
    GameObject* TrollyTemplate() {
        if (template_) return template_;
        Scene& a = Engine::Get().assetScene();
        GameObject* root = a.CreateObject("Trolly");
        root->SetTag("Trolly");
        auto* body = root->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* box = root->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {0.6f, 1.0f, 0.9f};
        box->center = {0, 0.5f, 0};
        auto* agent = root->AddComponent<NavMeshAgent>();
        agent->speed = 3.5f;
        agent->stoppingDistance = 0.1f;
        agent->SetEnabled(false);
        auto* mover = root->AddComponent<NPCMovement>();
        Transform* stand = a.CreateObject("StandPos", root->transform())->transform();
        stand->SetLocalPosition({0, 0, -0.8f});
        Transform* support = a.CreateObject("SupportPos", root->transform())->transform();
        support->SetLocalPosition({0, 0, -0.8f});
        Transform* handle = a.CreateObject("Handle", root->transform())->transform();
        handle->SetLocalPosition({0, 1.0f, -0.5f});
        Transform* left = a.CreateObject("L_Hand", handle)->transform();
        left->SetLocalPosition({-0.2f, 0, 0});
        Transform* right = a.CreateObject("R_Hand", handle)->transform();
        right->SetLocalPosition({0.2f, 0, 0});
        Transform* slot0 = a.CreateObject("Slot0", root->transform())->transform();
        slot0->SetLocalPosition({0, 0.6f, 0});
        Transform* slot1 = a.CreateObject("Slot1", root->transform())->transform();
        slot1->SetLocalPosition({0, 0.6f, 0.2f});
        auto* trolly = root->AddComponent<TrollyController>();
        trolly->npcMovement.Reset(mover);
        trolly->customerStandPos.Reset(stand);
        trolly->customerSupportPos.Reset(support);
        trolly->L_Hand.Reset(left);
        trolly->R_Hand.Reset(right);
        trolly->basketSlots = {Ref<Transform>(slot0), Ref<Transform>(slot1)};
        trolly->itemStackerSetting.maxCapacity = 2;
        template_ = root;
        return root;
    }

    // A trolley standing at `at` in the active scene, with no flag set (abandoned).
    TrollyController* Abandoned(const glm::vec3& at) {
        GameObject* go = Instantiate(TrollyTemplate(), at, glm::quat(1, 0, 0, 0));
        return go->GetComponent<TrollyController>();
    }

    // A bay at `at` of `slots` slots in two rows of five (one row for five or fewer), 0.6 m
    // apart along -z, with a trigger volume tagged "TrollyArea" and a save configuration.
    // The caller builds it inside a batch (or lets it wake on its own).
    TrollyArea* AddArea(const std::string& name, const glm::vec3& at, int capacity = kSlots, int slots = kSlots,
                        bool withTemplate = true, bool withGrid = true) {
        Scene& s = Engine::Get().scene();
        GameObject* go = s.CreateObject(name);
        go->SetTag("TrollyArea");
        go->transform()->SetPosition(at);
        auto* volume = go->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        volume->size = {3, 2, 4};
        volume->center = {0.5f, 1, -1.2f};
        auto* area = go->AddComponent<TrollyArea>();
        area->maxCapacity = capacity;
        if (withTemplate) area->trollyPrefab = TrollyTemplate();
        if (withGrid) {
            GameObject* grid = s.CreateObject("Grid", go->transform());
            auto* builder = grid->AddComponent<ItemGridBuilder>();
            builder->parentTransform = grid->transform();
            builder->gridData.selectedPatternType =
                slots > 5 ? GridPatternType::FiveSingleLine : GridPatternType::Single;
            builder->gridData.forwardLayerCount = slots > 5 ? 2 : 1;
            builder->gridData.layeringDirection = LayeringDirection::Right;
            builder->gridData.forwardLayerSpacing = 1.0f;
            builder->gridData.rowSpacing = -0.6f;
            builder->gridData.scale = {1, 1, 1};
            if (slots <= 5 && slots > 1) {
                builder->gridData.selectedPatternType = GridPatternType::Single;
                builder->gridData.forwardLayerCount = slots;
            }
        }
        auto* save = go->AddComponent<SaveDataComponent>();
        SaveDataComponent::ComponentDataEntry e;
        e.component.Reset(area);
        e.saveableFields = {"bIsUnlocked"};
        save->componentEntries.push_back(e);
        return area;
    }

    // The trolley ground: a trigger volume of 6 x 2 x 6 around `at` on the floor.
    RandomGroundPosition* AddGround(const glm::vec3& at) {
        GameObject* go = Engine::Get().scene().CreateObject("TrolleyGround");
        go->transform()->SetPosition(at);
        auto* volume = go->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        volume->size = {6, 2, 6};
        volume->center = {0, 1, 0};
        auto* ground = go->AddComponent<RandomGroundPosition>();
        ground->targetCollider.Reset(volume);
        return ground;
    }

    // The HUD manager with the trolley alert button (hidden, with one child as in the HUD).
    UiManager* AddHudAlert() {
        Scene& s = Engine::Get().scene();
        auto* ui = s.CreateObject("Hud")->AddComponent<UiManager>();
        GameObject* button = s.CreateObject("TrollyAlert");
        auto* alert = button->AddComponent<Button>();
        s.CreateObject("Inner", button->transform())->SetActive(false);
        button->SetActive(false);
        ui->trollyAlart.Reset(alert);
        return ui;
    }

    // A walkable floor collider with its top at y = 0.
    void AddFloorBox() {
        GameObject* floor = Engine::Get().scene().CreateObject("FloorBox");
        floor->transform()->SetPosition({0, -0.5f, 0});
        floor->AddComponent<BoxCollider>()->size = {200, 1, 200};
    }

    // The trolley visual in the asset scene: [0] basket, [1] handle holding the hands.
    GameObject* VisualTemplate() {
        Scene& a = Engine::Get().assetScene();
        GameObject* root = a.CreateObject("TrollyVisual");
        a.CreateObject("Basket", root->transform());
        Transform* handle = a.CreateObject("Handle", root->transform())->transform();
        handle->SetLocalPosition({0, 1.0f, -0.45f});
        a.CreateObject("L_Hand", handle)->transform()->SetLocalPosition({-0.2f, 0, 0});
        a.CreateObject("R_Hand", handle)->transform()->SetLocalPosition({0.2f, 0, 0});
        return root;
    }

    struct Pusher {
        GameObject* root = nullptr;
        PlayerController* controller = nullptr;
        TrollyBatchHandler* train = nullptr;
        BoxCollider* volume = nullptr;
        GameObject* fullSign = nullptr;
    };
    // A player (kinematic body, controller, character model) whose model carries the train:
    // `visuals` trolley visuals 0.5 m apart, room for `capacity`, a 1 x 1.2 x 1 trigger
    // volume growing 0.4 m per trolley. Built in the caller's batch.
    Pusher AddPusher(const glm::vec3& at, int visuals = 5, int capacity = 5) {
        Scene& s = Engine::Get().scene();
        Pusher p;
        p.root = s.CreateObject("Player");
        p.root->SetTag("Player");
        p.root->transform()->SetPosition(at);
        auto* body = p.root->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->constraints = Rigidbody::kFreezeRotation;
        auto* feet = p.root->AddComponent<BoxCollider>();
        feet->size = {0.6f, 1.8f, 0.6f};
        feet->center = {0, 0.9f, 0};
        GameObject* model = CharacterRig::Build(s, p.root->transform(), CharacterLook{});
        model->AddComponent<Animator>();
        model->AddComponent<AnimationController>();
        p.controller = p.root->AddComponent<PlayerController>();
        GameObject* holder = s.CreateObject("TrollyStack", model->transform());
        holder->transform()->SetLocalPosition({0, 0, -0.6f});
        p.volume = holder->AddComponent<BoxCollider>();
        p.volume->isTrigger = true;
        p.volume->size = {1.0f, 1.2f, 1.0f};
        p.volume->center = {0, 0.6f, 1.0f};
        GameObject* base = s.CreateObject("TrollyBase", holder->transform());
        base->transform()->SetLocalPosition({0, 0, 0.5f});
        auto* baseBody = base->AddComponent<Rigidbody>();
        baseBody->isKinematic = true;
        p.fullSign = s.CreateObject("TrollyFull", holder->transform());
        p.fullSign->SetActive(false);
        p.train = holder->AddComponent<TrollyBatchHandler>();
        p.train->trollyCollider.Reset(p.volume);
        p.train->numberOfEmptyObj = static_cast<float>(visuals);
        p.train->stackingSpacesPerObj = 0.5f;
        p.train->stackingAxis = LayeringDirection::Forward;
        p.train->baseStackingRigidbody.Reset(baseBody);
        p.train->emptyStackingObj = VisualTemplate();
        p.train->maxCapacity = capacity;
        p.train->fullIndicatorCanvas.Reset(p.fullSign);
        p.train->showFullIndicator = true;
        return p;
    }

    // Parked trolleys of an area, by the slot each sits in (-1: not in a slot of the area).
    static std::vector<int> SlotIndices(const TrollyArea* area) {
        std::vector<int> out;
        for (const auto& t : area->currentTrollys) {
            int index = -1;
            for (std::size_t i = 0; i < area->trollySlots.size(); ++i)
                if (t && t->transform()->parent() == area->trollySlots[i].Get()) index = static_cast<int>(i);
            out.push_back(index);
        }
        return out;
    }

    // Every trolley (TrollyController) alive in the active scene, active or hidden.
    static int TrollysInScene() {
        int n = 0;
        for (TrollyController* t : Engine::Get().scene().FindAll<TrollyController>(true))
            if (!t->gameObject()->isDestroying()) ++n;
        return n;
    }

private:
    GameObject* template_ = nullptr;
};

class TrollyTest : public EngineTest, public TrollyWorld {
protected:
    KeyValueStore& store = KeyValueStore::Instance();

    // The active scene, which a test may replace (a restart) with Engine::Get().NewScene().
    Scene& scene() { return Engine::Get().scene(); }

    void SetUp() override {
        EngineTest::SetUp();
        store.Close();  // memory only
        store.DeleteAll();
        PhysicsWorld::ResetLayerCollisions();
        PlayerController::bIsCarrying = false;
        PlayerController::bIsCarryingTrolly = false;
    }
    void TearDown() override {
        store.DeleteAll();
        PlayerController::bIsCarrying = false;
        PlayerController::bIsCarryingTrolly = false;
        EngineTest::TearDown();
    }
};
