#pragma once
// An unlock pad: a marked square on the floor with an icon, a name, a fill ring and the
// remaining cost. While the player stands still on an active pad, money drains from the
// player into the pad every physics step (banknotes fly from the player to the pad); when the
// cost is paid the pad unlocks: its objects pop into the scene, the reactions bound to it in
// the scene run, the level earns the pad's task points and the next pads appear.
//
// States: inactive (hidden) -> active (popped in; possibly level-locked or waiting for its
// required pads) -> unlocked. A pad becomes active through the unlock manager (main rows, in
// list order), through its main-row pad (sub-rows, in chain order) or through a pad that lists
// it among its requiredUnlockers.
//
// The drain takes, per step, the pad's whole remaining cost (as captured at the last refresh,
// rounded up to whole money) divided by maxTime, times the step time; the fraction of a money
// unit left over is carried to the next step in moneyRemainder. A step never takes more than
// the remaining cost rounded up, nor more than the player has. Only an active pad that is not
// level-locked, not under tutorial control and whose required pads are unlocked takes money,
// so a pad that is not showing never charges a player who walks over its spot. A pad whose
// remaining cost is nothing (a free pad, or one paid in full) unlocks as soon as the player
// stands on it.
//
// Saved: baseUnlockCost (remaining), currentIndex, bIsUnlock, bIsUnLockerActive, through the
// SaveDataComponent on the pad's object, at every refresh, when the player leaves, on unlock
// and when the app pauses or quits. Nothing is saved before the pad has loaded its record,
// so an early save can never overwrite the stored progress with the scene's defaults.
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "progress/BaseUnlockerEntry.h"
#include "render/ParticleSystem.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "scene/SceneCall.h"
#include "scene/Transform.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "util/Event.h"

class Collider;
class SaveDataComponent;

class BaseUnlocker : public Component {
public:
    // ---- editor-set ----
    Ref<Transform> baseTransform;       // the visible pad, popped in when it becomes active
    Ref<Image> filler;                  // fill ring: 1 - remaining / price
    Ref<Image> baseImage;               // shows the row's icon
    Ref<Text> baseText;                 // the row's name in upper case
    Ref<Text> baseUnlockCostText;       // remaining cost
    Ref<ParticleSystem> unlockEffect;   // optional sparkle played, with the upgrade sound and a
                                        // haptic tap, the moment the pad is bought
    float flyHeight = 2;                // jump height of a flying banknote
    float flyDuration = 0.5f;           // flight time of a banknote, seconds
    glm::vec3 Tragetv{0.0f};            // offset from the player where banknotes start
    float spwanDalay = 0;               // seconds between banknotes
    Ref<GameObject> basePlane;          // floor marking; hidden while level-locked and after unlock
    float rquiredUnlockLevel = 0;       // minimum level number
    Ref<GameObject> lookedLevelPanel;   // level-lock panel; without it the pad has no level lock
    Ref<Text> lookedLevelText;          // shows rquiredUnlockLevel
    std::vector<SceneCall> OnUnlocked;  // reactions run once when the pad unlocks
    bool bIsNeedSaveData = false;       // after unlock keep the pad's object (only marking and collider go)
    std::vector<Ref<GameObject>> unlockedObjects;                  // popped in once unlocked
    std::vector<Ref<GameObject>> unlockedObjectsWithoutAnimation;  // shown plainly once unlocked
    std::vector<Ref<GameObject>> lockedObjects;                    // shown while locked
    bool bIsAcceptRuleOfUnlock = false;                            // enforce requiredUnlockers
    std::vector<Ref<BaseUnlocker>> requiredUnlockers;  // must be unlocked first; activated on unlock
    glm::vec3 lastScale{1.0f};          // the pad's full scale after the pop-in
    float maxTime = 1;                  // seconds in which the pad drains its whole remaining cost

    // ---- saved ----
    float baseUnlockCost = 0;           // remaining cost
    int currentIndex = 0;               // main-row pad: sub-rows started so far
    bool bIsUnlock = false;
    bool bIsUnLockerActive = false;     // its turn in the sequence has come

    // ---- run-time state ----
    float baseUnlockRewards = 0;        // task points earned on unlock
    float defaultUnlockCost = 0;        // the price, for the fill ring
    bool bIsSubRow = false;
    bool bIsEffectedByTut = false;      // under tutorial control: hidden, showing its locked look
    Ref<BaseUnlocker> perentbaseUnlock; // sub-row pad: its main-row pad
    double moneyRemainder = 0;          // fraction of money carried between physics steps
    std::int64_t currentNeedMoney = 0;  // remaining cost rounded up, captured at the last refresh
    std::vector<Ref<GameObject>> tempMoneyBreak;  // banknotes spawned by this pad
    bool TargetUpdated = false;         // the 3D arrow has pointed at this pad once

    // Binds the pad to its row (the manager for main rows, a main-row pad for its sub-rows).
    void UpdateBaseEntry(const BaseUnlockerEntry& entry);
    // Refreshes the pad from its state and saves it (except the two early ends).
    void UpdateVisual();
    // The unlock sequence, run when the drain completes.
    void OnUnlock();
    // What the drain does once the cost is paid: the unlock, the banknotes cleared away and,
    // unless the pad keeps its object, the pad hidden. Also the developer unlock of every pad.
    void CompleteUnlock();
    // Opens or shows the level lock for the given level number.
    void OnLevelChanged(int levelNumber);
    // Points the 3D arrow at this pad once it has become affordable.
    void OnMoneyUpdateArrow();
    // True when no required pad is missing (or the rule is off).
    bool ChechIFAnyRequirdNeed() const;
    void SaveGame();
    void LoadGame();

    // The row this pad is bound to.
    const BaseUnlockerEntry& entry() const { return entry_; }
    // Whether the drain may take money now (see the top of this file).
    bool CanTakeMoney() const;
    // The remaining cost in whole money units (the remaining cost rounded up, never below 0).
    std::int64_t OwedMoney() const;
    bool IsLevelLocked() const;
    // Whether the banknote routine has been started since the player last stepped on the pad.
    bool HoldsMoneyRoutine() const { return moneyRoutineHeld_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void DrainStep(Collider* player);
    void ShowTutorialLook();
    void RefreshFillAndLabel();
    void Activate();
    int CurrentLevelNumber() const;
    Collider* OwnCollider() const;
    SaveDataComponent* SaveComponent() const;
    Transform* PlayerTransform(Collider* body) const;
    bool PlayerIsMoving() const;
    Routine MoneyDroping();
    void SpawnAndAnimateMoney(const glm::vec3& from, const glm::vec3& to);
    void DestroyBanknotes();

    BaseUnlockerEntry entry_;
    bool loaded_ = false;
    bool noteReported_ = false;
    bool moneyRoutineHeld_ = false;
    RoutineHandle moneyRoutine_;
    Ref<Transform> moneyRoutinePlayer_;
    EventToken levelToken_ = 0;
    EventToken moneyToken_ = 0;
    bool levelSubscribed_ = false;
    bool moneySubscribed_ = false;
};
