#pragma once
// A small storage area for the delivery tests: a hub with an apple and banana catalogue, a
// road from the parking place (z = -20) to the storage (origin), a truck with its body and a
// driver, a shutter, and storage shelves along the driver's walk (the x axis, 0 to 12).
//
// A shelf is either a stack with its own zone, or a zone object holding the shelf as a child
// (so the zone stays when the shelf is hidden, as a locked rack's shelf is).
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "items/ItemGridBuilder.h"
#include "items/Items.h"
#include "items/ItemsData.h"
#include "items/StorageHandler.h"
#include "items/StoreRack.h"
#include "physics/BoxCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"
#include "spline/SplineFollower.h"
#include "spline/SplinePath.h"
#include "staff/TruckController.h"
#include "staff/TruckDriver.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"

class TruckTest : public EngineTest {
public:  // parameterised cases reach the world through lambdas
    static constexpr float kRoadLength = 20.0f;
    static constexpr float kWalkLength = 12.0f;

    KeyValueStore& store = KeyValueStore::Instance();
    ItemsData* catalogue = nullptr;
    GameManager* hub = nullptr;
    StorageHandler* storage = nullptr;
    SplinePath* road = nullptr;
    SplinePath* walk = nullptr;
    TruckController* truck = nullptr;
    Transform* body = nullptr;
    Transform* shutter = nullptr;
    TruckDriver* driver = nullptr;
    bool truckHasFollower = true;  // read by Begin
    bool fromTemplates = false;    // read by Begin: the truck and driver come from their prefab files

    void SetUp() override {
        EngineTest::SetUp();
        store.Close();  // memory only
        store.DeleteAll();
        PhysicsWorld::ResetLayerCollisions();
    }
    void TearDown() override {
        store.DeleteAll();
        EngineTest::TearDown();
    }
    Scene& assets() { return Engine::Get().assetScene(); }

    // A good's template with one look level.
    GameObject* ItemTemplate(ItemType type, const std::string& name) {
        GameObject* root = assets().CreateObject(name);
        Items* item = root->AddComponent<Items>();
        item->itemType = type;
        GameObject* level = assets().CreateObject("Level0", root->transform());
        Level l;
        l.perentGameObj = level;
        Batches b;
        b.batchObjects = assets().CreateObject("Crate", level->transform());
        b.nonBatchObjects = assets().CreateObject("Single", level->transform());
        l.Batches.push_back(b);
        item->levels.push_back(l);
        return root;
    }

    // Starts building: the catalogue, the hub, the storage area, its road and walk, the
    // truck, the shutter and the hidden driver. Add shelves, then call Finish().
    void Begin(float truckSpeed = 10.0f) {
        GameObject* apple = ItemTemplate(ItemType::Apple, "Item_Apple");
        GameObject* banana = ItemTemplate(ItemType::Banana, "Item_Banana");
        catalogue = assets().CreateObject("ItemsData")->AddComponent<ItemsData>();
        catalogue->entries = {{ItemType::Apple, 5, "", apple}, {ItemType::Banana, 7, "", banana}};

        scene().BeginBatch();
        hub = scene().CreateObject("GameManager")->AddComponent<GameManager>();
        hub->itemData = catalogue;

        GameObject* area = scene().CreateObject("Storage");
        storage = area->AddComponent<StorageHandler>();

        road = scene().CreateObject("Road")->AddComponent<SplinePath>();
        road->points = {{0, 0, -kRoadLength}, {0, 0, -kRoadLength / 2}, {0, 0, 0}};
        walk = scene().CreateObject("Walk")->AddComponent<SplinePath>();
        walk->points = {{0, 0, 0}, {kWalkLength / 2, 0, 0}, {kWalkLength, 0, 0}};

        shutter = scene().CreateObject("Shutter", area->transform())->transform();

        if (fromTemplates) {
            FromTemplates(area);
            if (!truck || !driver) {
                ADD_FAILURE() << "the Truck and TruckDriver templates did not give a truck and a driver";
                scene().EndBatch();
                return;
            }
        } else {
            GameObject* truckObject = scene().CreateObject("Truck", area->transform());
            if (truckHasFollower) {
                auto* truckFollower = truckObject->AddComponent<SplineFollower>();
                truckFollower->follow = false;
                truckFollower->followSpeed = 0;
                truckFollower->spline = road;
            }
            body = scene().CreateObject("Body", truckObject->transform())->transform();

            GameObject* driverObject = scene().CreateObject("TruckDriver", area->transform());
            driverObject->SetActive(false);
            auto* rb = driverObject->AddComponent<Rigidbody>();
            rb->isKinematic = true;
            rb->useGravity = false;
            auto* box = driverObject->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = {0.5f, 1.7f, 0.5f};
            box->center = {0, 0.85f, 0};
            auto* walkFollower = driverObject->AddComponent<SplineFollower>();
            walkFollower->follow = false;
            walkFollower->followSpeed = 0;
            driver = driverObject->AddComponent<TruckDriver>();
            truck = truckObject->AddComponent<TruckController>();
            truck->speed = truckSpeed;
            truck->truckMesh = body;
        }
        truck->splineComputer = road;
        truck->storageSutter = shutter;
        truck->StorageHandler = storage;
        truck->truckDriver = driver;
        driver->storageSpline = walk;
    }

