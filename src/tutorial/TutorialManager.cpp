#include "tutorial/TutorialManager.h"

#include <utility>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "guidance/ArrowIndicator3D.h"
#include "items/ItemBatchHandler.h"
#include "items/PublicRack.h"
#include "items/StorageHandler.h"
#include "items/StoreRack.h"
#include "log/Log.h"
#include "player/CameraController.h"
#include "player/OnTrigger.h"
#include "player/PlayerController.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "time/Time.h"
#include "scene/Transform.h"
#include "shoppers/Casher.h"
#include "shoppers/CasherBot.h"
#include "shoppers/MoneyBox.h"
#include "staff/TruckController.h"
#include "storage/KeyValueStore.h"
#include "upgrades/UpgradeManager.h"
#include "cafe/CafeChair.h"
#include "cafe/CafeChef.h"
#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeReception.h"
#include "cafe/CafeTable.h"
#include "core/UiManager.h"
#include "guidance/CircleMaskController.h"
#include "items/ItemAutoRefillStacker.h"
#include "items/ItemDustbinHandler.h"
#include "items/TrollyArea.h"
#include "items/TrollyBatchHandler.h"
#include "items/TrollyController.h"
#include "nav/NavMeshAgent.h"
#include "player/AnimType.h"
#include "render/ParticleSystem.h"
#include "shoppers/NPCMovement.h"
#include "shoppers/PoolingManager.h"
#include "shoppers/RandomGroundPosition.h"
#include "shoppers/WaitingQueue.h"
#include "staff/WorkerBehaviour.h"
#include "staff/WorkerManager.h"
#include "tween/Ease.h"
#include "tween/TransformTweens.h"
#include "ui/Button.h"
#include "ui/RectTransform.h"
#include "ui/UiBurst.h"
#include "upgrades/CafeUpgradeManager.h"
#include "upgrades/CommonProperties.h"
#include "upgrades/UpgradeOption.h"
#include "upgrades/UpgradeType.h"

// After the pads, the levels and the racks have read their saved state, so that the first
// frame's dispatch sees what is already unlocked.
REGISTER_COMPONENT(TutorialManager, 100, [](auto& t) {
    t.Field("IsStartTutorialComplete", &TutorialManager::IsStartTutorialComplete, kEditor | kSaveable);
    t.Field("IsTrollyTutorialComplete", &TutorialManager::IsTrollyTutorialComplete, kEditor | kSaveable);
    t.Field("IsManagerTutorialComplete", &TutorialManager::IsManagerTutorialComplete, kEditor | kSaveable);
    t.Field("IsCafeTutorialComplete", &TutorialManager::IsCafeTutorialComplete, kEditor | kSaveable);
    t.Field("IsChefTutorialComplete", &TutorialManager::IsChefTutorialComplete, kEditor | kSaveable);
    t.Field("IsNightTutorialComplete", &TutorialManager::IsNightTutorialComplete, kEditor | kSaveable);
    t.Field("moneyBox", &TutorialManager::moneyBox);
    t.Field("casher", &TutorialManager::casher);
    t.Field("casherBaseUnlocker", &TutorialManager::casherBaseUnlocker);
    t.Field("casherBotUnlocker", &TutorialManager::casherBotUnlocker);
    t.Field("appleRackBaseUnlocker", &TutorialManager::appleRackBaseUnlocker);
    t.Field("appleStoreRack", &TutorialManager::appleStoreRack);
    t.Field("appleRack", &TutorialManager::appleRack);
    t.Field("NightBTn", &TutorialManager::NightBTn);
    t.Field("commenUnLockObjects", &TutorialManager::commenUnLockObjects);
    t.Field("commenLockObjects", &TutorialManager::commenLockObjects);
    t.Field("moveHint", &TutorialManager::moveHint);
    t.Field("StorageTutPanel", &TutorialManager::StorageTutPanel);
    t.Field("TrollyTutPanel", &TutorialManager::TrollyTutPanel);
    t.Field("CafeTutPanel", &TutorialManager::CafeTutPanel);
    t.Field("cafeTable2Base", &TutorialManager::cafeTable2Base);
    t.Field("sodaBase", &TutorialManager::sodaBase);
    t.Field("cafeTableBaseUnlocker", &TutorialManager::cafeTableBaseUnlocker);
    t.Field("trollyAlartBtn", &TutorialManager::trollyAlartBtn);
    t.Field("trollyPuffParticle", &TutorialManager::trollyPuffParticle);
    t.Field("trollyAlartBtnHand", &TutorialManager::trollyAlartBtnHand);
    t.Field("trollyArea", &TutorialManager::trollyArea);
    t.Field("managerAlartBtn", &TutorialManager::managerAlartBtn);
    t.Field("managerPuffParticle", &TutorialManager::managerPuffParticle);
    t.Field("managerAlartBtnHand", &TutorialManager::managerAlartBtnHand);
    t.Field("workerSelectBtnHand", &TutorialManager::workerSelectBtnHand);
    t.Field("workBuyBtnHand", &TutorialManager::workBuyBtnHand);
    t.Field("chefAlartBtn", &TutorialManager::chefAlartBtn);
    t.Field("chefRequiedBase", &TutorialManager::chefRequiedBase);
    t.Field("chefPuffParticle", &TutorialManager::chefPuffParticle);
    t.Field("chefAlartBtnHand", &TutorialManager::chefAlartBtnHand);
    t.Field("chefBuyBtnHand", &TutorialManager::chefBuyBtnHand);
    t.Field("cafeBaseUnlocker", &TutorialManager::cafeBaseUnlocker);
    t.Field("cafeTable", &TutorialManager::cafeTable);
    t.Field("cafeCookingMachine", &TutorialManager::cafeCookingMachine);
    t.Field("cookingMachineBaseUnlocker", &TutorialManager::cookingMachineBaseUnlocker);
    t.Field("cafeReception", &TutorialManager::cafeReception);
    t.Field("gameManager", &TutorialManager::gameManager, kRuntime);
    t.Field("levelManager", &TutorialManager::levelManager, kRuntime);
    t.Field("playerController", &TutorialManager::playerController, kRuntime);
    t.Field("arrowIndicator3D", &TutorialManager::arrowIndicator3D, kRuntime);
    t.Field("cameraController", &TutorialManager::cameraController, kRuntime);
    t.Field("playerItemHandler", &TutorialManager::playerItemHandler, kRuntime);
    t.Field("trollyBatchHandler", &TutorialManager::trollyBatchHandler, kRuntime);
    t.Field("saveDataComponent", &TutorialManager::saveDataComponent, kRuntime);
    t.Operation("SaveData", &TutorialManager::SaveData);
    t.Operation("LoadData", &TutorialManager::LoadData);
    t.Operation("SetFristUnlockObjects", &TutorialManager::SetFristUnlockObjects);
    t.Operation("SetFristUnockCafe", &TutorialManager::SetFristUnockCafe);
});

namespace {

constexpr float kPileArrowOffset = 2.0f;
constexpr float kPadArrowOffset = 1.0f;
constexpr float kShelfArrowOffset = 3.0f;
constexpr float kRackArrowOffset = 1.0f;
constexpr float kDeskArrowOffset = 3.0f;
constexpr float kCameraMoveTime = 1.0f;
constexpr float kPileCameraStay = 2.0f;
constexpr float kShelfCameraStay = 4.0f;

bool IsKnownStep(int value) {
    return value >= static_cast<int>(TutorialManager::TutorialSteps::Start) &&
           value <= static_cast<int>(TutorialManager::TutorialSteps::End);
}

// A pad that a finished lesson hands back to the unlock sequence: its saved state read again,
// out of the tutorial's hands and shown, and, while not yet bought, offered for sale. A pad
// that has been bought shows its bought look again (the held look hid its objects).
void ReleasePad(BaseUnlocker* pad) {
    if (!pad) return;
    const bool wasHeld = pad->bIsEffectedByTut;
    pad->LoadGame();
    pad->bIsEffectedByTut = false;
    if (pad->bIsUnlock) {
        if (wasHeld) pad->UpdateVisual();
        return;
    }
    pad->gameObject()->SetActive(true);
    pad->bIsUnLockerActive = true;
    pad->UpdateVisual();
}

// A pad whose lesson cannot run lets go of it without taking its turn early: it shows
// as the unlock chain has left it (for sale once its turn has come, hidden before).
void LetGoOfPad(BaseUnlocker* pad) {
    if (!pad || !pad->bIsEffectedByTut) return;
    pad->bIsEffectedByTut = false;
    pad->gameObject()->SetActive(true);
    pad->UpdateVisual();
}

bool IsKnownCafeStep(int value) {
    return value >= static_cast<int>(TutorialManager::CafeTutorialSteps::Start) &&
           value <= static_cast<int>(TutorialManager::CafeTutorialSteps::End);
}

}  // namespace

// ---- stored steps --------------------------------------------------------------------------

TutorialManager::TutorialSteps TutorialManager::currentStep() const {
    return static_cast<TutorialSteps>(KeyValueStore::Instance().GetInt(kTutorialStepKey, 0));
}

void TutorialManager::setCurrentStep(TutorialSteps step) {
    KeyValueStore& store = KeyValueStore::Instance();
    store.SetInt(kTutorialStepKey, static_cast<int>(step));
    store.Flush();
}

