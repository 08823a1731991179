/*
 * Runs one desk's checkout from the moment a shopper heads the line until it walks out with a bag.
 * Queue arrivals and the player's zone both lead into OnReachAtCasher, which picks the shopper,
 * checks that somebody can serve and calls StartCustomerProcessing; that moves the bag in, has
 * ProcessItems bill the goods and ends in OnProcessComplete. The steps are chained by tweens, so
 * callbacks must expect the shopper or the desk to be gone. checkout_ is raised at each start and
 * each abandonment, and a callback holding an older number does nothing.
 */
#include "shoppers/Casher.h"

#include <cmath>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/NumberText.h"
#include "core/SaveDataComponent.h"
#include "items/ItemStackerSetting.h"
#include "items/Items.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "player/AnimationController.h"
#include "player/OnTrigger.h"
#include "player/PlayerController.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/CasherBot.h"
#include "shoppers/CasherManager.h"
#include "shoppers/Customer.h"
#include "shoppers/MoneyBox.h"
#include "shoppers/WaitingQueue.h"
#include "tween/TransformTweens.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"
#include "ui/Image.h"
#include "upgrades/UpgradeManager.h"
#include "util/Guid.h"

namespace {

CasherManager* Desks() {
    GameManager* hub = GameManager::Instance.Get();
    return hub ? hub->casherManager() : nullptr;
}

void Play(AnimationController* controller, AnimType type, float transition) {
    if (controller) controller->PlayAnimation(type, transition);
}

AnimationController* PlayerAnimation(const PlayerController* player) {
    return player ? player->animationController.Get() : nullptr;
}

// A shopper still out on its visit: not destroyed and not back in the pool.
bool Present(const Ref<Customer>& shopper) { return shopper && shopper->gameObject()->activeInHierarchy(); }

}  // namespace

// The saved flag is read first. A desk bought earlier then goes through OnUnlock again, which
// rebuilds its listeners and its place in the CasherManager, as neither is saved.
void Casher::Start() {
    LoadGame();
    if (isUnlocked) OnUnlock();
}

// The desk drops its checkout when night falls, while it is enabled.
void Casher::OnEnable() {
    // A second listener would overwrite the first one's token, and the first could then not be
    // removed. The listener holds a plain this, so OnDisable has to take it off.
    if (nightSubscribed_) return;
    nightToken_ = NightManager::OnNightStart.Add([this] { OnNightHappned(); });
    nightSubscribed_ = true;
}

void Casher::OnDisable() {
    if (nightSubscribed_) NightManager::OnNightStart.Remove(nightToken_);
    nightSubscribed_ = false;
}

// Unsubscribes through the Refs kept at subscription time, since waitingQueue and onTrigger may
// point elsewhere by now. A queue or zone already gone tests false and is passed over.
void Casher::OnDestroy() {
    if (subscribedQueue_ && queueToken_) subscribedQueue_->OnQueueEndReached.Remove(queueToken_);
    if (subscribedZone_) {
        if (stayToken_) subscribedZone_->onTriggerStay.Remove(stayToken_);
        if (exitToken_) subscribedZone_->onTriggerExit.Remove(exitToken_);
    }
    queueToken_ = stayToken_ = exitToken_ = 0;
}

// Can run more than once, from the unlock pad and from Start after a load: AddCashir skips a
// listed desk, and the queue listener is added only while queueToken_ is 0.
void Casher::OnUnlock() {
    isUnlocked = true;
    if (bShouldToAddIntoList) {
        if (CasherManager* desks = Desks())
            desks->AddCashir(this);
        else
            Log::Warning("No CasherManager in the scene: desk {0} takes no shoppers.", name());
    }
    if (casherBot) casherBot->casher.Reset(this);
    if (GameManager* hub = GameManager::Instance.Get()) playerController.Reset(hub->playerController());
    if (waitingQueue && !queueToken_) {
        Ref<Casher> self(this);
        queueToken_ = waitingQueue->OnQueueEndReached.Add([self] {
            if (self) self->OnReachAtCasher();
        });
        subscribedQueue_ = waitingQueue;
    }
    CheckCasherBotState();
    SaveGame();
}

