#include "core/GameManager.h"

#include "cafe/CafeManager.h"
#include "core/EconomyManager.h"
#include "core/LegalPanel.h"
#include "core/UiManager.h"
#include "guidance/ArrowIndicator3D.h"
#include "guidance/ArrowIndicatorManager.h"
#include "guidance/CircleMaskController.h"
#include "items/ItemsData.h"
#include "items/PublicRack.h"
#include "items/RegisterPos.h"
#include "items/StorageHandler.h"
#include "items/HopLanding.h"
#include "items/TrollyArea.h"
#include "items/TrollyController.h"
#include "log/Log.h"
#include "player/AnimationController.h"
#include "player/CameraController.h"
#include "player/FloatingJoystick.h"
#include "player/PlayerController.h"
#include "progress/BaseUnlockManager.h"
#include "progress/LevelManager.h"
#include "render/Camera.h"
#include "render/ParticleSystem.h"
#include "scene/Engine.h"
#include "shoppers/CasherManager.h"
#include "shoppers/PoolingManager.h"
#include "shoppers/RandomGroundPosition.h"
#include "staff/WorkerManager.h"
#include "upgrades/UpgradeManager.h"
#include "upgrades/CafeUpgradeManager.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "time/Time.h"
#include "tween/Sequence.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"
#include "ui/Button.h"
#include "util/Random.h"
#include "util/WebPage.h"

// Runs before every other component so that the managers are known when they wake.
REGISTER_COMPONENT(GameManager, -1000, [](auto& t) {
    t.Field("privacyPolicyBtn", &GameManager::privacyPolicyBtn);
    t.Field("termsConditionsBtn", &GameManager::termsConditionsBtn);
    t.Field("moneyBreak", &GameManager::moneyBreak);
    t.Field("itemData", &GameManager::itemData);
    t.Field("storageHandler", &GameManager::storageHandler);
    t.Field("circleMaskController", &GameManager::circleMaskController);
    t.Field("activeCamera", &GameManager::activeCamera);
    t.Field("publicRacks", &GameManager::publicRacks);
    t.Field("trollyAreas", &GameManager::trollyAreas);
    t.Field("legalPagesHost", &GameManager::legalPagesHost);
    t.Field("legalPanel", &GameManager::legalPanel);
    t.Field("emptyObject", &GameManager::emptyObject, kRuntime);
    t.Operation("OpenPrivacyPolicy", &GameManager::OpenPrivacyPolicy);
    t.Operation("OpenTermsAndConditions", &GameManager::OpenTermsAndConditions);
});

namespace {

// The camera tagged "MainCamera", else the first enabled one. At scene load the hub wakes
// before any camera has been enabled, so the scene is searched when the registry is empty.
Camera* FindMainCamera(const Scene* scene) {
    if (Camera* c = Camera::main()) return c;
    if (!scene) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : scene->FindAll<Camera>()) {
        if (!c->enabled()) continue;
        if (c->gameObject()->CompareTag("MainCamera")) return c;
        // Only remembered for now, since a tagged camera may still come later in the list and
        // takes precedence.
        if (!first) first = c;
    }
    return first;
}

}  // namespace

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

void GameManager::Awake() {
    // A later hub leaves the instance alone but still runs the rest of this setup for itself.
    if (!Instance) Instance = this;
    if (!activeCamera) activeCamera = FindMainCamera(scene());
    Time::SetTargetFrameRate(kTargetFrameRate);
    // This is the only lookup, so a manager created afterwards is not picked up by the accessors.
    FindManagers();

    GameObject* empty = scene()->CreateObject("EmptyObject");
    empty->transform()->SetParent(transform(), true);
    emptyObject = empty;

    if (itemData) itemData->SetAllVelus();

    // The click handlers hold this reference and test it before use, because a button may outlive
    // the hub.
    Ref<GameManager> self(this);
    if (Button* b = privacyPolicyBtn.Get()) {
        // Clears listeners the button already has, so that one click opens the page once.
        b->onClick.RemoveAll();
        b->onClick.Add([self] {
            if (self) self->OpenPrivacyPolicy();
        });
    }
    if (Button* b = termsConditionsBtn.Get()) {
        b->onClick.RemoveAll();
        b->onClick.Add([self] {
            if (self) self->OpenTermsAndConditions();
        });
    }
}