TutorialManager::CafeTutorialSteps TutorialManager::cafeCurrentStep() const {
    return static_cast<CafeTutorialSteps>(KeyValueStore::Instance().GetInt(kCafeTutorialStepKey, 0));
}

void TutorialManager::setCafeCurrentStep(CafeTutorialSteps step) {
    KeyValueStore& store = KeyValueStore::Instance();
    store.SetInt(kCafeTutorialStepKey, static_cast<int>(step));
    store.Flush();
}

// ---- lifecycle -----------------------------------------------------------------------------

TutorialManager::TutorialManager() = default;
TutorialManager::~TutorialManager() = default;

void TutorialManager::Awake() {
    if (!instance) instance = this;
}

void TutorialManager::Start() {
    saveDataComponent = GetComponent<SaveDataComponent>();
    TakeReferences();
    LoadData();
    StartTutorial();
}

void TutorialManager::TakeReferences() {
    gameManager = GameManager::Instance;
    GameManager* hub = gameManager.Get();
    if (!hub) {
        Log::Error("TutorialManager found no GameManager; the lessons cannot reach the player, arrow or camera.");
        return;
    }
    playerController = hub->playerController();
    arrowIndicator3D = hub->arrowIndicator3D();
    cameraController = hub->cameraController();
    levelManager = hub->levelManager();
    if (PlayerController* player = playerController.Get()) {
        if (!playerItemHandler) playerItemHandler = player->GetComponentInChildren<ItemBatchHandler>(true);
        if (!trollyBatchHandler) trollyBatchHandler = player->GetComponentInChildren<TrollyBatchHandler>(true);
    }
}

void TutorialManager::OnDestroy() {
    if (Button* alert = trollyAlertListened_.Get()) alert->onClick.Remove(trollyAlertToken_);
    trollyAlertListened_ = {};
}

// ---- start-up dispatch ---------------------------------------------------------------------

void TutorialManager::StartTutorial() {
    // 1. The scene as the lessons expect it. The starting pile shows only for the money
    // lesson; a pile that still holds money stays in sight, so that money is never out of
    // the player's reach.
    SetObjectsStates(commenLockObjects, false);
    if (MoneyBox* pile = moneyBox.Get(); pile && pile->totalMoney <= 0) ShowObject(pile->gameObject(), false);
    ShowObject(NightBTn.Get(), false);
    // The pads that wait for a lesson still to come. A lesson already done releases its pads
    // below; a pad bought already is never held.
    if (!IsTrollyTutorialComplete) HoldPad(casherBotUnlocker.Get());
    if (!IsCafeTutorialComplete) {
        HoldPad(cafeTable2Base.Get());
        HoldPad(sodaBase.Get());
    }

    // 2. The supermarket's first loop, at its stored step.
    if (!IsStartTutorialComplete) {
        const int stored = KeyValueStore::Instance().GetInt(kTutorialStepKey, 0);
        switch (static_cast<TutorialSteps>(stored)) {
            case TutorialSteps::Start:
                if (MoneyBox* pile = moneyBox.Get()) ShowObject(pile->gameObject(), true);
                SetObjectsStates(commenUnLockObjects, false);
                SetObjectsStates(commenLockObjects, true);
                StartRoutine(MoneyPickTut());
                StartRoutine(MoveHintTut());
                break;
            case TutorialSteps::MoneyTutorialComplet:
                SetObjectsStates(commenUnLockObjects, false);
                SetObjectsStates(commenLockObjects, true);
                StartRoutine(CashirUnLock());
                break;
            case TutorialSteps::CashirTutorialComplet:
                SetObjectsStates(commenUnLockObjects, false);
                SetObjectsStates(commenLockObjects, true);
                StartRoutine(UnlockAppleRack());
                break;
            case TutorialSteps::AppleTutorialComplet:
                // Passes again through the desk and the apple pad, whose conditions hold, and
                // switches the common objects on the way.
                StartRoutine(CashirUnLock());
                break;
            case TutorialSteps::TakeAppleTutorialComplet:
                StartRoutine(TakeAppleFromRack());
                break;
            case TutorialSteps::CashierBillingTutorialComplet:
                StartRoutine(CashirBilling());
                break;
            default:
                if (!IsKnownStep(stored))
                    Log::Warning(
                        "The stored tutorial step {0} (entry \"{1}\") is not a step of the supermarket tutorial; "
                        "no supermarket lesson runs and the entry is kept as it is.",
                        stored, kTutorialStepKey);
                break;
        }
    }

    // 3. The trolley lesson; the first cashier's pad waits for it.
    if (IsTrollyTutorialComplete) SetFristUnlockObjects();
    else StartRoutine(TrollyTutorial());

    // 4. The first worker hire.
    if (!IsManagerTutorialComplete) StartRoutine(ManagerTutorial());

    // 5. The cafe sequence, at its stored step; the second table and the soda wait for it.
    if (IsCafeTutorialComplete) {
        SetFristUnockCafe();
    } else {
        const int stored = KeyValueStore::Instance().GetInt(kCafeTutorialStepKey, 0);
        switch (static_cast<CafeTutorialSteps>(stored)) {
            case CafeTutorialSteps::Start: StartRoutine(CafeUnlockTut()); break;
            case CafeTutorialSteps::CafeUnlockComplet: StartRoutine(TableUnlockTut()); break;
            case CafeTutorialSteps::TableUnlockComplet: StartRoutine(CookingMachinUnlockTut()); break;
            case CafeTutorialSteps::CookingMachinUnlockComplet: StartRoutine(CustomeProssecTut()); break;
            case CafeTutorialSteps::CustomeProssecTutComplet: StartRoutine(CleaningTut()); break;
            default:
                // The cleaning lesson is the last one: a later step means the sequence ran
                // through, and the flag alone was lost. A value outside the steps is corrupt.
                // Either way no lesson runs, and the pads the sequence holds are let go so that
                // they are never held for ever.
                if (!IsKnownCafeStep(stored))
                    Log::Warning(
                        "The stored cafe tutorial step {0} (entry \"{1}\") is not a step of the cafe tutorial; "
                        "no cafe lesson runs, the entry is kept as it is and the cafe's pads are released.",
                        stored, kCafeTutorialStepKey);
                IsCafeTutorialComplete = IsKnownCafeStep(stored);
                if (IsCafeTutorialComplete) {
                    SaveData();
                    SetFristUnockCafe();
                } else {
                    LetGoOfCafePads();
                }
                break;
        }
    }

    // 6. The chef lesson; the first machine's dish counter waits for it.
    if (IsChefTutorialComplete) {
        ShowDishCounter(true);
    } else {
        ShowDishCounter(false);
        StartRoutine(ChefTutorial());
    }

    // 7. The storage may need goods for the lessons to come.
    CheckTruck();
}

void TutorialManager::MarkAllLessonsDone() {
    setCurrentStep(TutorialSteps::CashierBillingTutorialComplet);
    setCafeCurrentStep(CafeTutorialSteps::CashierBillingTutorialComplet);
    IsStartTutorialComplete = IsTrollyTutorialComplete = IsManagerTutorialComplete = true;
    IsCafeTutorialComplete = IsChefTutorialComplete = true;
    if (!saveDataComponent) saveDataComponent = GetComponent<SaveDataComponent>();
    SaveData();
}

void TutorialManager::SetObjectsStates(const std::vector<Ref<GameObject>>& objects, bool state) {
    for (const Ref<GameObject>& entry : objects) ShowObject(entry.Get(), state);
}

void TutorialManager::ShowObject(GameObject* object, bool state) {
    if (object && object->activeSelf() != state) object->SetActive(state);
}

void TutorialManager::SetFristUnlockObjects() {
    ReleasePad(casherBotUnlocker.Get());
    ShowObject(NightBTn.Get(), false);
}

void TutorialManager::LetGoOfCafePads() {
    LetGoOfPad(cafeTable2Base.Get());
    LetGoOfPad(sodaBase.Get());
}

void TutorialManager::SetFristUnockCafe() {
    ReleasePad(cafeTable2Base.Get());
    ReleasePad(sodaBase.Get());
}

// ---- flags ---------------------------------------------------------------------------------

void TutorialManager::LoadData() {
    if (SaveDataComponent* save = saveDataComponent.Get()) save->Load();
}

void TutorialManager::SaveData() {
    if (SaveDataComponent* save = saveDataComponent.Get()) save->Save();
}

float TutorialManager::GetFloatValue() const {
    GameManager* hub = gameManager ? gameManager.Get() : GameManager::Instance.Get();
    UpgradeManager* upgrades = hub ? hub->upgradeManager() : nullptr;
    return upgrades ? GetFloatValue(upgrades->GetLittilData()) : 0.0f;
}

float TutorialManager::GetFloatValue(float data) const {
    GameManager* hub = gameManager ? gameManager.Get() : GameManager::Instance.Get();
    EconomyManager* economy = hub ? hub->economyManager() : nullptr;
    const double money = economy ? economy->totalMoney() : 0.0;
    return money < static_cast<double>(data) ? static_cast<float>(static_cast<double>(data) - money) : 0.0f;
}

