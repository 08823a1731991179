#pragma once
// A small shop for the stock-worker and upgrade-panel tests, made in code: a floor, the hub,
// a level manager, the worker manager with its waiting positions, storage shelves and shop
// racks with five slots each, goods, a worker template (walking agent, model, carried stack,
// trigger zone, sleep particles) held by the shopper pool, and a player with a carried stack.
#include <string>
#include <vector>

#include "items/ItemBatchHandler.h"
#include "items/StoreRack.h"
#include "night/NightManager.h"
#include "progress/LevelManager.h"
#include "render/ParticleSystem.h"
#include "shoppers/ShopperTestScene.h"
#include "staff/WorkerBehaviour.h"
#include "staff/WorkerManager.h"

class WorkerWorld : public ShopperTest {
protected:
    // Worker template values.
    static constexpr float kWorkerSpeed = 4.0f;
    static constexpr int kWorkerCapacity = 5;
    static constexpr int kWorkerSlots = 8;

    void SetUp() override {
        ShopperTest::SetUp();
        NightManager::isNightActive = false;
    }
    void TearDown() override {
        NightManager::isNightActive = false;
        ShopperTest::TearDown();
    }

    // A worker template in `s`: agent, mover, model, a trigger zone for the player, a carried
    // stack of `slots` slots and capacity `capacity`, sleep marks and an arrow point.
    static GameObject* BuildWorkerTemplate(Scene& s, int capacity = kWorkerCapacity, int slots = kWorkerSlots) {
        GameObject* slot = s.CreateObject("WorkerSlot");
        GameObject* go = s.CreateObject("Worker");
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->stoppingDistance = 0.1f;
        agent->speed = kWorkerSpeed;
        AddModel(go->transform());
        go->AddComponent<NPCMovement>();
        auto* zone = go->AddComponent<BoxCollider>();
        zone->isTrigger = true;
        zone->size = {1.4f, 2.0f, 1.4f};
        zone->center = {0, 1, 0};
        GameObject* stack = s.CreateObject("CarryStack", go->transform());
        stack->transform()->SetLocalPosition({0, 1, 0.5f});
        auto* hand = stack->AddComponent<ItemBatchHandler>();
        hand->numberOfEmptyObj = static_cast<float>(slots);
        hand->stackingSpacesPerObj = 0.3f;
        hand->stackingAxis = LayeringDirection::Up;
        hand->emptyStackingObj.Reset(slot);
        GameObject* base = s.CreateObject("CarryBase", go->transform());
        base->transform()->SetLocalPosition({0, 1, 0.5f});
        auto* baseBody = base->AddComponent<Rigidbody>();
        baseBody->isKinematic = true;
        baseBody->useGravity = false;
        hand->baseStackingRigidbody.Reset(baseBody);
        hand->itemStackerSetting.maxCapacity = capacity;
        GameObject* z = s.CreateObject("Sleep", go->transform());
        auto* particles = z->AddComponent<ParticleSystem>();
        particles->playOnAwake = false;
        Transform* arrow = s.CreateObject("ArrowTarget", go->transform())->transform();
        arrow->SetLocalPosition({0, 2.3f, 0});
        auto* w = go->AddComponent<WorkerBehaviour>();
        w->zParticle.Reset(particles);
        w->_transform.Reset(arrow);
        w->iconImageForArrow = "icon:user";
        return go;
    }

    // The worker manager with `waiting` waiting positions along x at z = -6 and a spawn point.
    WorkerManager* AddWorkerManager(int waiting = 3) {
        GameObject* go = scene().CreateObject("Workers");
        auto* m = go->AddComponent<WorkerManager>();
        m->workerSpawnPoint.Reset(AddSpot("WorkerSpawn", {0, 0, -8}, 0.0f, go->transform()));
        for (int i = 0; i < waiting; ++i) {
            RegisterPos pos;
            pos.transform = AddSpot("Wait" + std::to_string(i), {-4.0f + 2.0f * static_cast<float>(i), 0, -6}, 0.0f,
                                    go->transform());
            m->wattingList.push_back(pos);
        }
        return m;
    }

