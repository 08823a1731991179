#pragma once
// A small shop for the progress tests: the hub, the economy, the level manager and the
// unlock manager (each saving through its own SaveDataComponent into the memory-only store),
// a player body that the pads' trigger volumes see, and pads made from the UnlockPad
// template. Frames are one physics step long, so every frame is one drain step.
#include <string>
#include <vector>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "log/Log.h"
#include "physics/CapsuleCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "player/PlayerController.h"
#include "progress/BaseUnlockManager.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "scene/Engine.h"
#include "scene/SceneLoader.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "time/Time.h"

class ProgressTest : public EngineTest {
protected:
    static constexpr float kStep = Time::kFixedDeltaTime;

    void SetUp() override {
        EngineTest::SetUp();
        // Templates live in the engine's asset scene, which a reset replaces.
        SceneLoader::ForgetPrefabs();
        PhysicsWorld::ResetLayerCollisions();
        KeyValueStore::Instance().DeleteAll();
        LevelManager::OnLevelChanged.RemoveAll();
    }
    void TearDown() override {
        EngineTest::TearDown();
        SceneLoader::ForgetPrefabs();
        KeyValueStore::Instance().DeleteAll();
        PhysicsWorld::ResetLayerCollisions();
    }

    // The running scene (a restart replaces it).
    Scene& shop() { return Engine::Get().scene(); }

    // One frame of exactly one physics step.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) Frame(kStep);
    }

    // Starts a fresh engine and scene on the same store, as a restart of the app does.
    void Restart() {
        Engine::Get().Reset();
        Engine::Get().NewScene("Test");
        SceneLoader::ForgetPrefabs();
        PhysicsWorld::ResetLayerCollisions();
        LevelManager::OnLevelChanged.RemoveAll();
        hub = nullptr;
        economy = nullptr;
        levels = nullptr;
        unlocks = nullptr;
        playerCtl = nullptr;
        player = nullptr;
    }

    // A restart that also forgets everything saved (a new player).
    void FreshStart() {
        Restart();
        KeyValueStore::Instance().DeleteAll();
    }

    template <class T>
    T* Saving(const std::string& objectName, const std::vector<std::string>& fields) {
        GameObject* go = shop().CreateObject(objectName);
        T* c = go->AddComponent<T>();
        auto* save = go->AddComponent<SaveDataComponent>();
        SaveDataComponent::ComponentDataEntry e;
        e.component = c;
        e.saveableFields = fields;
        save->componentEntries.push_back(e);
        return c;
    }

    // Opens a batch in which the shop's objects are made; Finish wakes them together (the
    // hub first, as the scene loader does).
    void Begin() {
        shop().BeginBatch();
        GameObject* hubGo = shop().CreateObject("Hub");
        hub = hubGo->AddComponent<GameManager>();
        economy = Saving<EconomyManager>("Economy", {"TotalMoney"});
        levels = Saving<LevelManager>("Levels", {"currentLevelIndex", "currentTaskCount"});
        unlocks = Saving<BaseUnlockManager>("Unlocks", {"currentUnlockLevel"});
        // The controller (disabled: the tests say whether the player moves) sits on the
        // parent; the kinematic body the triggers see is its child, away from every pad.
        GameObject* ctl = shop().CreateObject("Player");
        ctl->transform()->SetPosition(kAway);
        playerCtl = ctl->AddComponent<PlayerController>();
        playerCtl->SetEnabled(false);
        player = shop().CreateObject("Body", ctl->transform());
        player->SetTag("Player");
        player->AddComponent<Rigidbody>()->isKinematic = true;
        auto* cap = player->AddComponent<CapsuleCollider>();
        cap->radius = 0.3f;
        cap->height = 1.8f;
        cap->center = {0, 0.9f, 0};
    }
    void Finish() { shop().EndBatch(); }

    // A pad from the UnlockPad template, at x metres along the shop's front.
    BaseUnlocker* Pad(const std::string& name, float x) {
        GameObject* tmpl = SceneLoader::Prefab("UnlockPad");
        EXPECT_NE(tmpl, nullptr);
        if (!tmpl) return nullptr;
        GameObject* go = Instantiate(tmpl, glm::vec3(x, 0, 0), glm::quat(1, 0, 0, 0));
        go->SetName(name);
        return go->GetComponent<BaseUnlocker>();
    }
    static BaseUnlockerEntry Row(BaseUnlocker* pad, const std::string& name, float cost, float points = 1,
                                 std::vector<BaseUnlockerEntry> subRows = {}) {
        BaseUnlockerEntry e;
        e.baseUnlocker = pad;
        e.baseName = name;
        e.icon = "icon:cart";
        e.baseUnlockCost = cost;
        e.baseTaskPoint = points;
        e.subRows = std::move(subRows);
        return e;
    }
    static LevelData Level(int number, int tasks, int reward) {
        LevelData l;
        l.levelNumber = number;
        l.requiredTasks = tasks;
        l.rewardMoney = reward;
        return l;
    }

    void StandOn(const BaseUnlocker* pad) { playerCtl->transform()->SetPosition(pad->transform()->position()); }
    void WalkAway() { playerCtl->transform()->SetPosition(kAway); }
    void SetMoving(bool moving) { playerCtl->desiredVelocity = moving ? glm::vec3(1, 0, 0) : glm::vec3(0.0f); }
    void SetMoney(float amount) {
        economy->TotalMoney = amount;
        economy->UpdateMoneyCountUI();
    }
    double Money() const { return economy->totalMoney(); }

    static constexpr glm::vec3 kAway{0, 0, -30};

    // Keeps the expected lines (first starts without save data, scenes without a player
    // model) off the console; tests that look at lines open a capture of their own.
    Log::Capture quiet_;

    GameManager* hub = nullptr;
    EconomyManager* economy = nullptr;
    LevelManager* levels = nullptr;
    BaseUnlockManager* unlocks = nullptr;
    PlayerController* playerCtl = nullptr;
    GameObject* player = nullptr;
};
