#pragma once
// The hub of the game scene. It wakes before every other game component, claims the single
// instance, fixes the frame rate, finds every manager once and hands them out, and carries
// the small services many parts share: the item hop into a slot, pausing the player's
// control, staged showing of object groups, free rack places for new shoppers, the
// off-screen test, a coin flip, particles and the two legal pages.
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "log/LogCondition.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "tween/Tween.h"

class Button;
class Camera;
class ItemsData;
class ParticleSystem;
class PublicRack;
struct RegisterPos;
class UiManager;
class EconomyManager;
class PlayerController;
class CameraController;
class BaseUnlockManager;
class CasherManager;
class RandomGroundPosition;
class PoolingManager;
class LevelManager;
class ArrowIndicator3D;
class ArrowIndicatorManager;
class StorageHandler;
class CircleMaskController;
class TrollyController;
class TrollyArea;
class CafeManager;
class WorkerManager;
class UpgradeManager;
class CafeUpgradeManager;
class LegalPanel;

class GameManager : public Component {
public:
    // The item hop's shape and timing.
    static constexpr float kSquashTime = 0.1f;
    static constexpr float kMoveTime = 0.2f;
    static constexpr int kTargetFrameRate = 60;
    static constexpr const char* kPrivacyPolicyPath = "/Tillbrook/privacy-policy.php";
    static constexpr const char* kTermsConditionsPath = "/Tillbrook/terms-conditions.php";

    // The first hub created; later hubs never replace it. Reads empty once that hub is gone.
    static inline Ref<GameManager> Instance;
    // Unlock pads multiply every cost of their table by this.
    static inline float inGameValueMultiplier = 3.0f;

    // Editor values.
    Ref<Button> privacyPolicyBtn;
    Ref<Button> termsConditionsBtn;
    Ref<GameObject> moneyBreak;          // banknote template for the pads' flying money
    Ref<ItemsData> itemData;             // the item catalogue
    Ref<StorageHandler> storageHandler;  // the storage area with its store racks
    Ref<CircleMaskController> circleMaskController;  // the tutorials' spotlight mask
    Ref<Camera> activeCamera;            // empty: the scene's main camera
    std::vector<Ref<PublicRack>> publicRacks;  // every shop rack, in a fixed order
    std::vector<Ref<TrollyArea>> trollyAreas;  // every trolley area
    std::string legalPagesHost;          // web host of the legal pages, e.g. "example.com"
    Ref<LegalPanel> legalPanel;          // the game's own pages; when set, shown instead of the web

    // Created at start: the empty template every item slot is cloned from.
    Ref<GameObject> emptyObject;

    // Managers, found once at start-up (empty when the scene has none).
    UiManager* uiManager() const { return uiManager_.Get(); }
    EconomyManager* economyManager() const { return economyManager_.Get(); }
    PlayerController* playerController() const { return playerController_.Get(); }
    CameraController* cameraController() const { return cameraController_.Get(); }
    BaseUnlockManager* baseUnlockManager() const { return baseUnlockManager_.Get(); }
    CasherManager* casherManager() const { return casherManager_.Get(); }
    RandomGroundPosition* randomGroundPosition() const { return randomGroundPosition_.Get(); }
    PoolingManager* poolingManager() const { return poolingManager_.Get(); }
    CafeManager* cafeManager() const { return cafeManager_.Get(); }
    WorkerManager* workerManager() const { return workerManager_.Get(); }
    UpgradeManager* upgradeManager() const { return upgradeManager_.Get(); }
    CafeUpgradeManager* cafeUpgradeManager() const { return cafeUpgradeManager_.Get(); }
    LevelManager* levelManager() const { return levelManager_.Get(); }
    ArrowIndicator3D* arrowIndicator3D() const { return arrowIndicator3D_.Get(); }
    ArrowIndicatorManager* arrowIndicatorManager() const { return arrowIndicatorManager_.Get(); }

    // The squash-and-stretch hop of `item` into `targetSlot`, ending with the item parented
    // to the slot at its local origin. Await it inside a routine (0.4 s) or start it.
    static Routine AnimateItemJump(Ref<Transform> item, Ref<Transform> targetSlot);

    // Stops (or gives back) the player's control; with `joyStickInput` the joystick panel is
    // hidden (shown) and the joystick reset. One resume undoes any number of pauses.
    void PausePlayerControl(bool joyStickInput);
    void ResumePlayerControl(bool joyStickInput);

    // Staged show or hide of a group: every object is first set to the opposite state, so its
    // enable or disable reactions run anew, and objects being shown pop in from scale zero.
    void SetObjectsStates(const std::vector<Ref<GameObject>>& objects, bool state);
    // Plain show or hide of one object; nothing happens when it is already in that state.
    void SetObjectsState(GameObject* object, bool state);

    // Whether a world point lies outside the active camera's view (an edge counts as inside).
    bool IsObjectOffScreen(Transform* obj);

    // A free stand place on a random unlocked rack (each rack with room equally likely);
    // (null, null) with a warning when there is none. The place is not marked.
    std::pair<PublicRack*, RegisterPos*> GetRandomRegisterPositions();
    // The first rack, locked or not, with a free stand place; (null, null) when none.
    std::pair<PublicRack*, RegisterPos*> GetRackAndRegisterPos();

    // A trolley from the last trolley area that can give one; null with a warning when none.
    TrollyController* GetTrollyController();

    // A fair coin flip.
    static bool GetRandomChance();

    void PlayParticles(const std::vector<Ref<ParticleSystem>>& particles);
    void PlayParticles(ParticleSystem* particles);

    void OpenPrivacyPolicy();
    void OpenTermsAndConditions();

    // Out of line: the referenced types are only declared here.
    GameManager();
    ~GameManager() override;

    void Awake() override;

private:
    void FindManagers();

    // Asked for again on every try while nothing is free: said when it begins, summed up
    // while it lasts.
    LogCondition noRegisterPos_{LogLevel::Warning, "No available register positions."};
    LogCondition noTrolley_{LogLevel::Warning, "No available trolleys found in any TrollyArea."};
    Camera* ViewCamera();
    void OpenLegalPage(const char* path);

    Ref<UiManager> uiManager_;
    Ref<EconomyManager> economyManager_;
    Ref<PlayerController> playerController_;
    Ref<CameraController> cameraController_;
    Ref<BaseUnlockManager> baseUnlockManager_;
    Ref<CasherManager> casherManager_;
    Ref<RandomGroundPosition> randomGroundPosition_;
    Ref<PoolingManager> poolingManager_;
    Ref<CafeManager> cafeManager_;
    Ref<WorkerManager> workerManager_;
    Ref<UpgradeManager> upgradeManager_;
    Ref<CafeUpgradeManager> cafeUpgradeManager_;
    Ref<LevelManager> levelManager_;
    Ref<ArrowIndicator3D> arrowIndicator3D_;
    Ref<ArrowIndicatorManager> arrowIndicatorManager_;

    // Objects popping in, with the scale they pop back to: a second call during a bounce
    // must not take the half-grown scale (or zero) as the object's size.
    struct Bounce {
        Ref<Transform> target;
        glm::vec3 scale{1.0f};
        Tween tween;
    };
    std::vector<Bounce> bounces_;
};