// ---- shared helpers ------------------------------------------------------------------------

bool TutorialManager::Missing(const Object* reference, const char* field, const char* lesson) {
    if (reference) return false;
    const std::string key = std::string(field) + "/" + lesson;
    if (reported_.insert(key).second)
        Log::Error("TutorialManager on {0} has no {1}; the lesson {2} cannot go on.", name(), field, lesson);
    return true;
}

void TutorialManager::PointArrow(Transform* target, float yOffset) {
    ArrowIndicator3D* arrow = arrowIndicator3D.Get();
    if (!arrow || !target) return;
    arrow->SetTarget(target, yOffset);
    lessonArrowTarget_ = target;
}

void TutorialManager::RemoveArrow() {
    if (ArrowIndicator3D* arrow = arrowIndicator3D.Get()) arrow->RemoveTarget();
    lessonArrowTarget_ = {};
}

void TutorialManager::CheckTruck() {
    GameManager* hub = gameManager.Get();
    StorageHandler* storage = hub ? hub->storageHandler.Get() : nullptr;
    if (TruckController* truck = storage ? storage->truckController.Get() : nullptr) truck->CheckReceiverNeedItem();
}

void TutorialManager::FlyCamera(Transform* target, float moveTime, float stayTime, std::function<void()> onComplete) {
    if (CameraController::OnMoveToTarget.Count() > 0) {
        CameraController::OnMoveToTarget(target, moveTime, stayTime, true, std::move(onComplete));
        return;
    }
    if (onComplete) onComplete();
}

// ---- the supermarket's first loop ----------------------------------------------------------

void TutorialManager::PlaceMoneyGift() {
    // The pile is topped up to the gift, never added to: the pile is saved, and a restart
    // before it is collected finds the gift in it already.
    if (MoneyBox* pile = moneyBox.Get()) {
        ShowObject(pile->gameObject(), true);
        const int missing = kStartMoneyGift - static_cast<int>(pile->totalMoney);
        if (missing > 0) pile->AddMoney(missing);
    }
    moneyGiftPlaced_ = true;
}

Routine TutorialManager::MoneyPickTut() {
    if (Missing(moneyBox.Get(), "moneyBox", "MoneyPickTut")) co_return;

    // The desk appears with its lesson. A desk that is open already (a save from before the
    // tutorial) keeps serving.
    if (Casher* desk = casher.Get(); desk && !desk->isUnlocked) ShowObject(desk->gameObject(), false);

    moneyGiftPlaced_ = false;
    Ref<TutorialManager> self(this);
    FlyCamera(moneyBox->transform(), kCameraMoveTime, kPileCameraStay, [self] {
        TutorialManager* tut = self.Get();
        if (!tut || tut->moneyGiftPlaced_) return;
        tut->PlaceMoneyGift();
    });
    PointArrow(moneyBox->transform(), kPileArrowOffset);

    co_await Seconds(miniTime);
    // The gift goes in when the camera arrives. Should the flight end without calling back
    // (the camera went away on the way), the gift goes in when it is over.
    auto flightOver = [this] {
        CameraController* cam = cameraController.Get();
        return moneyGiftPlaced_ || !cam || !cam->IsCameraBusy();
    };
    co_await Until(flightOver);
    if (!moneyGiftPlaced_) PlaceMoneyGift();
    auto collected = [this] { return !moneyBox || moneyBox->totalMoney <= 0; };
    co_await Until(collected);

    setCurrentStep(TutorialSteps::MoneyTutorialComplet);
    StartRoutine(CashirUnLock(true));
}

Routine TutorialManager::MoveHintTut() {
    GameObject* hint = moveHint.Get();
    if (!hint) co_return;
    ShowObject(hint, false);
    co_await Seconds(miniTime);
    auto cameraBack = [this] {
        CameraController* cam = cameraController.Get();
        return !cam || !cam->IsCameraBusy();
    };
    co_await Until(cameraBack);
    if (!playerController || !moveHint) co_return;
    const glm::vec3 from = playerController->transform()->position();
    ShowObject(moveHint.Get(), true);
    auto walked = [this, from] {
        if (!playerController) return true;
        glm::vec3 d = playerController->transform()->position() - from;
        d.y = 0.0f;
        return glm::length(d) >= kFirstWalkDistance;
    };
    co_await Until(walked);
    ShowObject(moveHint.Get(), false);
}

Routine TutorialManager::CashirUnLock(bool newDeskPrice) {
    if (Missing(casher.Get(), "casher", "CashirUnLock")) co_return;
    ShowObject(casher->gameObject(), true);

    BaseUnlocker* pad = casherBaseUnlocker.Get();
    if (!pad) {
        Missing(pad, "casherBaseUnlocker", "CashirUnLock");
    } else if (newDeskPrice && !pad->bIsUnlock && pad->baseUnlockCost == pad->defaultUnlockCost) {
        // The lesson's price, once: a restart finds it in the pad's own saved record, and a
        // pad that has taken money keeps what it was paid.
        pad->baseUnlockCost = kCasherUnlockCost;
        pad->defaultUnlockCost = kCasherUnlockCost;
        pad->UpdateVisual();
    }
    if (pad) PointArrow(pad->transform(), kPadArrowOffset);

    auto deskOpen = [this] { return !casher || casher->isUnlocked; };
    co_await Until(deskOpen);
    co_await Seconds(miniTime);

    setCurrentStep(TutorialSteps::CashirTutorialComplet);
    StartRoutine(UnlockAppleRack());
}

Routine TutorialManager::UnlockAppleRack() {
    if (Missing(appleRackBaseUnlocker.Get(), "appleRackBaseUnlocker", "UnlockAppleRack")) co_return;
    PointArrow(appleRackBaseUnlocker->transform(), kPadArrowOffset);

    auto rackBought = [this] { return !appleRackBaseUnlocker || appleRackBaseUnlocker->bIsUnlock; };
    co_await Until(rackBought);
    co_await Seconds(miniTime);

    setCurrentStep(TutorialSteps::AppleTutorialComplet);
    SetObjectsStates(commenLockObjects, false);
    SetObjectsStates(commenUnLockObjects, true);
    StartRoutine(TakeAppleFromRack());
}

Routine TutorialManager::TakeAppleFromRack() {
    co_await Seconds(normalTime);

    // One thing at a time on the screen: the hint waits for the level panel and the others.
    co_await Until([this] { return ScreenFree(); });
    if (GameObject* panel = StorageTutPanel.Get()) {
        // The player stands still while the hint is up; closing it gives control back.
        HoldPlayer(true);
        ShowObject(panel, true);
        co_await Seconds(miniTime);
        auto closed = [this] { return !StorageTutPanel || !StorageTutPanel->activeSelf(); };
        co_await Until(closed);
        HoldPlayer(false);
    } else {
        Missing(nullptr, "StorageTutPanel", "TakeAppleFromRack");
    }
    if (GameObject* shelf = appleStoreRack.Get()) FlyCamera(shelf->transform(), kCameraMoveTime, kShelfCameraStay, {});

    co_await TakeItemFromStore(appleRack, ItemType::Apple, {});

    setCurrentStep(TutorialSteps::TakeAppleTutorialComplet);
    co_await Seconds(miniTime);

    RemoveArrow();
    CheckTruck();
    StartRoutine(CashirBilling());
}

Routine TutorialManager::TakeItemFromStore(Ref<PublicRack> publicRack, ItemType type, std::function<void()> action) {
    if (Missing(publicRack.Get(), "the rack to stock", "TakeItemFromStore")) co_return;

    // The shelf is looked up while waiting: a rack's shelf shows only once the rack is bought.
    auto shelfOf = [this, type]() -> StoreRack* {
        GameManager* hub = gameManager.Get();
        StorageHandler* storage = hub ? hub->storageHandler.Get() : nullptr;
        return storage ? storage->GetStorageRack(type) : nullptr;
    };
    GameManager* hub = gameManager.Get();
    if (hub && hub->storageHandler) {
        auto shelfCanGive = [&shelfOf] {
            StoreRack* shelf = shelfOf();
            return shelf && shelf->CanGive();
        };
        co_await Until(shelfCanGive);
        co_await Seconds(miniTime);
        if (StoreRack* shelf = shelfOf()) PointArrow(shelf->transform(), kShelfArrowOffset);
        co_await Seconds(miniTime);
    } else {
        Missing(nullptr, "storage handler on the GameManager", "TakeItemFromStore");
    }

    if (playerItemHandler) {
        auto carrying = [this] { return !playerItemHandler || playerItemHandler->itemStackerSetting.CanGive(); };
        co_await Until(carrying);
        co_await Seconds(miniTime);
    } else {
        Missing(nullptr, "carried stack on the player", "TakeItemFromStore");
    }

    if (publicRack) PointArrow(publicRack->transform(), kRackArrowOffset);
    auto stocked = [&publicRack] { return !publicRack || publicRack->CanGive(); };
    co_await Until(stocked);

    if (action) action();
}