// Chooses who works the desk. With a hired cashier the player's zone is unhooked and switched off;
// otherwise it is on and its two events are hooked once each, a zero token marking a listener
// still to be added.
void Casher::CheckCasherBotState() {
    OnTrigger* zone = onTrigger.Get();
    if (!zone) return;
    if (casherBot && casherBot->IsUnlocked) {
        if (stayToken_) zone->onTriggerStay.Remove(stayToken_);
        if (exitToken_) zone->onTriggerExit.Remove(exitToken_);
        stayToken_ = exitToken_ = 0;
        zone->gameObject()->SetActive(false);
        return;
    }
    zone->gameObject()->SetActive(true);
    Ref<Casher> self(this);
    if (!stayToken_)
        stayToken_ = zone->onTriggerStay.Add([self] {
            if (self) self->OnPlayerTrigger();
        });
    if (!exitToken_)
        exitToken_ = zone->onTriggerExit.Add([self] {
            if (self) self->OnPlayerExit();
        });
    subscribedZone_ = onTrigger;
}

void Casher::AddIntoQueue(Customer* customer) {
    if (waitingQueue) waitingQueue->AddToQueue(customer);
}

// A desk without a queue counts as full, so GetAvailableCasher does not hand it to a shopper.
bool Casher::bIsQueueFull() const { return !waitingQueue || waitingQueue->IsQueueFull(); }

// Fed by the zone's stay event, so it repeats while the player stands there; bIsprocessStarted
// keeps those calls from starting a second checkout.
void Casher::OnPlayerTrigger() {
    isPlayerAtDesk = true;
    OnReachAtCasher();
}

void Casher::OnPlayerExit() {
    isPlayerAtDesk = false;
    BreakProcess();
}

// Kills only the tween under processTweenId. The checkout's tweens here carry checkoutTweenId_, so
// a player who steps out of the zone does not stop goods already being billed.
void Casher::BreakProcess() {
    if (filler) filler->fillAmount = 0.0f;
    if (!processTweenId.empty()) TweenManager::Kill(processTweenId);
}

// Both tween ids are stopped before the shopper is forgotten. A bag on the counter stays in
// carryBag until the next StartCustomerProcessing destroys it, and the line itself is not touched
// here.
void Casher::OnNightHappned() {
    BreakProcess();
    AbandonCheckout();
    currentCustomer.Reset();
    bIsprocessStarted = false;
}

// Looks at the hired cashier alone; a player at the desk is tested apart through isPlayerAtDesk.
bool Casher::IsCashierServing() const { return casherBot && casherBot->IsUnlocked && !casherBot->bIsOnBrack; }

void Casher::OnReachAtCasher() {
    if (!currentCustomer && waitingQueue) {
        for (const auto& c : waitingQueue->customersInQueue)
            if (c) {
                currentCustomer = c;
                break;
            }
    }
    if (currentCustomer && !Present(currentCustomer)) {
        // Sent back to the pool while in line: the line moves up without it.
        ForgetShopper(currentCustomer.Get());
        return;
    }
    Customer* customer = currentCustomer.Get();
    // A shopper whose walk has been ordered but not yet begun is on its way too.
    if (!customer || customer->bIsMoving() || customer->HasPendingWalk() || bIsprocessStarted) return;
    // A cashier on a break does not count as serving. The desk then needs the player, and without
    // one this returns and leaves the start to a later call.
    if (IsCashierServing()) {
        casherBot->SetAnimation(AnimType::Stand_Typing);
    } else {
        if (!isPlayerAtDesk) return;
        Play(PlayerAnimation(playerController.Get()), AnimType::Stand_Typing, 0.0f);
    }
    Ref<Casher> self(this);
    StartCustomerProcessing([self] {
        if (self) self->OnProcessComplete();
    });
}