    // The game's own truck and driver templates, wired to this storage area as the scene does.
    void FromTemplates(GameObject* area) {
        GameObject* truckTemplate = SceneLoader::Prefab("Truck");
        GameObject* driverTemplate = SceneLoader::Prefab("TruckDriver");
        ASSERT_NE(truckTemplate, nullptr);
        ASSERT_NE(driverTemplate, nullptr);
        GameObject* truckObject = Instantiate(truckTemplate, area->transform());
        truck = truckObject->GetComponent<TruckController>();
        body = truck->truckMesh.Get();
        driver = Instantiate(driverTemplate, area->transform())->GetComponent<TruckDriver>();
    }

    // A shelf of `type` on the walk at x = `x` whose zone is `zoneLength` long along the walk.
    // With `inZone` the shelf is a child of a zone object that is no stack itself.
    StoreRack* Shelf(const std::string& name, ItemType type, float x, GridPatternType pattern = GridPatternType::Square,
                     bool inZone = false, float zoneLength = 4.0f) {
        GameObject* zone = scene().CreateObject(inZone ? name + "Zone" : name, storage->transform());
        zone->SetTag("ItemBatchStacker");
        zone->transform()->SetPosition({x, 0, 0});
        auto* box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {zoneLength, 2, 2};
        box->center = {0, 1, 0};
        GameObject* go = inZone ? scene().CreateObject(name, zone->transform()) : zone;
        auto* shelf = go->AddComponent<StoreRack>();
        shelf->itemType = type;
        shelf->stackerType = BatchStackerType::Giver;
        GameObject* grid = scene().CreateObject("Grid", go->transform());
        grid->transform()->SetLocalPosition({0, 0, 1.2f});  // beside the walk
        auto* builder = grid->AddComponent<ItemGridBuilder>();
        builder->parentTransform = grid->transform();
        builder->gridData.selectedPatternType = pattern;
        builder->gridData.scale = {1, 1, 1};
        builder->gridData.rowSpacing = builder->gridData.colSpacing = builder->gridData.layerSpacing = 0.3f;
        auto* save = go->AddComponent<SaveDataComponent>();
        save->componentEntries.push_back({shelf, true, {"ItemLevel", "totalItemAtLast"}});
        storage->rackers.push_back(shelf);
        return shelf;
    }

    // Wakes everything, runs the first frame (slots are built) and fills every shelf that is
    // active, as unlocking its rack does.
    void Finish() {
        scene().EndBatch();
        Frame();
        for (const auto& rack : storage->rackers)
            if (rack && rack->gameObject()->activeInHierarchy()) rack->OnUnlock();
    }

    // Takes `n` goods off a shelf and carries them out of the world, as shoppers do.
    static void Take(StoreRack* shelf, int n) {
        for (int i = 0; i < n; ++i)
            if (Items* item = shelf->GiveItemOfType(shelf->itemType)) DestroyImmediate(item->gameObject());
    }

    static int Count(const StoreRack* shelf) { return static_cast<int>(shelf->currentItems.size()); }

    bool DriverOut() const { return driver->gameObject()->activeSelf(); }
    SplineFollower* TruckFollower() const { return truck->follower.Get(); }
    SplineFollower* DriverFollower() const { return driver->GetComponent<SplineFollower>(); }

    // Runs until the truck has set off and is parked again; false if it did not in time.
    bool RunOneTrip(float limitSeconds = 60.0f) {
        if (!RunUntil([&] { return truck->isOnTrip(); }, limitSeconds)) return false;
        return RunUntil([&] { return !truck->isOnTrip(); }, limitSeconds);
    }

    // Every slot of the shelf holds at most one good, every good sits at its slot's origin,
    // and every good is of the shelf's kind.
    static void ExpectTidy(const StoreRack* shelf) {
        int seated = 0;
        for (const auto& slot : shelf->itemSlots) {
            ASSERT_TRUE(slot);
            EXPECT_LE(slot->childCount(), 1u) << shelf->name() << " has two goods in one slot";
            seated += static_cast<int>(slot->childCount());
        }
        EXPECT_EQ(seated, Count(shelf)) << shelf->name();
        for (const auto& item : shelf->currentItems) {
            ASSERT_TRUE(item);
            EXPECT_EQ(item->itemType, shelf->itemType) << shelf->name();
            EXPECT_LT(glm::length(item->transform()->localPosition()), 1e-4f) << shelf->name();
        }
    }
};