Routine TutorialManager::CashirBilling() {
    if (Missing(casher.Get(), "casher", "CashirBilling")) co_return;

    auto shopperAtDesk = [this] { return !casher || casher->currentCustomer; };
    co_await Until(shopperAtDesk);
    if (casher && casher->onTrigger) PointArrow(casher->onTrigger->transform(), kDeskArrowOffset);
    co_await Seconds(miniTime);

    // A desk whose cashier has been hired bills without the player (and hides its service
    // zone), so the lesson goes on when that cashier serves instead.
    auto served = [this] {
        if (!casher || casher->isPlayerAtDesk) return true;
        CasherBot* bot = casher->casherBot.Get();
        return bot && bot->IsUnlocked;
    };
    co_await Until(served);
    co_await Seconds(miniTime);

    auto paid = [this] { return !casher || !casher->moneyBox || casher->moneyBox->totalMoney > 0; };
    co_await Until(paid);

    setCurrentStep(TutorialSteps::CashierBillingTutorialComplet);
    IsStartTutorialComplete = true;
    SaveData();
    RemoveArrow();
    co_await Seconds(miniTime);
}

// ---- shared pieces of the other lessons ----------------------------------------------------

void TutorialManager::HoldPad(BaseUnlocker* pad) {
    // A bought pad keeps its bought look and its objects; only a pad still for sale waits.
    if (!pad || pad->bIsUnlock) return;
    pad->bIsEffectedByTut = true;
    pad->UpdateVisual();
}

void TutorialManager::ShowDishCounter(bool state) {
    if (!state) {
        StartRoutine(HideDishCounterWhenReady());
        return;
    }
    CafeCookingMachine* machine = cafeCookingMachine.Get();
    if (StoreRack* counter = machine ? machine->itemReciverStacker.Get() : nullptr) ShowObject(counter->gameObject(), true);
}

Routine TutorialManager::HideDishCounterWhenReady() {
    auto counterOf = [this]() -> StoreRack* {
        CafeCookingMachine* machine = cafeCookingMachine.Get();
        return machine ? machine->itemReciverStacker.Get() : nullptr;
    };
    // Set up: in the scene and its slots built (a counter that never builds any is left be).
    auto ready = [this, &counterOf] {
        StoreRack* counter = counterOf();
        return IsChefTutorialComplete || !counter || (counter->gameObject()->activeInHierarchy() && counter->maxCapacity > 0);
    };
    co_await Until(ready);
    if (IsChefTutorialComplete) co_return;
    if (StoreRack* counter = counterOf()) ShowObject(counter->gameObject(), false);
}

void TutorialManager::PlaceHands() {
    // Each shown hand sits with its fingertip on its target (the hand's picture points up
    // and a little left of its middle), wherever the target has moved or scaled to.
    for (const auto& [handRef, targetRef] : handTargets_) {
        GameObject* hand = handRef.Get();
        Transform* target = targetRef.Get();
        if (!hand || !target || !hand->activeSelf()) continue;
        RectTransform* targetRect = target->GetComponent<RectTransform>();
        RectTransform* handRect = hand->GetComponent<RectTransform>();
        glm::vec2 at, handCorners[4];
        if (!targetRect || !handRect || !targetRect->GetScreenCenter(at) || !handRect->GetScreenCorners(handCorners))
            continue;
        // The layout places the hand by its anchored position: the screen offset is turned
        // into canvas units by the hand's own screen size.
        const glm::vec2 handSize = handCorners[2] - handCorners[0];
        if (!(handSize.x > 0.0f && handSize.y > 0.0f) || !(handRect->sizeDelta.x > 0.0f && handRect->sizeDelta.y > 0.0f))
            continue;
        const glm::vec2 handCentre = 0.5f * (handCorners[0] + handCorners[2]);
        const glm::vec2 wanted(at.x + 0.12f * handSize.x, at.y - 0.42f * handSize.y);
        const glm::vec2 unitsPerPixel = handRect->sizeDelta / handSize;
        handRect->anchoredPosition += (wanted - handCentre) * unitsPerPixel;
    }
}

void TutorialManager::LateUpdate() { PlaceHands(); }

void TutorialManager::CallToWaitingDesk() {
    // Shoppers waiting at a desk nobody serves matter more than the next pad: the arrow goes
    // to the desk, and back to what it showed once someone serves there or nobody waits.
    deskCheckIn_ -= Time::deltaTime();
    if (deskCheckIn_ > 0.0f) return;
    deskCheckIn_ = kDeskCheckInterval;
    ArrowIndicator3D* arrow = arrowIndicator3D.Get();
    if (!arrow) return;
    auto unattendedQueue = [](const Casher* desk) {
        if (!desk || !desk->isUnlocked || !desk->currentCustomer || desk->isPlayerAtDesk) return false;
        const CasherBot* bot = desk->casherBot.Get();
        return !(bot && bot->IsUnlocked) && desk->onTrigger && desk->onTrigger->gameObject()->activeInHierarchy();
    };
    Casher* called = calledDesk_.Get();
    Transform* current = arrow->target.Get();
    Transform* currentOwner = current ? current->parent() : nullptr;
    if (called) {
        const bool stillOurs = called->onTrigger && currentOwner == called->onTrigger->transform();
        if (stillOurs && unattendedQueue(called)) return;
        // Back to what it showed before (unless something else has taken it meanwhile).
        if (stillOurs) {
            if (Transform* before = arrowBefore_.Get()) arrow->SetTarget(before, arrowBeforeOffset_);
            else arrow->RemoveTarget();
        }
        calledDesk_ = {};
        arrowBefore_ = {};
        return;
    }
    for (Casher* desk : Engine::Get().scene().FindAll<Casher>(false)) {
        if (!unattendedQueue(desk)) continue;
        if (currentOwner == desk->onTrigger->transform()) return;  // a lesson points there already
        arrowBefore_ = currentOwner;
        arrowBeforeOffset_ = current ? current->localPosition().y : 0.0f;
        calledDesk_ = desk;
        arrow->SetTarget(desk->onTrigger->transform(), kDeskArrowOffset);
        return;
    }
}

void TutorialManager::Update() {
    CallToWaitingDesk();
    // A held pad that gets bought all the same (a developer unlock, a save edited by hand)
    // takes its bought look at once: the held look would keep what it opened out of sight.
    for (BaseUnlocker* pad : {casherBotUnlocker.Get(), cafeTable2Base.Get(), sodaBase.Get()}) {
        if (!pad || !pad->bIsEffectedByTut || !pad->bIsUnlock) continue;
        pad->bIsEffectedByTut = false;
        pad->UpdateVisual();
    }
}

bool TutorialManager::TopUpMoney(float price) {
    const float missing = GetFloatValue(price);
    if (missing <= 0.0f) return false;
    GameManager* hub = gameManager.Get();
    EconomyManager* economy = hub ? hub->economyManager() : nullptr;
    if (!economy) return false;
    economy->AddMoney(missing);
    return true;
}

void TutorialManager::HoldPlayer(bool held) {
    // One resume frees the player, whichever lesson paused them.
    playerHeld_ = held;
    if (GameManager* hub = gameManager.Get()) {
        if (held) hub->PausePlayerControl(true);
        else hub->ResumePlayerControl(true);
    }
}

bool TutorialManager::ScreenFree() const {
    if (UiManager::bIsUiOn || playerHeld_ || !handTargets_.empty()) return false;
    for (const Ref<GameObject>& panel : {StorageTutPanel, TrollyTutPanel, CafeTutPanel})
        if (panel && panel->activeInHierarchy()) return false;
    LevelManager* levels = levelManager.Get();
    return !(levels && levels->levelCompletePanel && levels->levelCompletePanel->activeInHierarchy());
}

bool TutorialManager::HoldsArrow() const {
    const ArrowIndicator3D* arrow = arrowIndicator3D.Get();
    Transform* shown = arrow && arrow->target ? arrow->target->parent() : nullptr;
    return shown && shown == lessonArrowTarget_.Get();
}

std::string TutorialManager::GuidanceShown() const {
    if (moveHint && moveHint->activeInHierarchy()) return "drag-to-move";
    for (const Ref<GameObject>& panel : {StorageTutPanel, TrollyTutPanel, CafeTutPanel})
        if (panel && panel->activeInHierarchy()) return "hint-" + panel->name();
    for (const auto& [hand, target] : handTargets_)
        if (hand && hand->activeInHierarchy()) return "hand-" + hand->name() + (target ? "-" + target->gameObject()->name() : "");
    // The arrow, while it shows what a lesson (or the call to a waiting desk) pointed at.
    const ArrowIndicator3D* arrow = arrowIndicator3D.Get();
    Transform* shown = arrow && arrow->target ? arrow->target->parent() : nullptr;
    const Casher* desk = calledDesk_.Get();
    if (shown && (shown == lessonArrowTarget_.Get() || (desk && desk->onTrigger && shown == desk->onTrigger->transform())))
        return "arrow-" + shown->gameObject()->name();
    return {};
}

bool TutorialManager::HoldsPlayer() const {
    if (playerHeld_) return true;
    for (const Ref<GameObject>& panel : {StorageTutPanel, TrollyTutPanel, CafeTutPanel})
        if (panel && panel->activeInHierarchy()) return true;
    return false;
}