void GameManager::FindManagers() {
    uiManager_ = FindFirstActive<UiManager>();
    economyManager_ = FindFirstActive<EconomyManager>();
    playerController_ = FindFirstActive<PlayerController>();
    cameraController_ = FindFirstActive<CameraController>();
    baseUnlockManager_ = FindFirstActive<BaseUnlockManager>();
    casherManager_ = FindFirstActive<CasherManager>();
    randomGroundPosition_ = FindFirstActive<RandomGroundPosition>();
    poolingManager_ = FindFirstActive<PoolingManager>();
    cafeManager_ = FindFirstActive<CafeManager>();
    workerManager_ = FindFirstActive<WorkerManager>();
    upgradeManager_ = FindFirstActive<UpgradeManager>();
    cafeUpgradeManager_ = FindFirstActive<CafeUpgradeManager>();
    levelManager_ = FindFirstActive<LevelManager>();
    arrowIndicator3D_ = FindFirstActive<ArrowIndicator3D>();
    arrowIndicatorManager_ = FindFirstActive<ArrowIndicatorManager>();
}

Routine GameManager::AnimateItemJump(Ref<Transform> item, Ref<Transform> targetSlot) {
    if (item) {
        // Stopped half way (the transfer ended), the good still lands in its slot, full size.
        // Made first: a hop it takes over gives the good its size back before it is read.
        HopLanding landing(item.Get(), targetSlot.Get());
        const glm::vec3 start = item->localScale();
        const glm::vec3 squashed = start * glm::vec3(1.2f, 0.8f, 1.2f);
        const glm::vec3 stretched = start * glm::vec3(0.8f, 1.2f, 0.8f);
        landing.RestoreScale(start);

        co_await landing.Follow(Tweens::DOScale(item, squashed, kSquashTime).SetEase(Ease::OutQuad));
        // Passed on mid-flight: the newer hop seats the good, this one leaves it alone.
        if (landing.Superseded()) co_return;

        if (item) {
            Sequence hop = Sequence::Create();
            hop.Append(Tweens::DOScale(item, stretched, kSquashTime * 0.5f));
            if (targetSlot)
                hop.Join(Tweens::DOMove(item, targetSlot->position(), kMoveTime).SetEase(Ease::InQuad));
            else
                hop.AppendInterval(kMoveTime - kSquashTime * 0.5f);
            co_await landing.Follow(hop);
            if (landing.Superseded()) co_return;
        }
        if (item) co_await landing.Follow(Tweens::DOScale(item, squashed, kSquashTime).SetEase(Ease::OutQuad));
        if (landing.Superseded()) co_return;
        landing.Landed();
        if (item) Tweens::DOScale(item, start, kSquashTime).SetEase(Ease::OutQuad);
    }
    if (item && targetSlot) {
        item->SetParent(targetSlot, true);
        item->SetLocalPosition(glm::vec3(0.0f));
        item->SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    } else {
        Log::Warning("Item or target slot is null during animation.");
    }
}

void GameManager::PausePlayerControl(bool joyStickInput) {
    PlayerController* player = playerController();
    if (!player) return;
    // The flag has to match between pause and resume. A panel hidden by a pause with true stays
    // hidden after a resume with false, although the player is enabled again.
    if (joyStickInput) {
        if (Transform* panel = player->playerControllerData.joystickPanel.Get()) panel->gameObject()->SetActive(false);
        if (FloatingJoystick* joystick = player->playerControllerData.joystick.Get()) joystick->ResetJoystick();
    }
    player->SetEnabled(false);
    if (AnimationController* anim = player->animationController.Get()) anim->PlayAnimation(AnimType::Idle, 0.0f);
}

void GameManager::ResumePlayerControl(bool joyStickInput) {
    PlayerController* player = playerController();
    if (!player) return;
    if (joyStickInput) {
        if (Transform* panel = player->playerControllerData.joystickPanel.Get()) panel->gameObject()->SetActive(true);
        if (FloatingJoystick* joystick = player->playerControllerData.joystick.Get()) joystick->ResetJoystick();
    }
    player->SetEnabled(true);
    if (AnimationController* anim = player->animationController.Get()) anim->PlayAnimation(AnimType::Idle, 0.0f);
}

void GameManager::SetObjectsStates(const std::vector<Ref<GameObject>>& objects, bool state) {
    // Drops the records of finished bounces and destroyed targets, so the list does not keep
    // growing and the search below meets only running ones.
    std::erase_if(bounces_, [](const Bounce& b) { return !b.target || !b.tween.IsActive(); });
    // A copy: the enable and disable reactions may change the caller's list.
    const std::vector<Ref<GameObject>> group = objects;
    for (const Ref<GameObject>& entry : group) {
        GameObject* go = entry.Get();
        if (!go) continue;
        // Setting the opposite state first makes the final SetActive a real change even for an
        // object already in the wanted state. Objects to be shown are therefore inactive while
        // their scale is prepared.
        go->SetActive(!state);
        if (state) {
            Transform* t = go->transform();
            // The current scale is the object's true size only when no bounce is running. If an
            // object of scale 2 is shown again while it has grown to 0.7, the record supplies 2
            // and the old tween is killed, so two tweens never drive the same scale. An object
            // listed twice in one group is covered the same way, since the first pass has already
            // recorded its size.
            glm::vec3 scale = t->localScale();
            for (Bounce& b : bounces_) {
                if (b.target.Get() != t || !b.tween.IsActive()) continue;
                scale = b.scale;
                b.tween.Kill();
            }
            std::erase_if(bounces_, [t](const Bounce& b) { return b.target.Get() == t; });
            // Zeroed only after the full scale has been taken, and before activation, so the
            // object does not appear at full size for a moment.
            t->SetLocalScale(glm::vec3(0.0f));
            Tween bounce = Tweens::DOScale(t, scale, 0.8f).SetEase(Ease::OutBounce);
            bounces_.push_back({Ref<Transform>(t), scale, bounce});
        }
        // Hiding leaves a running bounce and its record in place, so showing the object again
        // before the bounce ends still finds the full scale.
        go->SetActive(state);
    }
}

