#pragma once
// A small shop for the night tests: the hub, a UI manager with a HUD panel, a level manager
// with levels 1 and 2, and a night manager with its bar, button, overlay renderer, task panel
// (three blocks with label, bar, icon and tick), night camera, day light and one object that
// changes layer. The manager saves currentProgress through the memory-only store.
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "core/UiManager.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "physics/PhysicsWorld.h"
#include "progress/LevelManager.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "scene/Engine.h"
#include "scene/Layers.h"
#include "scene/Scene.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"

class NightTest : public EngineTest {
protected:
    static constexpr int kNightLayer = 9;

    void SetUp() override {
        EngineTest::SetUp();
        KeyValueStore::Instance().Close();  // memory only
        KeyValueStore::Instance().DeleteAll();
        PhysicsWorld::ResetLayerCollisions();
        Layers::Define(kNightLayer, "NightChangeOBJ");
        ResetStatics();
    }
    void TearDown() override {
        EngineTest::TearDown();
        KeyValueStore::Instance().DeleteAll();
        ResetStatics();
    }
    static void ResetStatics() {
        UiManager::bIsUiOn = false;
        NightManager::isNightActive = false;
        NightManager::OnNightStart.RemoveAll();
        NightManager::OnNightEnd.RemoveAll();
        LevelManager::OnLevelChanged.RemoveAll();
    }

    // The active scene (a restart replaces it).
    Scene& shop() { return Engine::Get().scene(); }

    // Starts over on a fresh engine with the store kept, as a restart of the app does.
    void Restart() {
        Engine::Get().Reset();
        Engine::Get().NewScene("Restart");
        ResetStatics();
    }

    struct Block {
        GameObject* container = nullptr;
        GameObject* icon = nullptr;
        GameObject* tick = nullptr;
        Slider* slider = nullptr;
        Text* label = nullptr;
    };

    Block MakeBlock(const std::string& name, Transform* parent, NightTaskUI& ui) {
        Block b;
        b.container = shop().CreateObject(name, parent);
        b.container->AddComponent<RectTransform>();
        b.icon = shop().CreateObject("Icon", b.container->transform());
        b.tick = shop().CreateObject("Tick", b.container->transform());
        b.tick->SetActive(false);
        b.slider = shop().CreateObject("Bar", b.container->transform())->AddComponent<Slider>();
        b.label = shop().CreateObject("Count", b.container->transform())->AddComponent<Text>();
        b.container->SetActive(false);
        ui.uiContainer = b.container;
        ui.iconImage = b.icon;
        ui.taskCompiteIcon = b.tick;
        ui.slider = b.slider;
        ui.counterText = b.label;
        return b;
    }

    // Builds the shop in one batch (the hub wakes first) and runs its first frame.
    // `level` is the current level number (1 or 2); `overlay` gives the night renderer.
    void Make(int level = 2, bool overlay = true, float dayLength = 60) {
        shop().BeginBatch();
        hub = shop().CreateObject("Hub")->AddComponent<GameManager>();
        hud = shop().CreateObject("HUD");
        ui = shop().CreateObject("Ui")->AddComponent<UiManager>();
        ui->hudPanel = hud;
        ui->popUpDuraction = 0.25f;
        GameObject* levelsGo = shop().CreateObject("Levels");
        levels = levelsGo->AddComponent<LevelManager>();
        levels->levels = {Level(1), Level(2), Level(3)};
        levels->currentLevelIndex = level - 1;

        GameObject* go = shop().CreateObject("NightManager");
        night = go->AddComponent<NightManager>();
        auto* save = go->AddComponent<SaveDataComponent>();
        save->componentEntries.push_back({night, true, {"currentProgress"}});
        night->nightProgressDuration = dayLength;

        GameObject* panelGo = shop().CreateObject("NightPanel");
        night->nightUIPanel = panelGo->AddComponent<RectTransform>();
        container = shop().CreateObject("Tasks", panelGo->transform());
        container->SetActive(false);
        night->nightUITaskObjectsContainer = container;
        rackBlock = MakeBlock("Racks", container->transform(), night->rackTaskObjects);
        trashBlock = MakeBlock("Trash", container->transform(), night->trashTaskObjects);
        machineBlock = MakeBlock("Machines", container->transform(), night->machinTaskObjects);
        panelGo->SetActive(false);

        bar = shop().CreateObject("DayBar")->AddComponent<Image>();
        bar->fillAmount = 0;
        night->nightFiller = bar;
        button = shop().CreateObject("NightButton")->AddComponent<Button>();
        night->nightButton = button;
        if (overlay) {
            overlayRenderer = shop().CreateObject("Overlay")->AddComponent<MeshRenderer>();
            night->nightMeshRenderer = overlayRenderer;
        }
        nightCamera = shop().CreateObject("NightCamera");
        nightCamera->SetActive(false);
        night->nightCamera = nightCamera;
        dayLight = shop().CreateObject("DayLight");
        night->dayLight = dayLight;
        lamp = shop().CreateObject("Lamp");
        night->nightChangeObjs = {Ref<GameObject>(lamp)};
        MoreInBatch();
        shop().EndBatch();
        Frame();
    }

    // Further objects a test's shop needs, made in the same batch as the hub.
    virtual void MoreInBatch() {}

    static LevelData Level(int number) {
        LevelData l;
        l.levelNumber = number;
        l.requiredTasks = 5;
        l.rewardMoney = 10;
        return l;
    }

    // Runs the day to its end and through the fade: night has fully fallen.
    void FallNight() {
        ASSERT_TRUE(RunUntil([] { return NightManager::isNightActive; }, night->nightProgressDuration + 3, 0.05f));
    }

    // A stand-in for a chore: any scene object can be registered as a night task.
    GameObject* Chore(const std::string& name) { return shop().CreateObject(name); }

    float Alpha() const { return night->nightMaterial ? night->nightMaterial->GetFloat("_MaxAlpha") : -1.0f; }

    Log::Capture quiet_;
    GameManager* hub = nullptr;
    GameObject* hud = nullptr;
    UiManager* ui = nullptr;
    LevelManager* levels = nullptr;
    NightManager* night = nullptr;
    GameObject* container = nullptr;
    Block rackBlock, trashBlock, machineBlock;
    Image* bar = nullptr;
    Button* button = nullptr;
    MeshRenderer* overlayRenderer = nullptr;
    GameObject* nightCamera = nullptr;
    GameObject* dayLight = nullptr;
    GameObject* lamp = nullptr;
};