void TutorialManager::Spotlight(Transform* target) {
    GameManager* hub = gameManager.Get();
    CircleMaskController* mask = hub ? hub->circleMaskController.Get() : nullptr;
    if (!mask || !target) return;
    if (RectTransform* rect = target->GetComponent<RectTransform>()) mask->circleTarget = rect;
    ShowObject(mask->gameObject(), true);
    mask->StartRadiusReduction(0.5f, Ease::OutQuad);
}

void TutorialManager::HideSpotlight() {
    GameManager* hub = gameManager.Get();
    if (CircleMaskController* mask = hub ? hub->circleMaskController.Get() : nullptr) ShowObject(mask->gameObject(), false);
}

void TutorialManager::ShowHand(GameObject* hand, bool state, Transform* target) {
    if (!hand) return;
    std::erase_if(handTargets_, [hand](const auto& entry) { return !entry.first || entry.first.Get() == hand; });
    if (state && target) handTargets_.emplace_back(hand, target);
    auto home = std::find_if(handHomes_.begin(), handHomes_.end(),
                             [hand](const auto& entry) { return entry.first.Get() == hand; });
    GameManager* hub = gameManager.Get();
    UiManager* ui = hub ? hub->uiManager() : nullptr;
    if (state) {
        // Under the top canvas the hand draws above the panel it points into.
        Canvas* top = ui ? ui->canvas.Get() : nullptr;
        if (top && hand->transform()->parent() != top->transform()) {
            if (home == handHomes_.end()) handHomes_.emplace_back(hand, hand->transform()->parent());
            hand->transform()->SetParent(top->transform(), true);
        }
        // Its own size, whatever the scale of what it was under (an alert button bounces).
        hand->transform()->SetLocalScale(glm::vec3(1.0f));
        ShowObject(hand, true);
        PlaceHands();
        return;
    }
    ShowObject(hand, false);
    if (home != handHomes_.end()) {
        if (Transform* parent = home->second.Get()) hand->transform()->SetParent(parent, true);
        handHomes_.erase(home);
    }
}

void TutorialManager::SetCafeSpawnForLesson(bool lesson) {
    PoolingManager* pool = PoolingManager::Instance.Get();
    if (!pool) return;
    if (lesson) {
        // The delay is saved with the pool: the one in force before is kept to go back to,
        // unless it is the lesson's own (a restart in the middle of the lesson).
        if (pool->spwanDalayForCafe != kLessonCafeSpawnDelay) cafeSpawnDelayBefore_ = pool->spwanDalayForCafe;
        if (pool->spwanForCafeStaffPose) pool->spwanForMallPose = pool->spwanForCafeStaffPose;
        pool->spwanDalayForCafe = kLessonCafeSpawnDelay;
        return;
    }
    pool->spwanForMallPose = pool->spwanPose;
    pool->spwanDalayForCafe = cafeSpawnDelayBefore_ > 0.0f ? cafeSpawnDelayBefore_ : kNormalCafeSpawnDelay;
}

Routine TutorialManager::AlertEntrance(Alert which, Ref<RectTransform> button, Ref<UiBurst> puff, Ref<GameObject> hand) {
    GameManager* hub = gameManager.Get();
    UiManager* ui = hub ? hub->uiManager() : nullptr;
    if (!button) co_return;
    Transform* b = button->transform();

    // 1. The button waits at the alert slot, at scale zero, over a dimmed screen.
    if (ui && ui->emptyTransfrom) b->SetPosition(ui->emptyTransfrom->position());
    b->SetLocalScale(glm::vec3(0.0f));
    if (ui) {
        // The bottom panel stays: the trolley alert is one of its buttons.
        ShowObject(ui->TopPanel.Get(), false);
        ShowObject(ui->HUdBG.Get(), true);
    }
    // The trolley alert makes way, and comes back only if it was there: shown by another
    // lesson than its own it would be a button that does nothing.
    const bool trollyAlertWasShown = trollyAlartBtn && trollyAlartBtn->gameObject()->activeSelf();
    if (which == Alert::Manager && trollyAlartBtn) ShowObject(trollyAlartBtn->gameObject(), false);
    HoldPlayer(true);
    ShowObject(button->gameObject(), true);
    co_await Seconds(miniTime);

    // 2-3. It bounces up and puffs.
    if (button) Tweens::DOScale(button->transform(), 2.5f, 0.5f).SetEase(Ease::OutBounce);
    co_await Seconds(miniTime);
    if (UiBurst* burst = puff.Get()) burst->Play();
    co_await Seconds(0.8f);

    // 4. It moves to its place, shrinks back and is spotlighted with its hand.
    if (!button) co_return;
    const glm::vec3 place = which == Alert::Trolly ? glm::vec3(80.0f, 0.0f, 0.0f) : glm::vec3(0.0f);
    Ref<TutorialManager> self(this);
    Tweens::DOLocalMove(button->transform(), place, 0.5f).SetEase(Ease::InQuad).OnComplete([self, which, button, hand, trollyAlertWasShown] {
        TutorialManager* tut = self.Get();
        if (!tut || !button) return;
        Tweens::DOScale(button->transform(), 1.0f, 0.5f).SetEase(Ease::OutBounce);
        tut->Spotlight(button->transform());
        GameManager* gm = tut->gameManager.Get();
        UiManager* hud = gm ? gm->uiManager() : nullptr;
        if (hud) tut->ShowObject(hud->HUdBG.Get(), false);
        tut->ShowHand(hand.Get(), true, button->transform());
        if (which == Alert::Trolly && hud) {
            tut->ShowObject(hud->TopPanel.Get(), true);
            tut->ShowObject(hud->BottomPanel.Get(), true);
            if (Button* alert = hud->trollyAlart.Get()) alert->interactable = true;
        }
        if (which == Alert::Manager) {
            if (tut->trollyAlartBtn && trollyAlertWasShown) tut->ShowObject(tut->trollyAlartBtn->gameObject(), true);
            if (tut->chefAlartBtn) tut->ShowObject(tut->chefAlartBtn->gameObject(), false);
        }
    });
    co_await Seconds(normalTime);
}

Routine TutorialManager::HireShow(Ref<Component> staff, Ref<NPCMovement> mover, Ref<ParticleSystem> particle,
                                  std::function<void()> stopWorking, std::function<void()> findWork) {
    if (!staff) co_return;
    // 1. Off its job and out of sight, its walking switched off.
    if (stopWorking) stopWorking();
    ShowObject(staff->gameObject(), false);
    Ref<NavMeshAgent> agent = mover ? mover->navmeshAgent : Ref<NavMeshAgent>();
    if (mover) mover->SetEnabled(false);
    if (agent) agent->SetEnabled(false);
    co_await Seconds(miniTime);
    if (!staff) co_return;

    // 2. The camera goes to it.
    FlyCamera(staff->transform(), kCameraMoveTime, 4.0f, {});
    co_await Seconds(miniTime);
    if (!staff) co_return;

    // 3. It drops in from above and cheers on landing.
    Transform* t = staff->transform();
    const glm::vec3 ground = t->position();
    t->SetPosition(ground + glm::vec3(0.0f, kHireDropHeight, 0.0f));
    t->SetEulerAngles(glm::vec3(0.0f, kHireTurnDegrees, 0.0f));
    ShowObject(staff->gameObject(), true);
    Tweens::DOMoveY(t, ground.y, 0.5f).SetEase(Ease::OutBounce).OnComplete([particle, mover] {
        if (ParticleSystem* p = particle.Get()) p->Play();
        if (NPCMovement* m = mover.Get()) m->PlayAnimation(AnimType::Happy_Jump);
    });
    co_await Seconds(0.5f);

    // 4. A second cheer.
    if (NPCMovement* m = mover.Get()) m->PlayAnimation(AnimType::Happy_Jump);
    co_await Seconds(2.5f);
    if (!staff) co_return;

    // 5. Back to work. Its walking comes back first: a hire left without it would stand
    // where it landed for good.
    if (mover) mover->SetEnabled(true);
    if (agent) agent->SetEnabled(true);
    if (findWork) findWork();
    co_await Seconds(maxTime);
}

// ---- the trolley lesson --------------------------------------------------------------------