void GameManager::SetObjectsState(GameObject* object, bool state) {
    if (object && object->activeInHierarchy() != state) object->SetActive(state);
}

Camera* GameManager::ViewCamera() {
    // Tried again on each call while the reference is empty, which covers a camera that did not
    // exist when the hub woke or has since been destroyed.
    if (!activeCamera) activeCamera = FindMainCamera(scene());
    return activeCamera.Get();
}

bool GameManager::IsObjectOffScreen(Transform* obj) {
    if (!obj) return false;
    Camera* cam = ViewCamera();
    if (!cam) {
        Log::Warning("No camera for the off-screen test; {0} counts as on screen.", obj->gameObject()->name());
        return false;
    }
    const glm::vec3 vp = cam->WorldToViewportPoint(obj->position());
    return vp.x < 0.0f || vp.x > 1.0f || vp.y < 0.0f || vp.y > 1.0f;
}

std::pair<PublicRack*, RegisterPos*> GameManager::GetRandomRegisterPositions() {
    std::vector<std::pair<PublicRack*, RegisterPos*>> candidates;
    for (const Ref<PublicRack>& entry : publicRacks) {
        PublicRack* rack = entry.Get();
        if (!rack || !rack->bIsUnlocked) continue;
        if (RegisterPos* pos = rack->GetRegisterPos()) candidates.emplace_back(rack, pos);
    }
    if (candidates.empty()) {
        noRegisterPos_.Hit();
        return {nullptr, nullptr};
    }
    noRegisterPos_.Clear();
    return candidates[static_cast<std::size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
}

std::pair<PublicRack*, RegisterPos*> GameManager::GetRackAndRegisterPos() {
    for (const Ref<PublicRack>& entry : publicRacks) {
        PublicRack* rack = entry.Get();
        if (!rack) continue;
        // The order of publicRacks decides here: a later rack is reached only when the ones before
        // it have no place to offer.
        if (RegisterPos* pos = rack->GetRegisterPos()) return {rack, pos};
    }
    return {nullptr, nullptr};
}

TrollyController* GameManager::GetTrollyController() {
    if (trollyAreas.empty()) {
        Log::Warning("No TrollyAreas available in GameManager.");
        return nullptr;
    }
    // The last area that has one gives it.
    for (std::size_t i = trollyAreas.size(); i-- > 0;) {
        TrollyArea* area = trollyAreas[i].Get();
        if (!area || !area->CanGive()) continue;
        if (TrollyController* trolly = area->GiveTrolly()) {
            noTrolley_.Clear();
            return trolly;
        }
    }
    noTrolley_.Hit();
    return nullptr;
}

// A draw of exactly 0.5 counts as false.
bool GameManager::GetRandomChance() { return Random::Range(0.0f, 1.0f) < 0.5f; }

void GameManager::PlayParticles(const std::vector<Ref<ParticleSystem>>& particles) {
    for (const Ref<ParticleSystem>& p : particles)
        if (p) p->Play();
}

void GameManager::PlayParticles(ParticleSystem* particles) {
    if (particles) particles->Play();
}

void GameManager::OpenLegalPage(const char* path) {
    if (legalPagesHost.empty()) {
        Log::Warning("No web host is set for the legal pages; {0} was not opened.", path);
        return;
    }
    // The host must be a bare name without scheme or trailing slash, because the scheme is added
    // here and both page paths begin with a slash.
    OpenWebPage("https://" + legalPagesHost + path);
}

void GameManager::OpenPrivacyPolicy() {
    // The game's own notice, in the game: it plays offline, so a web page may not even load.
    if (LegalPanel* panel = legalPanel.Get()) return panel->ShowPrivacyNotice();
    OpenLegalPage(kPrivacyPolicyPath);
}

void GameManager::OpenTermsAndConditions() {
    if (LegalPanel* panel = legalPanel.Get()) return panel->ShowTerms();
    OpenLegalPage(kTermsConditionsPath);
}
