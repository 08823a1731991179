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
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/Casher.h"
#include "shoppers/CasherBot.h"
#include "shoppers/MoneyBox.h"
#include "staff/TruckController.h"
#include "storage/KeyValueStore.h"
#include "upgrades/UpgradeManager.h"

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
    t.Field("StorageTutPanel", &TutorialManager::StorageTutPanel);
    t.Field("TrollyTutPanel", &TutorialManager::TrollyTutPanel);
    t.Field("CafeTutPanel", &TutorialManager::CafeTutPanel);
    t.Field("cafeTable2Base", &TutorialManager::cafeTable2Base);
    t.Field("sodaBase", &TutorialManager::sodaBase);
    t.Field("cafeTableBaseUnlocker", &TutorialManager::cafeTableBaseUnlocker);
    t.Field("gameManager", &TutorialManager::gameManager, kRuntime);
    t.Field("levelManager", &TutorialManager::levelManager, kRuntime);
    t.Field("playerController", &TutorialManager::playerController, kRuntime);
    t.Field("arrowIndicator3D", &TutorialManager::arrowIndicator3D, kRuntime);
    t.Field("cameraController", &TutorialManager::cameraController, kRuntime);
    t.Field("playerItemHandler", &TutorialManager::playerItemHandler, kRuntime);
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
// out of the tutorial's hands and shown, and, while not yet bought, offered for sale.
void ReleasePad(BaseUnlocker* pad) {
    if (!pad) return;
    pad->LoadGame();
    pad->bIsEffectedByTut = false;
    // A pad that has been bought stays out of sight: its object went away with the unlock.
    if (pad->bIsUnlock) return;
    pad->gameObject()->SetActive(true);
    pad->bIsUnLockerActive = true;
    pad->UpdateVisual();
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
    if (PlayerController* player = playerController.Get())
        playerItemHandler = player->GetComponentInChildren<ItemBatchHandler>(true);
}

// ---- start-up dispatch ---------------------------------------------------------------------

void TutorialManager::StartTutorial() {
    // 1. The scene as the lessons expect it. The starting pile shows only for the money
    // lesson; a pile that still holds money stays in sight, so that money is never out of
    // the player's reach.
    SetObjectsStates(commenLockObjects, false);
    if (MoneyBox* pile = moneyBox.Get(); pile && pile->totalMoney <= 0) ShowObject(pile->gameObject(), false);
    ShowObject(NightBTn.Get(), false);

    // 2. The supermarket's first loop, at its stored step.
    if (!IsStartTutorialComplete) {
        const int stored = KeyValueStore::Instance().GetInt(kTutorialStepKey, 0);
        switch (static_cast<TutorialSteps>(stored)) {
            case TutorialSteps::Start:
                if (MoneyBox* pile = moneyBox.Get()) ShowObject(pile->gameObject(), true);
                SetObjectsStates(commenUnLockObjects, false);
                SetObjectsStates(commenLockObjects, true);
                StartRoutine(MoneyPickTut());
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

    // 3-6. The trolley, first-hire, cafe and chef lessons join here. Until they are part of
    // the game nothing is held back for them: the cashier-bot pad follows its desk's chain,
    // the cafe's pads follow theirs and the cooking machine keeps its receiving stack.

    // 7. The storage may need goods for the lessons to come.
    CheckTruck();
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
    if (arrow && target) arrow->SetTarget(target, yOffset);
}

void TutorialManager::RemoveArrow() {
    if (ArrowIndicator3D* arrow = arrowIndicator3D.Get()) arrow->RemoveTarget();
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
        if (MoneyBox* pile = tut->moneyBox.Get()) {
            tut->ShowObject(pile->gameObject(), true);
            pile->AddMoney(kStartMoneyGift);
        }
        tut->moneyGiftPlaced_ = true;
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
    if (!moneyGiftPlaced_) {
        if (MoneyBox* pile = moneyBox.Get()) {
            ShowObject(pile->gameObject(), true);
            pile->AddMoney(kStartMoneyGift);
        }
        moneyGiftPlaced_ = true;
    }
    auto collected = [this] { return !moneyBox || moneyBox->totalMoney <= 0; };
    co_await Until(collected);

    setCurrentStep(TutorialSteps::MoneyTutorialComplet);
    StartRoutine(CashirUnLock(true));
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

    GameManager* hub = gameManager.Get();
    if (GameObject* panel = StorageTutPanel.Get()) {
        // The player stands still while the hint is up; closing it gives control back.
        if (hub) hub->PausePlayerControl(true);
        ShowObject(panel, true);
        co_await Seconds(miniTime);
        auto closed = [this] { return !StorageTutPanel || !StorageTutPanel->activeSelf(); };
        co_await Until(closed);
        hub = gameManager.Get();
        if (hub) hub->ResumePlayerControl(true);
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
