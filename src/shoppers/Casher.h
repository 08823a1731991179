#pragma once
// A cashier desk: bills the shopper at the head of its queue. Billing needs a server: the
// player standing in the desk's service zone, or the desk's hired cashier when it is not on
// a break. A checkout sets a bag on the counter, flies the shopper's goods into it one per
// second, pays each good's price into the desk's money pile, hangs the bag on the shopper
// and sends the shopper out; the next shopper walks up and the next checkout starts when it
// arrives. Only one checkout runs per desk.
//
// The desk is bought on an unlock pad (OnUnlock, called from scene data) and remembers it.
#include <cstdint>
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "tween/Tween.h"
#include "util/Event.h"

class CasherBot;
class Customer;
class Image;
class MoneyBox;
class OnTrigger;
class PlayerController;
class SaveDataComponent;
class Transform;
class WaitingQueue;

class Casher : public Component {
public:
    static constexpr float kBagMoveTime = 0.3f;
    static constexpr float kItemFlightTime = 0.4f;
    static constexpr float kSecondsPerItem = 1.0f;
    static constexpr float kBagPunchTime = 0.2f;
    static constexpr float kBagPunch = 0.2f;
    static constexpr float kTurnTime = 1.0f;
    static constexpr float kPayTurnTime = 1.0f;
    static constexpr float kShowcaseDelay = 0.8f;
    static constexpr float kPayWeightTime = 0.2f;

    Ref<Image> filler;
    bool bShouldToAddIntoList = false;  // set on supermarket desks: they take shoppers from the CasherManager
    bool isUnlocked = false;           // saved
    Ref<Transform> itemBillingPos;
    Ref<CasherBot> casherBot;
    Ref<MoneyBox> moneyBox;
    Ref<OnTrigger> onTrigger;
    Ref<WaitingQueue> waitingQueue;
    Ref<PlayerController> playerController;
    Ref<Customer> currentCustomer;
    bool isPlayerAtDesk = false;
    std::string processTweenId;
    Ref<GameObject> carryBag;
    bool bIsprocessStarted = false;

    // Run totals for the simulation report (not saved): shoppers sent out billed, and goods
    // paid into the pile; the money billed while a hired cashier served the desk (what the
    // cashiers go on earning while the game is away).
    int shoppersServed = 0;
    int itemsSold = 0;
    long long staffedTakings = 0;

    bool IsUnlocked() const { return isUnlocked; }

    virtual void OnUnlock();
    virtual void OnReachAtCasher();
    virtual void StartCustomerProcessing(std::function<void()> onComplete);
    virtual void OnProcessComplete();

    void CheckCasherBotState();
    void AddIntoQueue(Customer* customer);
    bool bIsQueueFull() const;
    void OnPlayerTrigger();
    void OnPlayerExit();
    // Drops the process under way: bar to 0, its tween killed. The cafe reception also
    // forgets its check-in here.
    virtual void BreakProcess();
    // Night start: the checkout under way is abandoned (goods not yet billed pay nothing)
    // and the desk forgets its shopper.
    void OnNightHappned();
    void SaveGame();
    void LoadGame();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    // Whether the serving side is ready: the player at the desk, or a hired cashier awake.
    bool IsCashierServing() const;
    void ProcessItems(Customer* customer, Transform* bag, glm::vec3 bagStartScale, std::uint64_t checkout);
    void HandleCustomerPaymentAnimation(Customer* customer, std::uint64_t checkout);
    void HangBag(Customer* customer);
    // Kills every tween of the checkout under way.
    void AbandonCheckout();
    // The shopper left without finishing (sent back to the pool): the desk is freed and the
    // line moves up.
    void ForgetShopper(Customer* gone);

    std::string checkoutTweenId_;  // the supermarket checkout's own tweens (night kills them)
    std::uint64_t checkout_ = 0;   // serial of the checkout under way; stale callbacks check it
    EventToken queueToken_ = 0;
    EventToken stayToken_ = 0;
    EventToken exitToken_ = 0;
    Ref<WaitingQueue> subscribedQueue_;
    Ref<OnTrigger> subscribedZone_;
    bool warnedNoBag_ = false;
    EventToken nightToken_ = 0;
    bool nightSubscribed_ = false;
};
