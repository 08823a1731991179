#pragma once
// Building blocks for the shopper tests, all made in code: a walkable floor, walking
// characters with a real navigation agent, animator and animation controller, shoppers,
// goods, a shop rack with stand places, a desk with its queue, money pile, service zone and
// hireable cashier, the desk manager with its bag, the shopper pool, and the hub.
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "anim/Animator.h"
#include "anim/CharacterRig.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "core/SmoothCounter.h"
#include "items/ItemGridBuilder.h"
#include "items/Items.h"
#include "items/PublicRack.h"
#include "nav/NavMeshAgent.h"
#include "nav/NavMeshFloor.h"
#include "physics/BoxCollider.h"
#include "player/AnimationController.h"
#include "player/OnTrigger.h"
#include "player/PlayerController.h"
#include "render/ParticleSystem.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "shoppers/Casher.h"
#include "shoppers/CasherBot.h"
#include "shoppers/CasherManager.h"
#include "shoppers/CashParticle.h"
#include "shoppers/Customer.h"
#include "shoppers/EmojisController.h"
#include "shoppers/MoneyBox.h"
#include "shoppers/NPCMovement.h"
#include "shoppers/NpcUpdater.h"
#include "shoppers/PoolingManager.h"
#include "shoppers/WaitingQueue.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "ui/Image.h"
#include "ui/Text.h"

class ShopperTest : public EngineTest {
protected:
    // Shoppers walking up a line keep clear of each other and stop a little short of their
    // places; the shopper template stops this far from its target.
    static constexpr float kShopperStop = 0.45f;
    static constexpr float kNear = kShopperStop + 0.05f;

    void SetUp() override {
        EngineTest::SetUp();
        KeyValueStore::Instance().Close();  // memory only
        KeyValueStore::Instance().DeleteAll();
        scene().CreateObject("NpcUpdater")->AddComponent<NpcUpdater>();
    }
    void TearDown() override {
        KeyValueStore::Instance().DeleteAll();
        EngineTest::TearDown();
    }

    // The active scene, which a test may replace (a restart) with Engine::Get().NewScene().
    Scene& scene() { return Engine::Get().scene(); }
    Scene& assets() { return Engine::Get().assetScene(); }

    // Starts over on an empty scene with an empty store kept: what a restart of the app is.
    void Restart() {
        Engine::Get().Reset();
        Engine::Get().NewScene("Restart");
        scene().CreateObject("NpcUpdater")->AddComponent<NpcUpdater>();
    }

    // Builds everything `body` makes in one batch, so that the hub wakes first and finds the
    // managers made with it.
    void Build(const std::function<void()>& body) {
        scene().BeginBatch();
        body();
        scene().EndBatch();
    }

    // A floor whose top face is at y = 0, centred at the origin.
    NavMeshFloor* AddFloor(float width = 40.0f, float depth = 40.0f) {
        auto* f = scene().CreateObject("Floor")->AddComponent<NavMeshFloor>();
        f->center = {0.0f, -0.1f, 0.0f};
        f->size = {width, 0.2f, depth};
        return f;
    }

    // A character model (rig, animator, animation controller) under `parent`.
    static AnimationController* AddModel(Transform* parent) {
        GameObject* model = CharacterRig::Build(*parent->gameObject()->scene(), parent, CharacterLook{});
        model->AddComponent<Animator>();
        return model->AddComponent<AnimationController>();
    }

    // A walking character standing at `at`: agent, mover and model; Init has run.
    NPCMovement* AddWalker(const std::string& name, const glm::vec3& at, Transform* parent = nullptr) {
        GameObject* go = scene().CreateObject(name, parent);
        go->transform()->SetPosition(at);
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->stoppingDistance = 0.1f;
        agent->speed = 3.5f;
        AddModel(go->transform());
        auto* mover = go->AddComponent<NPCMovement>();
        mover->Init();
        return mover;
    }