void Casher::StartCustomerProcessing(std::function<void()> onComplete) {
    // The ids are made once with a fresh Guid, so a Kill by id reaches this desk's tweens and not
    // another desk's.
    if (processTweenId.empty()) processTweenId = "ProcessTween_" + NewGuid();
    if (checkoutTweenId_.empty()) checkoutTweenId_ = "Checkout_" + NewGuid();
    // A bag still held here was left by an abandoned checkout; one handed to a shopper has already
    // been released from carryBag by OnProcessComplete.
    if (carryBag) Destroy(carryBag.Get());
    carryBag.Reset();

    Customer* customer = currentCustomer.Get();
    if (!customer) return;
    bIsprocessStarted = true;
    if (customer->moneyShowcase) customer->moneyShowcase->SetActive(false);

    // The tween callbacks below keep this number. If nightfall or a lost shopper raises checkout_
    // from 7 to 8, those holding 7 return at their first line.
    const std::uint64_t serial = ++checkout_;
    Ref<Casher> self(this);
    Ref<Customer> shopper(customer);
    const glm::vec3 billing = itemBillingPos ? itemBillingPos->position() : transform()->position();

    GameObject* bagTemplate = nullptr;
    if (CasherManager* desks = Desks()) bagTemplate = desks->carrayBag.Get();
    if (!bagTemplate && !warnedNoBag_) {
        Log::Warning("No bag template (CasherManager.carrayBag): desk {0} bills without a bag.", name());
        warnedNoBag_ = true;
    }
    GameObject* bag = bagTemplate ? Instantiate(bagTemplate, transform()->position(), glm::quat(1, 0, 0, 0)) : nullptr;
    carryBag.Reset(bag);
    const glm::vec3 bagStartScale = bag ? bag->transform()->localScale() : glm::vec3(1.0f);

    // Once the bag waits on the counter: the goods fly in one per second, then the shopper
    // gets the bag.
    auto startBilling = [self, shopper, serial, bagStartScale, cb = std::move(onComplete)]() {
        if (!self || self->checkout_ != serial) return;
        if (!Present(shopper)) {
            self->ForgetShopper(shopper.Get());
            return;
        }
        // With three goods, ProcessItems starts them at 0, 1 and 2 seconds and each flies 0.4
        // seconds, so the last lands at 2.4 and the interval ends at 3.0. The interval must
        // outlast the last landing, or the shopper would leave with a good unbilled. With no goods
        // it is 0.
        const int count = static_cast<int>(shopper->itemStackerSetting->currentItems.size());
        Ref<GameObject> bagRef = self->carryBag;
        Sequence s = Tweens::CreateSequence();
        s.AppendCallback([self, shopper, serial, bagRef, bagStartScale] {
             if (!self || self->checkout_ != serial || !Present(shopper)) return;
             self->ProcessItems(shopper.Get(), bagRef ? bagRef->transform() : nullptr, bagStartScale, serial);
         })
            .AppendInterval(static_cast<float>(count) * kSecondsPerItem)
            .SetId(self->checkoutTweenId_)
            .SetTarget(self.Get())
            .OnComplete([self, shopper, serial, cb] {
                if (!self || self->checkout_ != serial) return;
                if (!Present(shopper)) {
                    self->ForgetShopper(shopper.Get());
                    return;
                }
                self->HangBag(shopper.Get());
                if (shopper->moneyShowcase) shopper->moneyShowcase->SetActive(false);
                if (cb) cb();
            });
    };
    if (bag) {
        Tweens::DOMove(bag->transform(), billing, kBagMoveTime)
            .SetEase(Ease::OutQuad)
            .SetId(checkoutTweenId_)
            .OnComplete(startBilling);
    } else {
        Tweens::DelayedCall(kBagMoveTime, startBilling).SetId(checkoutTweenId_).SetTarget(this);
    }
    HandleCustomerPaymentAnimation(customer, serial);
}

