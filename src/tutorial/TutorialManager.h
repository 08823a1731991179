#pragma once
// The guided tutorial. It holds independent lessons, each a timed routine of this component
// that points the 3D guide arrow at the next target, now and then flies the camera there or
// shows a hint panel, and then waits for the game itself to get there (a pad unlocked, a rack
// stocked, money collected) before it moves on.
//
// The supermarket's first loop teaches, in order: pick up the starting money pile, unlock the
// first cashier desk, unlock the apple rack, carry apples from the storage shelf to the rack,
// and serve the first shopper at the desk.
//
// Progress is kept two ways. The multi-step sequences store their step number at once in an
// integer entry of the key-value store ("TutorialStep" for the supermarket loop,
// "CafeTutorialStep" for the cafe sequence); a restart resumes at the stored step. Each
// lesson also has a completion flag, saved through the SaveDataComponent on this object when
// the lesson ends.
//
// On its first frame the manager reads what is done and starts every lesson that is not, all
// at once; each then waits on its own conditions. Lessons that a later build adds (trolley,
// first worker hire, cafe, chef) slot into StartTutorial: until they exist, nothing is held
// back for them.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "items/ItemType.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"

class ArrowIndicator3D;
class BaseUnlocker;
class CameraController;
class Casher;
class GameManager;
class ItemBatchHandler;
class LevelManager;
class MoneyBox;
class PlayerController;
class PublicRack;
class SaveDataComponent;
class Transform;

class TutorialManager : public Component {
public:
    // The supermarket loop's steps; the value is what "TutorialStep" holds.
    enum class TutorialSteps : std::int32_t {
        Start = 0,                          // never stored; the default
        MoneyTutorialComplet = 1,           // the starting money has been collected
        CashirTutorialComplet = 2,          // the cashier desk is unlocked
        AppleTutorialComplet = 3,           // the apple rack is unlocked
        TakeAppleTutorialComplet = 4,       // the apple rack holds apples the player carried
        CashierBillingTutorialComplet = 5,  // the first payment reached the desk's money pile
        End = 6,                            // never stored
    };
    // The cafe sequence's steps; the value is what "CafeTutorialStep" holds.
    enum class CafeTutorialSteps : std::int32_t {
        Start = 0,
        CafeUnlockComplet = 1,
        TableUnlockComplet = 2,
        CookingMachinUnlockComplet = 3,
        CustomeProssecTutComplet = 4,
        CleaingComplet = 5,
        CashierBillingTutorialComplet = 6,
        End = 7,
    };

    static constexpr const char* kTutorialStepKey = "TutorialStep";
    static constexpr const char* kCafeTutorialStepKey = "CafeTutorialStep";

    // The money the first lesson puts into the starting pile, and the price it gives the
    // first desk's pad.
    static constexpr int kStartMoneyGift = 330;
    static constexpr float kCasherUnlockCost = 150.0f;

    // The three waits the lessons use between their steps, seconds.
    static constexpr float miniTime = 1.0f;
    static constexpr float normalTime = 2.0f;
    static constexpr float maxTime = 3.0f;

    // The first manager created; later ones never replace it. Reads empty once it is gone.
    static inline Ref<TutorialManager> instance;

    // ---- saved (through the SaveDataComponent on this object) ----
    bool IsStartTutorialComplete = false;    // the supermarket's first loop is done
    bool IsTrollyTutorialComplete = false;   // the trolley lesson is done
    bool IsManagerTutorialComplete = false;  // the first worker hire lesson is done
    bool IsCafeTutorialComplete = false;     // the cafe sequence is done
    bool IsChefTutorialComplete = false;     // the chef lesson is done
    bool IsNightTutorialComplete = false;    // kept with the others; no lesson uses it