    // A shopper in scene `s` with two carried slots, a hand pose for the bag, a banknote to
    // show while paying and two instant and two queue icons.
    static Customer* BuildShopper(Scene& s, const std::string& name, Transform* parent = nullptr) {
        GameObject* go = s.CreateObject(name, parent);
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->stoppingDistance = kShopperStop;
        agent->speed = 3.5f;
        AddModel(go->transform());
        go->AddComponent<NPCMovement>();
        Transform* slot0 = s.CreateObject("Slot0", go->transform())->transform();
        slot0->SetLocalPosition({0, 1.0f, 0.45f});
        Transform* slot1 = s.CreateObject("Slot1", go->transform())->transform();
        slot1->SetLocalPosition({0, 1.3f, 0.45f});
        Transform* hand = s.CreateObject("HandPose", go->transform())->transform();
        hand->SetLocalPosition({0.35f, 0.85f, 0.1f});
        GameObject* showcase = s.CreateObject("Showcase", go->transform());
        showcase->SetActive(false);
        GameObject* head = s.CreateObject("Emojis", go->transform());
        auto* emojis = head->AddComponent<EmojisController>();
        for (int i = 0; i < 4; ++i) {
            GameObject* q = s.CreateObject("Queue" + std::to_string(i), head->transform());
            q->SetActive(false);
            emojis->queueEmojis.emplace_back(q->transform());
            GameObject* n = s.CreateObject("Instant" + std::to_string(i), head->transform());
            n->SetActive(false);
            emojis->instantEmojis.emplace_back(n->transform());
        }
        auto* c = go->AddComponent<Customer>();
        c->stackerSlots = {Ref<Transform>(slot0), Ref<Transform>(slot1)};
        c->stackerSetting.itemSlots = c->stackerSlots;
        c->stackerSetting.maxCapacity = 2;
        c->carrybagHandPose.Reset(hand);
        c->moneyShowcase.Reset(showcase);
        c->emojiController.Reset(emojis);
        return c;
    }

    // A shopper standing at `at` in the active scene, set up as the sender does.
    Customer* AddShopper(const std::string& name, const glm::vec3& at) {
        Customer* c = BuildShopper(scene(), name);
        c->transform()->SetPosition(at);
        c->Init();
        return c;
    }

    // An empty marker: where a character should stand and which way it should face.
    Transform* AddSpot(const std::string& name, const glm::vec3& at, float yaw = 0.0f, Transform* parent = nullptr) {
        Transform* t = scene().CreateObject(name, parent)->transform();
        t->SetPosition(at);
        t->SetEulerAngles({0.0f, yaw, 0.0f});
        return t;
    }

    // A good of `type` priced `price`, lying at the origin.
    Items* AddGood(float price, ItemType type = ItemType::Apple) {
        GameObject* go = scene().CreateObject("Good" + std::to_string(++goods_));
        auto* item = go->AddComponent<Items>();
        item->itemType = type;
        item->price = price;
        return item;
    }

    // An unlocked shop rack of apples at `at` with five slots and `spots` stand places in
    // front of it (towards -z).
    PublicRack* AddRack(const glm::vec3& at, int spots = 1, ItemType type = ItemType::Apple) {
        GameObject* go = scene().CreateObject("Rack" + std::to_string(++racks_));
        go->transform()->SetPosition(at);
        auto* rack = go->AddComponent<PublicRack>();
        rack->bIsUnlocked = true;
        rack->itemType = type;
        auto* grid = scene().CreateObject("Grid", go->transform())->AddComponent<ItemGridBuilder>();
        grid->parentTransform = grid->transform();
        grid->gridData.selectedPatternType = GridPatternType::FiveSingleLine;
        grid->gridData.rowSpacing = 0.3f;
        grid->gridData.colSpacing = 0.3f;
        for (int i = 0; i < spots; ++i) {
            RegisterPos pos;
            pos.transform = AddSpot("Spot" + std::to_string(i), at + glm::vec3(1.0f * static_cast<float>(i), 0, -1.5f),
                                    0.0f, go->transform());
            rack->registerPoses.push_back(pos);
        }
        return rack;
    }

    // A SaveDataComponent on `c`'s object saving `fields` of `c`.
    static SaveDataComponent* Saves(Component* c, std::vector<std::string> fields) {
        auto* save = c->gameObject()->GetComponent<SaveDataComponent>();
        if (!save) save = c->gameObject()->AddComponent<SaveDataComponent>();
        SaveDataComponent::ComponentDataEntry e;
        e.component.Reset(c);
        e.saveableFields = std::move(fields);
        save->componentEntries.push_back(e);
        return save;
    }