Routine TutorialManager::TrollyTutorial() {
    GameManager* hub = gameManager.Get();
    UiManager* ui = hub ? hub->uiManager() : nullptr;
    RandomGroundPosition* ground = hub ? hub->randomGroundPosition() : nullptr;
    if (Missing(ground, "trolley ground (RandomGroundPosition) on the GameManager", "TrollyTutorial") ||
        Missing(trollyArea.Get(), "trollyArea", "TrollyTutorial") ||
        Missing(trollyBatchHandler.Get(), "trolley handler on the player", "TrollyTutorial")) {
        // The lesson cannot be taught: the cashier's pad does not wait for it.
        LetGoOfPad(casherBotUnlocker.Get());
        co_return;
    }

    // 1. The alert stays away until the lesson brings it in.
    if (trollyAlartBtn) ShowObject(trollyAlartBtn->gameObject(), false);
    Button* alert = ui ? ui->trollyAlart.Get() : nullptr;
    if (alert) {
        alert->interactable = false;
        trollyAlertPressed_ = false;
        trollyAlertToken_ = alert->onClick.Add([this] { trollyAlertPressed_ = true; });
        trollyAlertListened_ = alert;
    }
    co_await Seconds(maxTime);

    // 2. More trolleys lie around than allowed, or the player has already gathered one (then
    // the show is skipped and only the way back to the area is shown).
    auto holding = [this] { return !trollyBatchHandler || trollyBatchHandler->CanGive(); };
    auto tooMany = [this, &holding] {
        GameManager* gm = gameManager.Get();
        RandomGroundPosition* g = gm ? gm->randomGroundPosition() : nullptr;
        return holding() || !g || g->maxTrollys < static_cast<float>(g->trollyControllers.size());
    };
    co_await Until(tooMany);

    co_await Until([this, &holding] { return holding() || ScreenFree(); });
    if (!holding()) {
        // 3. The alert flies in.
        co_await AlertEntrance(Alert::Trolly, trollyAlartBtn, trollyPuffParticle, trollyAlartBtnHand);

        // 4. The player taps the alert, which flies the camera to the trolley ground.
        auto tapped = [this, &holding] {
            CameraController* cam = cameraController.Get();
            return trollyAlertPressed_ || (cam && cam->IsCameraBusy()) || holding();
        };
        co_await Until(tapped);

        // 5. The show is over.
        ShowHand(trollyAlartBtnHand.Get(), false);
        hub = gameManager.Get();
        ui = hub ? hub->uiManager() : nullptr;
        if (ui) ShowObject(ui->HUdBG.Get(), false);
        HideSpotlight();
        HoldPlayer(false);
        co_await Seconds(maxTime);
        co_await Seconds(normalTime);

        // 6. The hint.
        co_await Until([this] { return ScreenFree(); });
        if (GameObject* panel = TrollyTutPanel.Get()) {
            ShowObject(panel, true);
            co_await Seconds(miniTime);
            auto closed = [this] { return !TrollyTutPanel || !TrollyTutPanel->activeSelf(); };
            co_await Until(closed);
            co_await Seconds(miniTime);
        } else {
            Missing(nullptr, "TrollyTutPanel", "TrollyTutorial");
        }

        // 7. To the first trolley lying around, until the player holds one.
        hub = gameManager.Get();
        ground = hub ? hub->randomGroundPosition() : nullptr;
        if (ground) {
            std::erase_if(ground->trollyControllers, [](const Ref<TrollyController>& t) { return !t; });
            if (!ground->trollyControllers.empty()) PointArrow(ground->trollyControllers.front()->transform(), 2.0f);
        }
        co_await Until(holding);
    }

    // 8. To the trolley area, until every gathered trolley is back.
    if (trollyArea) PointArrow(trollyArea->transform(), 2.0f);
    auto returned = [this] { return !trollyBatchHandler || !trollyBatchHandler->CanGive(); };
    co_await Until(returned);

    // 9. Done.
    if (Button* listened = trollyAlertListened_.Get()) listened->onClick.Remove(trollyAlertToken_);
    trollyAlertListened_ = {};
    IsTrollyTutorialComplete = true;
    RemoveArrow();
    SaveData();
    SetFristUnlockObjects();
}

// ---- the manager lesson (first worker hire) ------------------------------------------------

void TutorialManager::FinishManagerLesson() {
    IsManagerTutorialComplete = true;
    SaveData();
    HideSpotlight();
    GameManager* hub = gameManager.Get();
    if (UpgradeManager* panel = hub ? hub->upgradeManager() : nullptr) {
        panel->ReleaseLessonHold();
        if (panel->isPanelOpen()) panel->OnCloseBtnClick();
    }
    ShowHand(managerAlartBtnHand.Get(), false);
    ShowHand(workerSelectBtnHand.Get(), false);
    ShowHand(workBuyBtnHand.Get(), false);
    // The alert has done its work; the panel stays on its own button.
    if (managerAlartBtn) ShowObject(managerAlartBtn->gameObject(), false);
}

Routine TutorialManager::ManagerTutorial() {
    GameManager* hub = gameManager.Get();
    if (Missing(hub ? hub->upgradeManager() : nullptr, "upgrade panel (UpgradeManager) on the GameManager",
                "ManagerTutorial") ||
        Missing(hub ? hub->workerManager() : nullptr, "WorkerManager on the GameManager", "ManagerTutorial"))
        co_return;

    // A worker hired already (before the lesson, or while it waited) needs no lesson.
    auto hired = [this] {
        GameManager* gm = gameManager.Get();
        WorkerManager* w = gm ? gm->workerManager() : nullptr;
        return !w || !w->workers.empty();
    };

    // 1. From level 2, once the level panel is closed.
    if (managerAlartBtn) ShowObject(managerAlartBtn->gameObject(), false);
    // One lesson after the other: the first loop of the shop is finished first.
    auto levelTwo = [this, &hired] {
        LevelManager* lm = levelManager.Get();
        const bool firstLoopOver = IsStartTutorialComplete || !moneyBox || !casher;
        return hired() || !lm || (firstLoopOver && lm->GetCurrentLevel().levelNumber > 1);
    };
    co_await Until(levelTwo);
    auto panelClosed = [this, &hired] {
        LevelManager* lm = levelManager.Get();
        return hired() || !lm || !lm->levelCompletePanel || !lm->levelCompletePanel->activeInHierarchy();
    };
    co_await Until(panelClosed);
    co_await Seconds(4.0f);
    co_await Until([this, &hired] { return hired() || ScreenFree(); });
    if (hired()) {
        // The player got there alone: nothing to show, and a panel they have open stays open.
        IsManagerTutorialComplete = true;
        SaveData();
        co_return;
    }

    // 2. The alert flies in; the player taps it to open the upgrade panel.
    co_await AlertEntrance(Alert::Manager, managerAlartBtn, managerPuffParticle, managerAlartBtnHand);
    auto panelOpen = [this, &hired] {
        GameManager* gm = gameManager.Get();
        UpgradeManager* p = gm ? gm->upgradeManager() : nullptr;
        return hired() || !p || p->isPanelOpen();
    };
    co_await Until(panelOpen);

    hub = gameManager.Get();
    UpgradeManager* panel = hub ? hub->upgradeManager() : nullptr;
    UiManager* ui = hub ? hub->uiManager() : nullptr;
    if (panel && !hired()) {
        // 4. To the Staff tab; the Manager tab is locked meanwhile.
        ShowHand(managerAlartBtnHand.Get(), false);
        if (ui) ShowObject(ui->TopPanel.Get(), true);
        Button* staffTab = panel->opstion_2_Btn.Get();
        if (staffTab) Spotlight(staffTab->transform());
        ShowHand(workerSelectBtnHand.Get(), true, staffTab ? staffTab->transform() : nullptr);
        // From here to the hire only the hire can be bought, whatever the money does.
        panel->HoldForLesson(UpgradeType::Staff, UpgradeManager::kHireRow);
        auto onStaffTab = [this, &hired] {
            GameManager* gm = gameManager.Get();
            UpgradeManager* p = gm ? gm->upgradeManager() : nullptr;
            return hired() || !p || p->currType == UpgradeType::Staff;
        };
        co_await Until(onStaffTab);

        // 5. To the hire button, the money raised to its price; nothing else can be tapped.
        hub = gameManager.Get();
        panel = hub ? hub->upgradeManager() : nullptr;
        if (panel && !hired()) {
            ShowHand(workerSelectBtnHand.Get(), false);
            CommonProperties* row0 = panel->commonProperties.empty() ? nullptr : &panel->commonProperties[0];
            if (row0 && row0->cashBtn) Spotlight(row0->cashBtn->transform());
            ShowHand(workBuyBtnHand.Get(), true, row0 && row0->cashBtn ? row0->cashBtn->transform() : nullptr);
            // The money for the hire, kept there until it is bought (the hold lets nothing
            // else take it).
            auto hiredWithMoney = [this, &hired] {
                if (hired()) return true;
                GameManager* gm = gameManager.Get();
                if (UpgradeManager* p = gm ? gm->upgradeManager() : nullptr) TopUpMoney(p->GetLittilData());
                return false;
            };
            co_await Until(hiredWithMoney);
        }
    }

    // 6. Done: the panel as it was found, closed, the player free.
    FinishManagerLesson();
    hub = gameManager.Get();
    ui = hub ? hub->uiManager() : nullptr;
    if (ui) ShowObject(ui->HUdBG.Get(), false);
    HoldPlayer(false);

    // 7. The new worker's entrance.
    WorkerManager* workers = hub ? hub->workerManager() : nullptr;
    WorkerBehaviour* worker = workers && !workers->workers.empty() ? workers->workers.front().Get() : nullptr;
    if (!worker) co_return;
    // Named locals, not temporaries, go into the awaited call: every argument then lives in
    // this routine's frame for as long as the show runs.
    Ref<WorkerBehaviour> w(worker);
    Ref<Component> who(worker);
    Ref<NPCMovement> walk(worker->npcModeler ? worker->npcModeler.Get() : worker->GetComponent<NPCMovement>());
    Ref<ParticleSystem> sparkle = worker->upgradeParticle;
    std::function<void()> stop = [w] {
        if (w) w->StopWorking();
    };
    std::function<void()> resume = [w] {
        if (w) w->FindWork();
    };
    co_await HireShow(who, walk, sparkle, stop, resume);
}

