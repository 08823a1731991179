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
// The other lessons: the trolley lesson (abandoned trolleys pile up; an alert button flies in
// and the player returns a trolley to the trolley area), the manager lesson (from level 2, the
// upgrade panel is walked through to the first worker hire), the chef lesson (the same on the
// cafe panel once the chef's pad is bought) and the cafe sequence (unlock the cafe, its first
// table and machine, serve the first guests, cook, serve and clear the first plate).
//
// On its first frame the manager reads what is done and starts every lesson that is not, all
// at once; each then waits on its own conditions. A few pads wait for a lesson (the first
// cashier for the trolley lesson, the second cafe table and the soda for the cafe sequence)
// and the first machine's dish counter waits for the chef lesson. Nothing stays held for
// ever: a pad that is bought already is never held, a lesson the player got ahead of finishes
// as soon as its goal is met, and a lesson that cannot run (a reference missing from the
// scene, an unknown stored step) lets go of what it holds at once.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "items/ItemType.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "util/Event.h"

class ArrowIndicator3D;
class Button;
class BaseUnlocker;
class CafeCookingMachine;
class CafeReception;
class CafeTable;
class CameraController;
class Casher;
class NPCMovement;
class ParticleSystem;
class RectTransform;
class TrollyArea;
class TrollyBatchHandler;
class UiBurst;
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

    // What the first lesson's starting pile holds once its gift is in (topped up to it, so
    // a restart never adds it twice), and the price it gives the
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
    Ref<GameObject> moveHint;                 // "drag to move", shown on a first start until the first walk
    Ref<GameObject> StorageTutPanel;          // hint panel of the restocking lesson; the player closes it
    Ref<GameObject> TrollyTutPanel;           // hint panel of the trolley lesson
    Ref<GameObject> CafeTutPanel;             // hint panel of the cafe sequence
    // Pads held back until the cafe sequence is done, and the pad of the cafe's first table
    // (the cafe guests wait for it).
    Ref<BaseUnlocker> cafeTable2Base;
    Ref<BaseUnlocker> sodaBase;
    Ref<BaseUnlocker> cafeTableBaseUnlocker;

    // ---- editor-set: the trolley lesson ----
    Ref<RectTransform> trollyAlartBtn;      // the alert button that flies in
    Ref<UiBurst> trollyPuffParticle;        // puff when it lands
    Ref<GameObject> trollyAlartBtnHand;     // pointing hand over it
    Ref<TrollyArea> trollyArea;             // where trolleys are returned
    // ---- editor-set: the manager lesson (first worker hire) ----
    Ref<RectTransform> managerAlartBtn;
    Ref<UiBurst> managerPuffParticle;
    Ref<GameObject> managerAlartBtnHand;    // over the alert button
    Ref<GameObject> workerSelectBtnHand;    // over the panel's Staff tab
    Ref<GameObject> workBuyBtnHand;         // over the hire button
    // ---- editor-set: the chef lesson ----
    Ref<RectTransform> chefAlartBtn;
    Ref<BaseUnlocker> chefRequiedBase;      // its unlock starts the lesson
    Ref<UiBurst> chefPuffParticle;
    Ref<GameObject> chefAlartBtnHand;       // over the alert button
    Ref<GameObject> chefBuyBtnHand;         // over the chef hire button
    // ---- editor-set: the cafe sequence ----
    Ref<BaseUnlocker> cafeBaseUnlocker;     // the cafe's pad
    Ref<CafeTable> cafeTable;               // the lesson's table (its pad: cafeTableBaseUnlocker)
    Ref<CafeCookingMachine> cafeCookingMachine;  // its dish counter waits for the chef lesson
    Ref<BaseUnlocker> cookingMachineBaseUnlocker;
    Ref<CafeReception> cafeReception;

    // ---- taken on the first frame ----
    Ref<GameManager> gameManager;
    Ref<LevelManager> levelManager;
    Ref<PlayerController> playerController;
    Ref<ArrowIndicator3D> arrowIndicator3D;
    Ref<CameraController> cameraController;
    Ref<ItemBatchHandler> playerItemHandler;  // the player's carried stack
    Ref<TrollyBatchHandler> trollyBatchHandler;  // the player's trolley train
    Ref<SaveDataComponent> saveDataComponent;

    // Whether a lesson holds the player: paused for a lesson's show, or a hint panel up. The
    // day clock stands still meanwhile.
    bool HoldsPlayer() const;
    // Whether a lesson may bring its next panel or alert: no level panel, no other modal
    // panel, no other lesson's hint, show or hand on the screen.
    bool ScreenFree() const;
    // What the lessons show the player now, as a short name ("hint-StorageTutPanel",
    // "hand-WorkBuyHand", "drag-to-move", "arrow-PadDesk1"); empty when nothing.
    std::string GuidanceShown() const;
    // Whether the arrow shows what a lesson pointed it at (the pads wait to take it).
    bool HoldsArrow() const;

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
    // Records every lesson as done, as if each had run through: both stored steps at their
    // last step and every completion flag saved. Called before the manager's first frame (a
    // developer start in the late game), the start-up dispatch then runs no lesson and
    // releases what the lessons hold, and a later start on the same save does the same.
    void MarkAllLessonsDone();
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
    // On a first start: the "drag to move" hint, once the camera is back, until the player
    // has walked a little.
    Routine MoveHintTut();
    static constexpr float kFirstWalkDistance = 0.75f;
    // Leads the player from the storage shelf of `type` to `publicRack` until the rack holds
    // a good; then runs `action`, if any.
    Routine TakeItemFromStore(Ref<PublicRack> publicRack, ItemType type, std::function<void()> action);

    // The other lessons.
    Routine TrollyTutorial();
    Routine ManagerTutorial();
    Routine ChefTutorial();
    Routine CafeUnlockTut();
    Routine TableUnlockTut();
    Routine CookingMachinUnlockTut();
    Routine CustomeProssecTut();
    Routine CookingTut();
    Routine CleaningTut();

    // The spawn delay the cafe guests take while the machine lesson gathers a queue, and the
    // one they go back to when the delay in force before is not known.
    static constexpr float kLessonCafeSpawnDelay = 1.0f;
    static constexpr float kNormalCafeSpawnDelay = 5.0f;
    // How high above its place a newly hired worker or chef appears, and how far it turns.
    static constexpr float kHireDropHeight = 5.0f;
    static constexpr float kHireTurnDegrees = 45.0f;

    TutorialManager();
    ~TutorialManager() override;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    enum class Alert { Trolly, Manager, Chef };
    // Flies a lesson's alert button in from the alert slot, puffs, spotlights it and shows
    // its hand; the player is paused from the start of it.
    Routine AlertEntrance(Alert which, Ref<RectTransform> button, Ref<UiBurst> puff, Ref<GameObject> hand);
    // Shows a new hire dropping in: off its job, lifted, dropped with a cheer, back to work.
    Routine HireShow(Ref<Component> staff, Ref<NPCMovement> mover, Ref<ParticleSystem> particle,
                     std::function<void()> stopWorking, std::function<void()> findWork);
    // Holds a pad back for a lesson: only one that is not bought yet.
    void HoldPad(BaseUnlocker* pad);
    // The cafe sequence cannot run: its pads stop waiting, keeping their place in the chain.
    void LetGoOfCafePads();
    // The dish counter of the lesson's machine, shown or hidden. It is hidden only once it has
    // set itself up (its slots built when its machine first shows), so that nothing of it is
    // lost while it waits.
    void ShowDishCounter(bool state);
    Routine HideDishCounterWhenReady();
    // The money still missing for `price` goes into the purse; true when some went in.
    bool TopUpMoney(float price);
    // The first lesson's gift: the pile topped up to it and shown.
    void PlaceMoneyGift();
    // Pauses the player for a lesson (or frees them) and remembers it.
    void HoldPlayer(bool held);
    // Spotlights a UI element (radius shrinking over 0.5 s).
    void Spotlight(Transform* target);
    void HideSpotlight();
    // A hand shown above every panel (under the top canvas), or put back under `home`.
    // A shown hand with a target stays on it (PlaceHands, every frame) until it is hidden.
    void ShowHand(GameObject* hand, bool state, Transform* target = nullptr);
    void PlaceHands();
    // Points the arrow at a desk where shoppers wait and nobody serves, and back after.
    void CallToWaitingDesk();
    static constexpr float kDeskCheckInterval = 0.5f;
    // The cafe guests' spawn point and delay while a lesson gathers a queue, and back.
    void SetCafeSpawnForLesson(bool lesson);
    // Ends the manager or chef lesson: flag saved, panel left as found and closed.
    void FinishManagerLesson();
    void FinishChefLesson();
    void TakeReferences();
    void PointArrow(Transform* target, float yOffset);
    void RemoveArrow();
    void CheckTruck();
    void ShowObject(GameObject* object, bool state);
    // Raises the camera's fly-to request; without a camera to fly, `onComplete` runs at once.
    void FlyCamera(Transform* target, float moveTime, float stayTime, std::function<void()> onComplete);
    // Logs the missing reference once and tells whether it was missing.
    bool Missing(const Object* reference, const char* field, const char* lesson);

    Ref<Transform> lessonArrowTarget_;  // what a lesson last pointed the arrow at
    Ref<Casher> calledDesk_;           // the desk the arrow was sent to, or none
    Ref<Transform> arrowBefore_;       // what the arrow showed before it
    float arrowBeforeOffset_ = 0.0f;
    float deskCheckIn_ = 0.0f;
    bool playerHeld_ = false;          // a lesson has paused the player
    bool moneyGiftPlaced_ = false;     // the first lesson's money is in the pile
    bool trollyAlertPressed_ = false;  // the HUD's trolley alert was tapped during the lesson
    EventToken trollyAlertToken_ = 0;
    Ref<Button> trollyAlertListened_;  // the button that token belongs to
    std::vector<std::pair<Ref<GameObject>, Ref<Transform>>> handHomes_;  // each shown hand's own parent
    std::vector<std::pair<Ref<GameObject>, Ref<Transform>>> handTargets_;  // each shown hand's target
    float cafeSpawnDelayBefore_ = -1.0f;  // the guests' delay before the lesson changed it; < 0: unknown
    std::set<std::string> reported_;  // missing references already logged
};