// Gives each good its own delayed call, one second apart, and pays for it only when it lands. The
// shopper's list keeps its length until the last good is in.
void Casher::ProcessItems(Customer* customer, Transform* bag, glm::vec3 bagStartScale, std::uint64_t checkout) {
    const std::vector<Ref<Items>> items = customer->itemStackerSetting->currentItems;
    const glm::vec3 into = bag ? bag->position() : (itemBillingPos ? itemBillingPos->position() : transform()->position());
    Ref<Casher> self(this);
    Ref<Customer> shopper(customer);
    Ref<Transform> bagRef(bag);
    for (std::size_t i = 0; i < items.size(); ++i) {
        Ref<Items> item = items[i];
        Tweens::DelayedCall(static_cast<float>(i) * kSecondsPerItem,
                            [self, shopper, bagRef, bagStartScale, checkout, item, i, into] {
                                if (!self || self->checkout_ != checkout || !item || !Present(shopper)) return;
                                Transform* t = item->transform();
                                Tweens::DOScale(t, t->localScale() * 0.5f, kItemFlightTime)
                                    .SetEase(Ease::InQuad)
                                    .SetId(self->checkoutTweenId_);
                                const glm::vec3 to = bagRef ? bagRef->position() : into;
                                Tweens::DOMove(t, to, kItemFlightTime)
                                    .SetEase(Ease::OutQuad)
                                    .SetId(self->checkoutTweenId_)
                                    .OnComplete([self, shopper, bagRef, bagStartScale, checkout, item, i] {
                                        if (!self || self->checkout_ != checkout || !item || !Present(shopper)) return;
                                        if (bagRef)
                                            Tweens::DOPunchScale(bagRef.Get(), bagStartScale * kBagPunch, kBagPunchTime,
                                                                 10, 1.0f)
                                                .SetEase(Ease::OutElastic);
                                        // The profit upgrade raises every bill, rounded to whole money.
                                        GameManager* hub = GameManager::Instance.Get();
                                        // A missing upgrade manager counts as a multiplier of 1. A
                                        // price of 7 at 1.5 gives 10.5, and std::round takes
                                        // halves away from zero, so 11 is paid.
                                        UpgradeManager* upgrades = hub ? hub->upgradeManager() : nullptr;
                                        const double profit = upgrades ? upgrades->ProfitMultiplier() : 1.0;
                                        const int price = NumberText::SaturateToInt(
                                            std::round(std::trunc(static_cast<double>(item->price)) * profit));
                                        ++self->itemsSold;
                                        // Goods billed with the player at the desk are left out,
                                        // even when the cashier is serving too.
                                        if (!self->isPlayerAtDesk && self->IsCashierServing())
                                            self->staffedTakings += price;
                                        if (self->moneyBox)
                                            self->moneyBox->AddMoney(price);
                                        else
                                            Log::Warning("Desk {0} has no money pile: {1} is not paid in.",
                                                         self->name(), price);
                                        if (self->isPlayerAtDesk)
                                            if (AudioManager* audio = AudioManager::instance.Get()) audio->OnCashirBill();
                                        Destroy(item->gameObject());
                                        // Landed goods stay in the list as dead entries. With
                                        // three goods the size stays 3, so i + 1 matches it only
                                        // at i = 2, and the list is emptied after the last
                                        // landing.
                                        if (shopper && shopper->itemStackerSetting->currentItems.size() == i + 1)
                                            shopper->itemStackerSetting->currentItems.clear();
                                    });
                            })
            .SetId(checkoutTweenId_)
            .SetTarget(this);
    }
}

// Plays on a random draw, and billing does not depend on it. It starts together with the bag's
// move, and the showcase appears 0.8 seconds later unless the checkout was abandoned by then. The
// turn carries no checkout id, so AbandonCheckout does not stop it.
void Casher::HandleCustomerPaymentAnimation(Customer* customer, std::uint64_t checkout) {
    if (!GameManager::GetRandomChance()) return;
    // A trolley pusher lets go of the handle to pay.
    if (customer->trollyController) customer->RemoveHandIK();
    if (customer->animationController)
        customer->animationController->SetLayerWeight(AnimLayerState::UpperBody, 0.0f, kPayWeightTime);
    Tweens::DORotate(customer->transform(), glm::vec3(0, 90, 0), kPayTurnTime).SetEase(Ease::OutQuad);
    Play(customer->animationController.Get(), AnimType::PayMoney, 0.0f);
    Ref<Casher> self(this);
    Ref<Customer> shopper(customer);
    Tweens::DelayedCall(kShowcaseDelay,
                        [self, shopper, checkout] {
                            if (!self || self->checkout_ != checkout || !Present(shopper)) return;
                            if (shopper->moneyShowcase) shopper->moneyShowcase->SetActive(true);
                        })
        .SetId(checkoutTweenId_)
        .SetTarget(this);
}

