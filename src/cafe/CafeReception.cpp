#include "cafe/CafeReception.h"

#include "cafe/CafeChair.h"
#include "cafe/CafeManager.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "log/Log.h"
#include "core/SaveDataComponent.h"
#include "player/AnimationController.h"
#include "player/OnTrigger.h"
#include "player/PlayerController.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "shoppers/CasherBot.h"
#include "shoppers/Customer.h"
#include "shoppers/MoneyBox.h"
#include "shoppers/WaitingQueue.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"
#include "ui/Image.h"
#include "util/Guid.h"

namespace {

CafeManager* CafeHub() {
    GameManager* hub = GameManager::Instance.Get();
    return hub ? hub->cafeManager() : nullptr;
}

void Play(PlayerController* player, AnimType type) {
    if (player)
        if (AnimationController* anim = player->animationController.Get()) anim->PlayAnimation(type, 0.0f);
}

// A guest still out on its visit: not destroyed and not back in the pool.
bool Present(const Ref<Customer>& guest) { return guest && guest->gameObject()->activeInHierarchy(); }

}  // namespace

CafeReception::CafeReception() = default;
CafeReception::~CafeReception() = default;

void CafeReception::OnReachAtCasher() {
    if (bIsWoking) return;
    if (!currentCustomer && waitingQueue) {
        for (const auto& c : waitingQueue->customersInQueue)
            if (c) {
                currentCustomer = c;
                break;
            }
    }
    if (currentCustomer && !Present(currentCustomer)) {
        // Sent back to the pool while in line: the line moves up without it.
        Customer* gone = currentCustomer.Get();
        currentCustomer.Reset();
        if (waitingQueue) waitingQueue->RemoveFromQueue(gone);
        return;
    }
    Customer* guest = currentCustomer.Get();
    if (!guest || guest->bIsMoving() || guest->HasPendingWalk()) return;
    CafeManager* cafe = CafeHub();
    if (!cafe || !cafe->CheckChairAviable()) return;
    if (cafe->cafeItems.empty()) {
        // No machine is open yet, so there is nothing to order: the guest waits in line.
        if (!warnedEmptyMenu_) Log::Warning("CafeReception {0}: the cafe menu is empty; the guest waits.", name());
        warnedEmptyMenu_ = true;
        return;
    }
    if (casherBot && casherBot->IsUnlocked) {
        // A hired cashier checks guests in even during its break.
        casherBot->SetAnimation(AnimType::Stand_Typing);
    } else {
        if (!isPlayerAtDesk) return;
        Play(playerController.Get(), AnimType::Stand_Typing);
    }
    Ref<CafeReception> self(this);
    StartCustomerProcessing([self] {
        if (self) self->OnProcessComplete();
    });
}

void CafeReception::StartCustomerProcessing(std::function<void()> onComplete) {
    bIsWoking = true;
    if (Customer* guest = currentCustomer.Get()) guest->StopAllEmoji();
    if (processTweenId.empty()) processTweenId = "ProcessTween_" + NewGuid();
    Ref<CafeReception> self(this);
    Ref<Image> bar = filler;
    auto done = [self, cb = std::move(onComplete)] {
        if (!self) return;
        if (self->casherBot && self->casherBot->IsUnlocked) self->casherBot->SetAnimation(AnimType::Idle);
        if (self->isPlayerAtDesk) {
            if (AudioManager* audio = AudioManager::instance.Get()) audio->PlayAudioClip(audio->moneyCollectClip);
            Play(self->playerController.Get(), AnimType::Idle);
        }
        if (cb) cb();
    };
    Tweens::To<float>([bar] { return bar ? bar->fillAmount : 0.0f; },
                      [bar](float v) {
                          if (Image* b = bar.Get()) b->fillAmount = v;
                      },
                      1.0f, kCheckInTime)
        .SetId(processTweenId)
        .SetTarget(this)
        .OnComplete(done);
}

void CafeReception::OnProcessComplete() {
    Customer* guest = currentCustomer.Get();
    CafeManager* cafe = CafeHub();
    if (guest && Present(currentCustomer) && cafe) {
        const std::optional<ItemDetails> order = cafe->DecideOrder();
        CafeChair* chair = order ? cafe->GetUnQupyedChair() : nullptr;
        if (chair) {
            guest->MoveToCafeTable(chair, *order);
            if (waitingQueue) waitingQueue->RemoveFromQueue(guest);
            currentCustomer.Reset();
        }
        // Without a chair the guest stays at the head and is tried again at the next call.
    }
    BreakProcess();
}

void CafeReception::BreakProcess() {
    Casher::BreakProcess();
    bIsWoking = false;
}

REGISTER_COMPONENT(CafeReception, 0, [](auto& t) {
    t.template Base<Casher>();
});
