#pragma once
// Small worlds for the goods, stack and carried-stack tests: a hub with a catalogue, item
// templates with one crate and one single look per level, fixed stacks with a trigger volume
// and a grid, and a player carrying a spring column of slots.
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "items/ItemBatchHandler.h"
#include "items/ItemBatchStacker.h"
#include "items/ItemGridBuilder.h"
#include "items/Items.h"
#include "items/ItemsData.h"
#include "items/PublicRack.h"
#include "items/StoreRack.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SpringJoint.h"
#include "player/PlayerController.h"
#include "render/MeshRenderer.h"
#include "scene/Scene.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"

class ItemsTest : public EngineTest {
protected:
    KeyValueStore& store = KeyValueStore::Instance();
    GameManager* hub = nullptr;
    ItemsData* catalogue = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        store.Close();  // memory only
        store.DeleteAll();
        PhysicsWorld::ResetLayerCollisions();
        PlayerController::bIsCarryingTrolly = false;
    }
    void TearDown() override {
        store.DeleteAll();
        PlayerController::bIsCarryingTrolly = false;
        EngineTest::TearDown();
    }
    Scene& assets() { return Engine::Get().assetScene(); }

    // An item template in the asset scene with `levelCount` levels; each level has one batch
    // whose crate and single looks are objects with a mesh renderer of `material`.
    Items* ItemTemplate(ItemType type, const std::string& name, int levelCount = 1,
                        const std::string& material = "AppleRed") {
        GameObject* root = assets().CreateObject(name);
        Items* item = root->AddComponent<Items>();
        item->itemType = type;
        for (int l = 0; l < levelCount; ++l) {
            GameObject* parent = assets().CreateObject("Level" + std::to_string(l), root->transform());
            Level level;
            level.perentGameObj = parent;
            Batches batch;
            batch.batchObjects = Look(parent, "Crate" + std::to_string(l), material);
            batch.nonBatchObjects = Look(parent, "Single" + std::to_string(l), material);
            level.Batches.push_back(batch);
            item->levels.push_back(level);
        }
        return item;
    }
    GameObject* Look(GameObject* parent, const std::string& name, const std::string& material) {
        GameObject* look = assets().CreateObject(name, parent->transform());
        auto* r = look->AddComponent<MeshRenderer>();
        r->materialName = material;
        return look;
    }

    // The catalogue in the asset scene and a hub in the active scene that hands it out.
    ItemsData* Catalogue(const std::vector<ItemDetails>& rows) {
        catalogue = assets().CreateObject("ItemsData")->AddComponent<ItemsData>();
        catalogue->entries = rows;
        return catalogue;
    }
    GameManager* Hub() {
        scene().BeginBatch();
        GameObject* go = scene().CreateObject("GameManager");
        // By name, so this file needs nothing of the hub but its type.
        hub = dynamic_cast<GameManager*>(go->AddComponentByName("GameManager"));
        if (hub) hub->itemData = catalogue;
        scene().EndBatch();
        return hub;
    }
    // Apple and Banana templates with a catalogue and hub.
    void World(int levelCount = 1) {
        Items* apple = ItemTemplate(ItemType::Apple, "Item_Apple", levelCount);
        Items* banana = ItemTemplate(ItemType::Banana, "Item_Banana", levelCount, "Banana");
        Catalogue({{ItemType::Apple, 5, "icon:circle", apple->gameObject()},
                   {ItemType::Banana, 7, "icon:star", banana->gameObject()}});
        Hub();
    }

    // A clone of the kind's template, as a stack would make it.
    Items* NewItem(ItemType type) {
        GameObject* go = Instantiate(catalogue->GetItemPrefab(type));
        return go ? go->GetComponent<Items>() : nullptr;
    }

    // A fixed stack (T is ItemBatchStacker or one of its kinds) with a trigger volume of
    // `size`, its grid on a child, and optionally a save configuration. Its slots are built
    // on the first frame.
    template <class T>
    T* Stack(const std::string& name, ItemType type, GridPatternType pattern, BatchStackerType role,
             const glm::vec3& position = {0, 0, 0}, bool saves = false, const glm::vec3& size = {2, 2, 2}) {
        scene().BeginBatch();
        GameObject* go = scene().CreateObject(name);
        go->SetTag("ItemBatchStacker");
        go->transform()->SetPosition(position);
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = size;
        T* stack = go->template AddComponent<T>();
        stack->itemType = type;
        stack->stackerType = role;
        GameObject* grid = scene().CreateObject("Grid", go->transform());
        auto* builder = grid->AddComponent<ItemGridBuilder>();
        builder->parentTransform = grid->transform();
        builder->gridData.selectedPatternType = pattern;
        builder->gridData.scale = {1, 1, 1};
        builder->gridData.rowSpacing = builder->gridData.colSpacing = builder->gridData.layerSpacing = 0.3f;
        if (saves) {
            auto* save = go->AddComponent<SaveDataComponent>();
            save->componentEntries.push_back({stack, true, SavedFields<T>()});
        }
        scene().EndBatch();
        return stack;
    }
    template <class T>
    static std::vector<std::string> SavedFields() {
        if constexpr (std::is_same_v<T, PublicRack>) return {"ItemLevel", "totalItemAtLast", "bIsUnlocked"};
        return {"ItemLevel", "totalItemAtLast"};
    }

    // Fills a stack directly with fresh clones of its kind.
    void Fill(ItemBatchStacker* stack, int count, ItemType type) {
        for (int i = 0; i < count; ++i) stack->ReceiveItem(NewItem(type));
    }

    // The carried-stack slot: a free-floating body held by a spring.
    GameObject* SlotTemplate() {
        GameObject* slot = assets().CreateObject("CarrySlot");
        auto* rb = slot->AddComponent<Rigidbody>();
        rb->mass = 0.2f;
        rb->useGravity = false;
        rb->drag = 3;
        rb->constraints = Rigidbody::kFreezeRotation;
        auto* joint = slot->AddComponent<SpringJoint>();
        joint->spring = 80;
        joint->damper = 1;
        return slot;
    }

    struct Player {
        GameObject* root = nullptr;
        ItemBatchHandler* stack = nullptr;
    };
    // A kinematic player body with its carried stack: `slots` slot bodies up the world y
    // axis, capacity `capacity`, and a trigger volume that meets the stacks' volumes.
    Player MakePlayer(float slots, int capacity, const glm::vec3& position = {10, 0, 0}, bool isPlayer = true) {
        GameObject* slotTemplate = SlotTemplate();
        scene().BeginBatch();
        Player p;
        p.root = scene().CreateObject("Player");
        p.root->SetTag("Player");
        p.root->transform()->SetPosition(position);
        // The player controller makes its body a dynamic one that gravity holds on the floor.
        auto* rootBody = p.root->AddComponent<Rigidbody>();
        rootBody->isKinematic = true;
        rootBody->constraints = Rigidbody::kFreezeRotation;
        auto* feet = p.root->AddComponent<BoxCollider>();
        feet->size = {0.6f, 1.8f, 0.6f};
        feet->center = {0, 0.9f, 0};
        // By name, so this file needs nothing of the player but its type.
        if (isPlayer) p.root->AddComponentByName("PlayerController");
        if (!floor_) {
            floor_ = scene().CreateObject("Floor");
            floor_->transform()->SetPosition({0, -0.5f, 0});
            floor_->AddComponent<BoxCollider>()->size = {200, 1, 200};
        }
        GameObject* holder = scene().CreateObject("CarryStack", p.root->transform());
        holder->transform()->SetLocalPosition({0, 1, 0.5f});
        auto* volume = holder->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        volume->size = {0.5f, 0.5f, 0.5f};
        GameObject* base = scene().CreateObject("Base", holder->transform());
        auto* baseBody = base->AddComponent<Rigidbody>();
        baseBody->isKinematic = true;
        p.stack = holder->AddComponent<ItemBatchHandler>();
        p.stack->numberOfEmptyObj = slots;
        p.stack->stackingSpacesPerObj = 0.3f;
        p.stack->stackingAxis = LayeringDirection::Up;
        p.stack->baseStackingRigidbody = baseBody;
        p.stack->emptyStackingObj = slotTemplate;
        p.stack->itemStackerSetting.maxCapacity = capacity;
        scene().EndBatch();
        return p;
    }
    // Carries fresh goods of these kinds, oldest first.
    void Carry(Player& p, const std::vector<ItemType>& kinds) {
        for (ItemType k : kinds) p.stack->ReceiveItem(NewItem(k));
    }
    void MoveTo(Player& p, const glm::vec3& position) { p.root->transform()->SetPosition(position); }

    GameObject* floor_ = nullptr;

    static int Count(const ItemBatchStacker* s) { return static_cast<int>(s->currentItems.size()); }
    static int Count(const ItemBatchHandler* h) { return static_cast<int>(h->itemStackerSetting.currentItems.size()); }
};
