#pragma once
// A small shop floor for the player tests: a floor, a hub, the player (body, turning model
// with a character rig and animator, camera rig with the shop camera) and a screen-space
// canvas holding the floating joystick. A thumb on the joystick is driven through
// PointerInput, as a player's finger would.
#include <gtest/gtest.h>

#include <cmath>

#include "anim/Animator.h"
#include "anim/CharacterRig.h"
#include "core/GameManager.h"
#include "items/ItemBatchHandler.h"
#include "physics/BoxCollider.h"
#include "physics/CapsuleCollider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "player/AnimationController.h"
#include "player/CameraController.h"
#include "player/FloatingJoystick.h"
#include "player/PlayerController.h"
#include "render/Camera.h"
#include "render/Screen.h"
#include "scene/Engine.h"
#include "scene/Scene.h"
#include "support/EngineFixture.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/PointerInput.h"
#include "ui/RectTransform.h"
#include "ui/UiEventSystem.h"
#include "util/Random.h"

// The builders sit on any engine fixture (the walk test puts them on the goods fixture).
template <class Base>
class PlayerWorld : public Base {
protected:
    using Base::Frame;
    using Base::scene;

    // The shop camera: looking down at 50 degrees, turned 45 degrees about up, so that the
    // joystick's up (turned by customAngle 45) walks toward the top of the screen.
    static constexpr float kCameraPitch = 50.0f;
    static constexpr float kCameraYaw = 45.0f;
    static constexpr float kCameraDistance = 16.0f;
    // Joystick background radius in pixels, and where the thumb goes down.
    static constexpr float kStickRadius = 100.0f;
    static constexpr glm::vec2 kThumb{360.0f, 300.0f};
    static constexpr int kFinger = 3;

    GameManager* hub = nullptr;
    PlayerController* player = nullptr;
    Rigidbody* body = nullptr;
    Transform* model = nullptr;
    AnimationController* anim = nullptr;
    Animator* animator = nullptr;
    CameraController* cameraRig = nullptr;
    Camera* camera = nullptr;
    FloatingJoystick* stick = nullptr;
    GameObject* panel = nullptr;

    void SetUp() override {
        Base::SetUp();
        Screen::Reset();
        UiEventSystem::Instance().Reset();
        PhysicsWorld::ResetLayerCollisions();
        Random::Seed(7);
        PlayerController::bIsCarrying = false;
        PlayerController::bIsCarryingTrolly = false;
    }
    void TearDown() override {
        UiEventSystem::Instance().Reset();
        Base::TearDown();
        PlayerController::bIsCarrying = false;
        PlayerController::bIsCarryingTrolly = false;
        Screen::Reset();
    }

    struct Options {
        bool withAnimation = true;
        bool withHub = true;
        glm::vec3 start{0.0f, 0.0f, 0.0f};
    };

    // Builds the world in one batch (the hub wakes first and finds the player) and runs the
    // first frame.
    void MakeWorld(Options o = {}) {
        scene().BeginBatch();
        MakeFloor();
        MakeJoystick();
        MakePlayer(o);
        if (o.withHub) MakeHub();
        scene().EndBatch();
        Frame();
    }
    void MakeWorld(bool withAnimation) {
        Options o;
        o.withAnimation = withAnimation;
        MakeWorld(o);
    }

    virtual void MakeHub() {
        GameObject* go = scene().CreateObject("GameManager");
        hub = go->AddComponent<GameManager>();
    }

    void MakeFloor() {
        GameObject* floor = scene().CreateObject("Floor");
        floor->transform()->SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<BoxCollider>()->size = {200.0f, 1.0f, 200.0f};
    }

    void MakeJoystick() {
        GameObject* canvasGo = scene().CreateObject("Canvas");
        canvasGo->AddComponent<RectTransform>();
        canvasGo->AddComponent<Canvas>();
        panel = scene().CreateObject("JoystickPanel", canvasGo->transform());
        panel->AddComponent<RectTransform>()->Stretch();
        stick = panel->AddComponent<FloatingJoystick>();
        GameObject* bg = scene().CreateObject("Background", panel->transform());
        auto* bgRect = bg->AddComponent<RectTransform>();
        bgRect->anchorMin = bgRect->anchorMax = {0.0f, 0.0f};
        bgRect->sizeDelta = {2.0f * kStickRadius, 2.0f * kStickRadius};
        bg->AddComponent<Image>()->raycastTarget = false;
        GameObject* knob = scene().CreateObject("Handle", bg->transform());
        auto* knobRect = knob->AddComponent<RectTransform>();
        knobRect->sizeDelta = {80.0f, 80.0f};
        knob->AddComponent<Image>()->raycastTarget = false;
        stick->background = bgRect;
        stick->handle = knobRect;
    }