    // A money pile with `brickCount` bricks, saving its two fields.
    MoneyBox* AddPile(const std::string& name, int brickCount, Transform* parent = nullptr) {
        GameObject* go = scene().CreateObject(name, parent);
        auto* pile = go->AddComponent<MoneyBox>();
        GameObject* stack = scene().CreateObject("Bricks", go->transform());
        pile->bricksPerect.Reset(stack);
        for (int i = 0; i < brickCount; ++i) {
            GameObject* b = scene().CreateObject("Brick" + std::to_string(i), stack->transform());
            b->SetActive(false);
            pile->bricks.emplace_back(b);
        }
        Saves(pile, {"currentIndex", "totalMoney"});
        return pile;
    }

    struct Desk {
        Casher* casher = nullptr;
        WaitingQueue* queue = nullptr;
        MoneyBox* pile = nullptr;
        OnTrigger* zone = nullptr;
        CasherBot* bot = nullptr;
    };
    // A desk at `at` facing -z, with `places` queue places going away from it along -z, its
    // pile, a service zone behind it and its cashier (not hired). Unlocked when `open`.
    Desk AddDesk(const std::string& name, const glm::vec3& at, int places = 3, bool open = true) {
        Desk d;
        GameObject* go = scene().CreateObject(name);
        go->transform()->SetPosition(at);
        d.casher = go->AddComponent<Casher>();
        d.casher->isUnlocked = open;
        d.casher->bShouldToAddIntoList = true;
        Saves(d.casher, {"isUnlocked"});
        d.casher->itemBillingPos.Reset(AddSpot("Billing", at + glm::vec3(0, 1.0f, 0), 0.0f, go->transform()));
        GameObject* q = scene().CreateObject("Queue", go->transform());
        d.queue = q->AddComponent<WaitingQueue>();
        for (int i = 0; i < places; ++i)
            d.queue->queuePositions.emplace_back(AddSpot("Place" + std::to_string(i),
                                                         at + glm::vec3(0, 0, -1.5f - 1.2f * static_cast<float>(i)),
                                                         0.0f, q->transform()));
        d.casher->waitingQueue.Reset(d.queue);
        d.pile = AddPile(name + "Pile", 20, go->transform());
        d.pile->transform()->SetPosition(at + glm::vec3(2.5f, 0, 0));
        d.casher->moneyBox.Reset(d.pile);
        GameObject* zone = scene().CreateObject("Zone", go->transform());
        zone->transform()->SetPosition(at + glm::vec3(0, 0, 1.5f));
        auto* box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {1.5f, 2.0f, 1.5f};
        d.zone = zone->AddComponent<OnTrigger>();
        d.zone->dir = 2.0f;
        d.casher->onTrigger.Reset(d.zone);
        GameObject* bot = scene().CreateObject(name + "Cashier", go->transform());
        bot->transform()->SetPosition(at + glm::vec3(0, 0, 1.0f));
        d.bot = bot->AddComponent<CasherBot>();
        AddModel(bot->transform());
        Saves(d.bot, {"IsUnlocked"});
        d.casher->casherBot.Reset(d.bot);
        return d;
    }

    // The desk manager with a bag template.
    CasherManager* AddDeskManager() {
        GameObject* bag = assets().CreateObject("Bag");
        bag->transform()->SetLocalScale(glm::vec3(0.5f));
        auto* m = scene().CreateObject("CasherManager")->AddComponent<CasherManager>();
        m->carrayBag.Reset(bag);
        return m;
    }

    // The hub, handing out `racks`.
    GameManager* AddHub(const std::vector<PublicRack*>& racks = {}) {
        auto* hub = scene().CreateObject("GameManager")->AddComponent<GameManager>();
        for (PublicRack* r : racks) hub->publicRacks.emplace_back(r);
        return hub;
    }

    // The shopper pool with one shopper template, spawning at `spawn`, saving its intervals.
    PoolingManager* AddPool(const glm::vec3& spawn, int startCount = 5) {
        GameObject* go = scene().CreateObject("PoolingManager");
        auto* pool = go->AddComponent<PoolingManager>();
        pool->additionalCustomers = startCount;
        pool->spwanPose.Reset(AddSpot("Spawn", spawn, 0.0f, go->transform()));
        pool->customerPrefabs.emplace_back(BuildShopper(assets(), "ShopperTemplate")->gameObject());
        Saves(pool, {"spwanDalayForMall", "spwanDalayForCafe"});
        return pool;
    }

    static std::string BaseState(const NPCMovement* m) {
        return m->animator ? m->animator->animator->GetCurrentStateName(Animator::kBaseLayer) : std::string();
    }

    int goods_ = 0;
    int racks_ = 0;
};