    // ---- editor-set: the supermarket loop ----
    Ref<MoneyBox> moneyBox;                   // the starting money pile
    Ref<Casher> casher;                       // the first cashier desk
    Ref<BaseUnlocker> casherBaseUnlocker;     // that desk's pad
    Ref<BaseUnlocker> casherBotUnlocker;      // the pad of that desk's cashier
    Ref<BaseUnlocker> appleRackBaseUnlocker;  // the apple rack's pad
    Ref<GameObject> appleStoreRack;           // the storage shelf that holds apples
    Ref<PublicRack> appleRack;                // the apple shop rack
    Ref<GameObject> NightBTn;                 // the night button, kept hidden
    std::vector<Ref<GameObject>> commenUnLockObjects;  // hidden while the first loop runs
    std::vector<Ref<GameObject>> commenLockObjects;    // shown while the first loop runs
    Ref<GameObject> StorageTutPanel;          // hint panel of the restocking lesson; the player closes it
    Ref<GameObject> TrollyTutPanel;           // hint panel of the trolley lesson
    Ref<GameObject> CafeTutPanel;             // hint panel of the cafe sequence
    // Pads held back until the cafe sequence is done, and the pad of the cafe's first table
    // (the cafe guests wait for it).
    Ref<BaseUnlocker> cafeTable2Base;
    Ref<BaseUnlocker> sodaBase;
    Ref<BaseUnlocker> cafeTableBaseUnlocker;

    // ---- taken on the first frame ----
    Ref<GameManager> gameManager;
    Ref<LevelManager> levelManager;
    Ref<PlayerController> playerController;
    Ref<ArrowIndicator3D> arrowIndicator3D;
    Ref<CameraController> cameraController;
    Ref<ItemBatchHandler> playerItemHandler;  // the player's carried stack
    Ref<SaveDataComponent> saveDataComponent;

    // The stored supermarket step: read from the store at every call (absent reads as
    // Start); setting it stores it at once.
    TutorialSteps currentStep() const;
    void setCurrentStep(TutorialSteps step);
    // The same for the cafe sequence.
    CafeTutorialSteps cafeCurrentStep() const;
    void setCafeCurrentStep(CafeTutorialSteps step);

    // The start-up dispatch: prepares the scene for the lessons and starts every lesson that
    // is not done, at its stored step.
    void StartTutorial();
    // Shows or hides every present object of the list.
    void SetObjectsStates(const std::vector<Ref<GameObject>>& objects, bool state);
    // Releases the cashier-bot pad (once the trolley lesson is done).
    void SetFristUnlockObjects();
    // Releases the second cafe table's pad and the soda pad (once the cafe sequence is done).
    void SetFristUnockCafe();
    // Loads or saves the completion flags; nothing without a save component.
    void LoadData();
    void SaveData();
    // The money still missing for the first worker hire (the upgrade panel's hire price);
    // 0 without an upgrade panel.
    float GetFloatValue() const;
    // The money still missing for `data`: data - money when money is below it, else 0.
    float GetFloatValue(float data) const;

    // The supermarket loop's lessons, each starting the next.
    Routine MoneyPickTut();
    // `newDeskPrice`: the desk's pad takes the lesson's price (only when the money lesson
    // hands over in this run and nothing has been paid into the pad yet).
    Routine CashirUnLock(bool newDeskPrice = false);
    Routine UnlockAppleRack();
    Routine TakeAppleFromRack();
    Routine CashirBilling();
    // Leads the player from the storage shelf of `type` to `publicRack` until the rack holds
    // a good; then runs `action`, if any.
    Routine TakeItemFromStore(Ref<PublicRack> publicRack, ItemType type, std::function<void()> action);

    void Awake() override;
    void Start() override;

private:
    void TakeReferences();
    void PointArrow(Transform* target, float yOffset);
    void RemoveArrow();
    void CheckTruck();
    void ShowObject(GameObject* object, bool state);
    // Raises the camera's fly-to request; without a camera to fly, `onComplete` runs at once.
    void FlyCamera(Transform* target, float moveTime, float stayTime, std::function<void()> onComplete);
    // Logs the missing reference once and tells whether it was missing.
    bool Missing(const Object* reference, const char* field, const char* lesson);

    bool moneyGiftPlaced_ = false;     // the first lesson's money is in the pile
    std::set<std::string> reported_;  // missing references already logged
};