    void MakePlayer(const Options& o) {
        GameObject* root = scene().CreateObject("Player");
        root->SetTag("Player");
        root->transform()->SetPosition(o.start);
        body = root->AddComponent<Rigidbody>();
        body->mass = 60.0f;
        body->constraints = Rigidbody::kFreezeRotation;
        auto* capsule = root->AddComponent<CapsuleCollider>();
        capsule->radius = 0.35f;
        capsule->height = 1.8f;
        capsule->center = {0.0f, 0.9f, 0.0f};

        GameObject* modelGo = scene().CreateObject("Model", root->transform());
        model = modelGo->transform();
        if (o.withAnimation) {
            modelGo->AddComponent<CharacterRig>();
            animator = modelGo->AddComponent<Animator>();
            anim = modelGo->AddComponent<AnimationController>();
        }

        GameObject* rigGo = scene().CreateObject("CameraRig", root->transform());
        cameraRig = rigGo->AddComponent<CameraController>();
        GameObject* camGo = scene().CreateObject("Camera", rigGo->transform());
        camGo->SetTag("MainCamera");
        const glm::quat look = Math::Euler({kCameraPitch, kCameraYaw, 0.0f});
        camGo->transform()->SetLocalRotation(look);
        camGo->transform()->SetLocalPosition(-(look * glm::vec3(0.0f, 0.0f, 1.0f)) * kCameraDistance);
        camera = camGo->AddComponent<Camera>();
        camera->fieldOfView = 40.0f;

        player = root->AddComponent<PlayerController>();
        player->playerControllerData.joystickPanel = panel->transform();
        player->playerControllerData.joystick = stick;
        player->playerControllerData.rotaingObj = model;
    }

    // ---- the thumb ----
    // Puts the thumb down and drags it to deflection (h, v) of the stick.
    void Thumb(float h, float v) {
        if (!PointerInput::IsDown(kFinger)) PointerInput::Down(kFinger, kThumb);
        PointerInput::Move(kFinger, kThumb + glm::vec2(h, v) * kStickRadius);
    }
    void Lift() { PointerInput::Up(kFinger, kThumb); }

    // One physics step's worth of frame time (the engine steps at 0.02 s).
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) Frame(Time::kFixedDeltaTime);
    }

    // The player's carried stack: a volume around the body and a column of spring slots
    // hanging from a base in front of the turning model. Needs a Base with SlotTemplate()
    // (the items fixture).
    ItemBatchHandler* carried = nullptr;
    void GiveCarryStack(int capacity) {
        GameObject* slotTemplate = this->SlotTemplate();
        scene().BeginBatch();
        GameObject* base = scene().CreateObject("CarryBase", model);
        base->transform()->SetLocalPosition({0.0f, 1.05f, 0.5f});
        auto* baseBody = base->AddComponent<Rigidbody>();
        baseBody->isKinematic = true;
        GameObject* holder = scene().CreateObject("CarryStack", player->transform());
        holder->transform()->SetLocalPosition({0.0f, 1.0f, 0.0f});
        auto* volume = holder->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        volume->size = {1.0f, 1.6f, 1.0f};
        carried = holder->AddComponent<ItemBatchHandler>();
        carried->numberOfEmptyObj = 8;
        carried->stackingSpacesPerObj = 0.3f;
        carried->stackingAxis = LayeringDirection::Up;
        carried->baseStackingRigidbody = baseBody;
        carried->emptyStackingObj = slotTemplate;
        carried->itemStackerSetting.maxCapacity = capacity;
        scene().EndBatch();
        player->itemBatchHandler = carried;
        Frame();
    }

    glm::vec3 Flat(glm::vec3 v) const { return {v.x, 0.0f, v.z}; }
    float Yaw(const glm::quat& q) const {
        glm::vec3 f = q * glm::vec3(0.0f, 0.0f, 1.0f);
        return std::atan2(f.x, f.z) * 57.2957795f;
    }
};

using PlayerTest = PlayerWorld<EngineTest>;