// ---- the chef lesson -----------------------------------------------------------------------

void TutorialManager::FinishChefLesson() {
    ShowDishCounter(true);
    IsChefTutorialComplete = true;
    SaveData();
    HideSpotlight();
    GameManager* hub = gameManager.Get();
    if (CafeUpgradeManager* panel = hub ? hub->cafeUpgradeManager() : nullptr) {
        panel->ReleaseLessonHold();
        if (panel->isPanelOpen()) panel->OnCloseBtnClick();
    }
    ShowHand(chefAlartBtnHand.Get(), false);
    ShowHand(chefBuyBtnHand.Get(), false);
    if (chefAlartBtn) ShowObject(chefAlartBtn->gameObject(), false);
}

Routine TutorialManager::ChefTutorial() {
    GameManager* hub = gameManager.Get();
    if (Missing(chefRequiedBase.Get(), "chefRequiedBase", "ChefTutorial") ||
        Missing(hub ? hub->cafeUpgradeManager() : nullptr, "cafe upgrade panel (CafeUpgradeManager) on the GameManager",
                "ChefTutorial") ||
        Missing(hub ? hub->cafeManager() : nullptr, "CafeManager on the GameManager", "ChefTutorial")) {
        // The lesson cannot be taught: the dish counter does not wait for it.
        ShowDishCounter(true);
        co_return;
    }

    auto hired = [this] {
        GameManager* gm = gameManager.Get();
        CafeManager* cafe = gm ? gm->cafeManager() : nullptr;
        return !cafe || !cafe->cafeChefs.empty();
    };

    // 1. Once the chef's pad is bought.
    if (chefAlartBtn) ShowObject(chefAlartBtn->gameObject(), false);
    auto padBought = [this, &hired] { return hired() || !chefRequiedBase || chefRequiedBase->bIsUnlock; };
    co_await Until(padBought);
    co_await Seconds(4.0f);
    co_await Until([this, &hired] { return hired() || ScreenFree(); });
    if (hired()) {
        ShowDishCounter(true);
        IsChefTutorialComplete = true;
        SaveData();
        co_return;
    }

    // 2-3. The alert flies in; the player taps it to open the cafe panel.
    co_await AlertEntrance(Alert::Chef, chefAlartBtn, chefPuffParticle, chefAlartBtnHand);
    auto panelOpen = [this, &hired] {
        GameManager* gm = gameManager.Get();
        CafeUpgradeManager* p = gm ? gm->cafeUpgradeManager() : nullptr;
        return hired() || !p || p->isPanelOpen();
    };
    co_await Until(panelOpen);

    hub = gameManager.Get();
    CafeUpgradeManager* panel = hub ? hub->cafeUpgradeManager() : nullptr;
    if (panel && !hired()) {
        // 4. The hire row is spotlighted; the close button and the Waiter tab are locked.
        ShowHand(chefAlartBtnHand.Get(), false);
        if (UiManager* ui = hub->uiManager()) ShowObject(ui->TopPanel.Get(), true);
        // From here to the hire only the chef hire can be bought, whatever the money does;
        // a panel left on the Waiter tab turns to the Chef tab.
        panel->HoldForLesson(UpgradeType::Chef, CafeUpgradeManager::kHireRow);
        if (panel->currType != UpgradeType::Chef && panel->opstion_1_Btn)
            panel->OnUpgradeTypeButtonClick(UpgradeType::Chef, panel->opstion_1_Btn.Get());
        if (!panel->commonProperties.empty() && panel->commonProperties[0].cashBtn)
            Spotlight(panel->commonProperties[0].cashBtn->transform());
        co_await Seconds(normalTime);

        // 5. The hand on the hire button, the money raised to the chef's price.
        hub = gameManager.Get();
        panel = hub ? hub->cafeUpgradeManager() : nullptr;
        if (panel && !hired()) {
            Button* hire = panel->commonProperties.empty() ? nullptr : panel->commonProperties[0].cashBtn.Get();
            ShowHand(chefBuyBtnHand.Get(), true, hire ? hire->transform() : nullptr);
            auto hiredWithMoney = [this, &hired] {
                if (hired()) return true;
                GameManager* gm = gameManager.Get();
                CafeUpgradeManager* p = gm ? gm->cafeUpgradeManager() : nullptr;
                // This panel does not follow the money by itself: its buttons are refreshed.
                if (p && !p->chefOptions.empty() && TopUpMoney(static_cast<float>(p->chefOptions[0].cashAmount)))
                    p->UpdateAllBts();
                return false;
            };
            co_await Until(hiredWithMoney);
        }
    }

    // 6. Done: the counter shows, the panel as it was found, closed, the player free.
    FinishChefLesson();
    hub = gameManager.Get();
    if (UiManager* ui = hub ? hub->uiManager() : nullptr) ShowObject(ui->HUdBG.Get(), false);
    HoldPlayer(false);

    // 7. The new chef's entrance.
    CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
    Component* first = cafe && !cafe->cafeChefs.empty() ? cafe->cafeChefs.front().Get() : nullptr;
    CafeChef* chef = dynamic_cast<CafeChef*>(first);
    if (!chef) co_return;
    Ref<CafeChef> c(chef);
    Ref<Component> who(chef);
    Ref<NPCMovement> walk(chef->npcModeler ? chef->npcModeler.Get() : chef->GetComponent<NPCMovement>());
    Ref<ParticleSystem> sparkle = chef->upgradeParticle;
    std::function<void()> stop = [c] {
        if (c) c->StopWorking();
    };
    std::function<void()> resume = [c] {
        if (c) c->FindWork();
    };
    co_await HireShow(who, walk, sparkle, stop, resume);
}

// ---- the cafe sequence ---------------------------------------------------------------------

namespace {

// A pad whose turn has come, or that is bought already (a save from before the lesson).
bool PadReady(const BaseUnlocker* pad) { return !pad || pad->bIsUnLockerActive || pad->bIsUnlock; }

}  // namespace

Routine TutorialManager::CafeUnlockTut() {
    BaseUnlocker* pad = cafeBaseUnlocker.Get();
    if (Missing(pad, "cafeBaseUnlocker", "CafeUnlockTut")) {
        LetGoOfCafePads();
        co_return;
    }
    co_await Seconds(miniTime);
    // Its floor marking shows once its turn has come and its level is reached.
    auto padShown = [this] {
        BaseUnlocker* p = cafeBaseUnlocker.Get();
        if (!p || p->bIsUnlock) return true;
        GameObject* plane = p->basePlane.Get();
        return p->gameObject()->activeInHierarchy() && (plane ? plane->activeInHierarchy() : p->bIsUnLockerActive);
    };
    co_await Until(padShown);
    if (cafeBaseUnlocker && !cafeBaseUnlocker->bIsUnlock) {
        TopUpMoney(cafeBaseUnlocker->baseUnlockCost);
        PointArrow(cafeBaseUnlocker->transform(), kPadArrowOffset);
        FlyCamera(cafeBaseUnlocker->transform(), kCameraMoveTime, kPileCameraStay, {});
    }
    // The money stays topped up until the pad is bought: whatever the player spends
    // meanwhile, the lesson can always be finished.
    auto bought = [this] {
        if (!cafeBaseUnlocker || cafeBaseUnlocker->bIsUnlock) return true;
        TopUpMoney(cafeBaseUnlocker->baseUnlockCost);
        return false;
    };
    co_await Until(bought);

    setCafeCurrentStep(CafeTutorialSteps::CafeUnlockComplet);
    SaveData();
    StartRoutine(TableUnlockTut());
}

Routine TutorialManager::TableUnlockTut() {
    if (Missing(cafeTableBaseUnlocker.Get(), "cafeTableBaseUnlocker", "TableUnlockTut")) {
        LetGoOfCafePads();
        co_return;
    }
    auto ready = [this] { return PadReady(cafeTableBaseUnlocker.Get()); };
    co_await Until(ready);
    if (cafeTableBaseUnlocker && !cafeTableBaseUnlocker->bIsUnlock) {
        FlyCamera(cafeTableBaseUnlocker->transform(), kCameraMoveTime, kPileCameraStay, {});
        TopUpMoney(cafeTableBaseUnlocker->baseUnlockCost);
        PointArrow(cafeTableBaseUnlocker->transform(), kPadArrowOffset);
    }
    // The money stays topped up until the pad is bought: whatever the player spends
    // meanwhile, the lesson can always be finished.
    auto bought = [this] {
        if (!cafeTableBaseUnlocker || cafeTableBaseUnlocker->bIsUnlock) return true;
        TopUpMoney(cafeTableBaseUnlocker->baseUnlockCost);
        return false;
    };
    co_await Until(bought);

    setCafeCurrentStep(CafeTutorialSteps::TableUnlockComplet);
    SaveData();
    StartRoutine(CookingMachinUnlockTut());
}

