#pragma once
// A money pile beside a desk or a cafe table. Payments land here, not in the purse: a stack
// of banknote bricks grows as money comes in (one brick per 3), and the amount stays in the
// pile, saved with it, until the player steps onto the pile. Then the whole amount is handed
// over at once: the bricks vanish, a burst of notes flies into the player's counter, and the
// counter credits the amount to the economy as it counts up. Money paid while the player
// stands on the pile is handed over as soon as it arrives.
#include <vector>

#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"

class CashParticle;
class Collider;
class GameManager;
class SmoothCounter;
class Transform;

class MoneyBox : public Component {
public:
    static constexpr int kMoneyPerBrick = 3;
    static constexpr float kBrickDelay = 0.01f;
    static constexpr float kResetTime = 0.5f;

    Ref<GameObject> bricksPerect;          // parent of the bricks
    std::vector<Ref<GameObject>> bricks;   // in the order they appear
    int currentIndex = 0;                  // saved: bricks shown
    int totalMoney = 0;                    // saved: money held
    bool isPlayerInside = false;
    Ref<Transform> playerTarget;
    Ref<CashParticle> cashParticle;
    Ref<SmoothCounter> smoothCounter;
    Ref<GameManager> gameManager;
    // Run total for the simulation report (not saved): money handed to the player.
    long long moneyCollected = 0;

    void AddMoney(int amount);
    void TryStartGivingMoney();
    void StopGiveMoney();
    // Visual reset: every brick hidden; the amount and the count stay.
    void ResetMoneyBox();
    void SaveData();
    void LoadData();

    bool isGiving() const { return giving_; }

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    Routine AddMoneyWithDelay(int amount);
    void GiveMoneyToPlayer();
    void ShowSavedBricks();

    std::vector<RoutineHandle> growth_;
    bool giving_ = false;
    bool warnedNoCounter_ = false;
};