void Casher::HangBag(Customer* customer) {
    GameObject* bag = carryBag.Get();
    if (!bag || !customer) return;
    const auto& slots = customer->itemStackerSetting->itemSlots;
    Transform* slot = slots.empty() ? nullptr : slots[0].Get();
    if (!slot) return;
    bag->transform()->SetParent(slot, true);
    bag->transform()->SetLocalPosition(glm::vec3(0.0f));
}

// The leaving is put off to a zero-length delayed call. That call has no checkoutTweenId_, so
// AbandonCheckout cannot stop it; the comparison with currentCustomer does that work, as nightfall
// and ForgetShopper both clear it.
void Casher::OnProcessComplete() {
    Customer* customer = currentCustomer.Get();
    if (!customer) return;
    Tweens::DORotate(customer->transform(), glm::vec3(0, 180, 0), kTurnTime).SetEase(Ease::OutQuad);
    if (isPlayerAtDesk) {
        Play(PlayerAnimation(playerController.Get()), AnimType::Idle, 0.0f);
        Play(customer->animationController.Get(), AnimType::Idle, 0.0f);
    } else if (casherBot && casherBot->IsUnlocked) {
        Play(casherBot->animationController.Get(), AnimType::Idle, 0.0f);
        Play(customer->animationController.Get(), AnimType::Idle, 0.0f);
    }
    Ref<Casher> self(this);
    Ref<Customer> shopper(customer);
    Tweens::DelayedCall(0.0f,
                        [self, shopper] {
                            if (!self || !shopper || self->currentCustomer.Get() != shopper.Get()) return;
                            if (!Present(shopper)) {
                                self->ForgetShopper(shopper.Get());
                                return;
                            }
                            self->bIsprocessStarted = false;
                            ++self->shoppersServed;
                            // The bag has to hang in the first slot before MoveToExit, which takes
                            // it from there into the hand. Hanging it a second time changes
                            // nothing.
                            self->HangBag(shopper.Get());
                            shopper->MoveToExit();
                            if (self->waitingQueue) self->waitingQueue->RemoveFromQueue(shopper.Get());
                            // Let go without Destroy: the bag is the shopper's now, and a handle
                            // kept here would make the next checkout destroy it.
                            self->carryBag.Reset();
                            self->currentCustomer.Reset();
                        })
        .SetTarget(this);
}

// Also takes null, for a shopper already destroyed; then nothing is removed from the line. The
// desk is cleared before the line moves, so that an arrival reported by the queue finds it free.
void Casher::ForgetShopper(Customer* gone) {
    AbandonCheckout();
    bIsprocessStarted = false;
    if (carryBag) Destroy(carryBag.Get());
    carryBag.Reset();
    currentCustomer.Reset();
    if (waitingQueue && gone) waitingQueue->RemoveFromQueue(gone);
}

// The kill stops tweens that would go on moving the bag and goods, and the raised serial turns
// away callbacks that still get to run. Before the first checkout the id is empty and only the
// serial changes.
void Casher::AbandonCheckout() {
    ++checkout_;
    if (!checkoutTweenId_.empty()) TweenManager::Kill(checkoutTweenId_);
}

void Casher::SaveGame() {
    if (auto* save = GetComponent<SaveDataComponent>()) save->Save();
}

void Casher::LoadGame() {
    if (auto* save = GetComponent<SaveDataComponent>()) save->Load();
}

// Only isUnlocked is marked kSaveable, so a checkout under way is not resumed after a load.
REGISTER_COMPONENT(Casher, 0, [](auto& t) {
    t.Field("filler", &Casher::filler);
    t.Field("bShouldToAddIntoList", &Casher::bShouldToAddIntoList);
    t.Field("isUnlocked", &Casher::isUnlocked, kEditor | kSaveable);
    t.Field("itemBillingPos", &Casher::itemBillingPos);
    t.Field("casherBot", &Casher::casherBot);
    t.Field("moneyBox", &Casher::moneyBox);
    t.Field("onTrigger", &Casher::onTrigger);
    t.Field("waitingQueue", &Casher::waitingQueue);
    t.Operation("OnUnlock", &Casher::OnUnlock);
});