Routine TutorialManager::CookingMachinUnlockTut() {
    if (Missing(cookingMachineBaseUnlocker.Get(), "cookingMachineBaseUnlocker", "CookingMachinUnlockTut")) {
        LetGoOfCafePads();
        co_return;
    }
    // The reception stays closed to the player while guests gather; they come from the
    // staff door, one a second.
    if (CafeReception* reception = cafeReception.Get(); reception && reception->onTrigger)
        ShowObject(reception->onTrigger->gameObject(), false);
    SetCafeSpawnForLesson(true);

    auto ready = [this] { return PadReady(cookingMachineBaseUnlocker.Get()); };
    co_await Until(ready);
    if (cookingMachineBaseUnlocker && !cookingMachineBaseUnlocker->bIsUnlock) {
        TopUpMoney(cookingMachineBaseUnlocker->baseUnlockCost);
        PointArrow(cookingMachineBaseUnlocker->transform(), kPadArrowOffset);
        FlyCamera(cookingMachineBaseUnlocker->transform(), kCameraMoveTime, kPileCameraStay, {});
    }
    // The money stays topped up until the pad is bought: whatever the player spends
    // meanwhile, the lesson can always be finished.
    auto bought = [this] {
        if (!cookingMachineBaseUnlocker || cookingMachineBaseUnlocker->bIsUnlock) return true;
        TopUpMoney(cookingMachineBaseUnlocker->baseUnlockCost);
        return false;
    };
    co_await Until(bought);

    setCafeCurrentStep(CafeTutorialSteps::CookingMachinUnlockComplet);
    SaveData();
    StartRoutine(CustomeProssecTut());
}

Routine TutorialManager::CustomeProssecTut() {
    if (Missing(cafeReception.Get(), "cafeReception", "CustomeProssecTut")) {
        SetCafeSpawnForLesson(false);
        LetGoOfCafePads();
        co_return;
    }
    // 1. The reception stays closed until a queue has formed.
    if (cafeReception->onTrigger) ShowObject(cafeReception->onTrigger->gameObject(), false);
    SetCafeSpawnForLesson(true);
    auto machineBought = [this] { return !cookingMachineBaseUnlocker || cookingMachineBaseUnlocker->bIsUnlock; };
    co_await Until(machineBought);

    // 2. More than two guests queue (or the queue is full: a short queue never holds three).
    auto queued = [this] {
        CafeReception* r = cafeReception.Get();
        if (!r) return true;
        WaitingQueue* q = r->waitingQueue.Get();
        return !q || q->customersInQueue.size() > 2 || r->bIsQueueFull();
    };
    co_await Until(queued);

    // 3. Guests come as usual again.
    SetCafeSpawnForLesson(false);
    auto guestAtDesk = [this] { return !cafeReception || cafeReception->currentCustomer; };
    co_await Until(guestAtDesk);

    // 4. The reception opens; the player checks the guests in.
    if (cafeReception && cafeReception->onTrigger) {
        ShowObject(cafeReception->onTrigger->gameObject(), true);
        PointArrow(cafeReception->onTrigger->transform(), kDeskArrowOffset);
    }
    co_await Seconds(miniTime);
    auto playerAtDesk = [this] { return !cafeReception || cafeReception->isPlayerAtDesk; };
    co_await Until(playerAtDesk);
    co_await Seconds(miniTime);

    // 5. Until the lesson's table is full. (The whole cafe may never fill up at once when
    // more tables are open, so only this table counts.)
    auto tableFull = [this] { return !cafeTable || !cafeTable->CheckChairAveilabe(); };
    co_await Until(tableFull);

    // 6.
    RemoveArrow();
    StartRoutine(CookingTut());
}

Routine TutorialManager::CookingTut() {
    // 1. The lesson's guests wait for their dish as long as it takes.
    if (cafeTable)
        for (const Ref<CafeChair>& chair : cafeTable->chairs)
            if (chair) chair->canWait = false;
    co_await Seconds(miniTime);

    // 2-3.
    auto tableFull = [this] { return !cafeTable || !cafeTable->CheckChairAveilabe(); };
    co_await Until(tableFull);
    co_await Seconds(miniTime);
    if (cafeTable) FlyCamera(cafeTable->transform(), kCameraMoveTime, kPileCameraStay, {});
    co_await Seconds(miniTime);

    // 4. The hint, with the player held still until it is closed.
    co_await Until([this] { return ScreenFree(); });
    if (GameObject* panel = CafeTutPanel.Get()) {
        HoldPlayer(true);
        ShowObject(panel, true);
        co_await Seconds(miniTime);
        auto closed = [this] { return !CafeTutPanel || !CafeTutPanel->activeSelf(); };
        co_await Until(closed);
        HoldPlayer(false);
    } else {
        Missing(nullptr, "CafeTutPanel", "CookingTut");
    }

    // 5. To the raw stock.
    auto supply = [this]() -> ItemAutoRefillStacker* {
        return cafeCookingMachine ? cafeCookingMachine->itemGiverStacker.Get() : nullptr;
    };
    auto supplyCanGive = [&supply] {
        ItemAutoRefillStacker* s = supply();
        return !s || s->CanGive();
    };
    auto carrying = [this] { return !playerItemHandler || playerItemHandler->itemStackerSetting.CanGive(); };
    auto canTakeMore = [this] { return !playerItemHandler || playerItemHandler->itemStackerSetting.CanReceive(); };
    co_await Until(supplyCanGive);
    co_await Seconds(miniTime);
    if (ItemAutoRefillStacker* s = supply()) PointArrow(s->transform(), kShelfArrowOffset);
    co_await Seconds(miniTime);

    // 6.
    co_await Until(carrying);
    co_await Seconds(miniTime);

    // 7. To the machine: it cooks, the player takes the dishes out.
    if (cafeCookingMachine) PointArrow(cafeCookingMachine->transform(), 2.0f);
    auto machineCanGive = [this] { return !cafeCookingMachine || cafeCookingMachine->CanGive(); };
    auto machineCanReceive = [this] { return !cafeCookingMachine || cafeCookingMachine->CanReceive(); };
    co_await Until(machineCanGive);
    co_await Until(canTakeMore);
    if (cafeCookingMachine) PointArrow(cafeCookingMachine->transform(), 2.0f);
    co_await Until(machineCanReceive);
    co_await Seconds(miniTime);

    // 8. To the table with the dishes.
    co_await Until(carrying);
    if (cafeTable) PointArrow(cafeTable->transform(), kDeskArrowOffset);
    co_await Seconds(miniTime);

    // 9. A guest of the table has its dish.
    auto served = [this] {
        if (!cafeTable) return true;
        for (std::size_t i = 0; i < cafeTable->chairs.size() && i < 2; ++i)
            if (CafeChair* chair = cafeTable->chairs[i].Get(); chair && chair->isFoodAllreadyGot) return true;
        return false;
    };
    co_await Until(served);

    // 10-11. Back to the raw stock for a full load (a hired chef may do the carrying instead).
    RemoveArrow();
    co_await Seconds(maxTime);
    co_await Until(supplyCanGive);
    co_await Seconds(miniTime);
    if (ItemAutoRefillStacker* s = supply()) PointArrow(s->transform(), kShelfArrowOffset);
    auto loaded = [this, &canTakeMore] {
        GameManager* gm = gameManager.Get();
        CafeManager* cafe = gm ? gm->cafeManager() : nullptr;
        return !canTakeMore() || (cafe && !cafe->cafeChefs.empty());
    };
    co_await Until(loaded);

    // 12.
    setCafeCurrentStep(CafeTutorialSteps::CustomeProssecTutComplet);
    SaveData();
    RemoveArrow();
    StartRoutine(CleaningTut());
}

Routine TutorialManager::CleaningTut() {
    if (Missing(cafeTable.Get(), "cafeTable", "CleaningTut")) {
        LetGoOfCafePads();
        co_return;
    }
    // 1. The first chair of the table has a dirty plate.
    co_await Seconds(miniTime);
    auto firstChair = [this]() -> CafeChair* {
        return cafeTable && !cafeTable->chairs.empty() ? cafeTable->chairs.front().Get() : nullptr;
    };
    auto plateDown = [&firstChair, this] {
        CafeChair* chair = firstChair();
        return !cafeTable || !chair || chair->servedPlate;
    };
    co_await Until(plateDown);

    // 2. The player has room for it.
    auto canTakeMore = [this] { return !playerItemHandler || playerItemHandler->itemStackerSetting.CanReceive(); };
    co_await Until(canTakeMore);
    co_await Seconds(miniTime);

    // 3.
    if (cafeTable) {
        PointArrow(cafeTable->transform(), kDeskArrowOffset);
        FlyCamera(cafeTable->transform(), kCameraMoveTime, kPileCameraStay, {});
    }
    co_await Seconds(miniTime);

    // 4. The plate is taken away.
    auto plateGone = [&firstChair] {
        CafeChair* chair = firstChair();
        return !chair || !chair->servedPlate;
    };
    co_await Until(plateGone);

    // 5. To the dish washer.
    GameManager* hub = gameManager.Get();
    CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
    if (ItemDustbinHandler* washer = cafe ? cafe->dishWasher.Get() : nullptr)
        PointArrow(washer->transform(), kDeskArrowOffset);
    co_await Seconds(miniTime);

    // 6. Done.
    setCafeCurrentStep(CafeTutorialSteps::CleaingComplet);
    IsCafeTutorialComplete = true;
    SaveData();
    RemoveArrow();
    SetFristUnockCafe();
}