    // A storage shelf of `type` with five slots and its stand place in front (towards -z).
    StoreRack* AddShelf(const glm::vec3& at, ItemType type = ItemType::Apple) {
        GameObject* go = scene().CreateObject("Shelf" + std::to_string(++shelves_));
        go->transform()->SetPosition(at);
        auto* shelf = go->AddComponent<StoreRack>();
        shelf->itemType = type;
        auto* grid = scene().CreateObject("Grid", go->transform())->AddComponent<ItemGridBuilder>();
        grid->parentTransform = grid->transform();
        grid->gridData.selectedPatternType = GridPatternType::FiveSingleLine;
        grid->gridData.rowSpacing = 0.3f;
        grid->gridData.colSpacing = 0.3f;
        shelf->registerPos.transform = AddSpot("WorkerPos", at + glm::vec3(0, 0, -1.2f), 0.0f, go->transform());
        return shelf;
    }

    // An unlocked shop rack of `type` with five slots, a shopper spot and a worker spot.
    PublicRack* AddShopRack(const glm::vec3& at, ItemType type = ItemType::Apple, bool unlocked = true) {
        PublicRack* rack = AddRack(at, 1, type);
        rack->bIsUnlocked = unlocked;
        rack->registerPos.transform = AddSpot("WorkerPos", at + glm::vec3(0.8f, 0, -1.2f), 0.0f, rack->transform());
        return rack;
    }

    // `count` new goods of `type` put straight onto `stack` (its slots exist after a frame).
    void Stock(ItemBatchStacker* stack, int count, ItemType type = ItemType::Apple) {
        for (int i = 0; i < count; ++i) stack->ReceiveItem(AddGood(5.0f, type));
    }

    LevelManager* AddLevels(int current) {
        auto* levels = scene().CreateObject("Levels")->AddComponent<LevelManager>();
        for (int n = 1; n <= 3; ++n) {
            LevelData l;
            l.levelNumber = n;
            l.requiredTasks = 5;
            levels->levels.push_back(l);
        }
        levels->currentLevelIndex = current - 1;
        return levels;
    }

    // The player: tagged, with a body the worker's zone reports, a model and a carried stack.
    PlayerController* AddPlayer(const glm::vec3& at) {
        GameObject* player = scene().CreateObject("Player");
        player->SetTag("Player");
        player->transform()->SetPosition(at);
        AddModel(player->transform());
        playerBody = player->AddComponent<BoxCollider>();
        auto* controller = player->AddComponent<PlayerController>();
        GameObject* stack = scene().CreateObject("CarryStack", player->transform());
        auto* hand = stack->AddComponent<ItemBatchHandler>();
        hand->itemStackerSetting.maxCapacity = 5;
        controller->itemBatchHandler.Reset(hand);
        return controller;
    }

    // A worker cloned from the pool's template at the spawn point and listed, as hiring does.
    WorkerBehaviour* Hire(WorkerManager* m) {
        PoolingManager* pool = PoolingManager::Instance.Get();
        GameObject* clone = Instantiate(pool->workerPrefab.Get(), m->workerSpawnPoint->position(), glm::quat(1, 0, 0, 0));
        auto* w = clone->GetComponent<WorkerBehaviour>();
        m->workers.emplace_back(w);
        return w;
    }

    // The pool with the worker template and no shoppers.
    PoolingManager* AddPoolWithWorker(int capacity = kWorkerCapacity, int slots = kWorkerSlots) {
        PoolingManager* pool = AddPool({-12, 0, -12}, 0);
        pool->workerPrefab.Reset(BuildWorkerTemplate(assets(), capacity, slots));
        return pool;
    }

    static int Count(const ItemBatchStacker* s) { return static_cast<int>(s->currentItems.size()); }
    static float Distance(const Component* a, const Transform* b) {
        glm::vec3 d = a->transform()->position() - b->position();
        d.y = 0;
        return glm::length(d);
    }

    BoxCollider* playerBody = nullptr;
    int shelves_ = 0;
};
