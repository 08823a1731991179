#include "cafe/CafeReception.h"

#include <algorithm>

#include "cafe/CafeChair.h"
#include "cafe/CafeManager.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "log/Log.h"
#include "nav/NavMeshAgent.h"
#include "core/SaveDataComponent.h"
#include "player/AnimationController.h"
#include "player/OnTrigger.h"
#include "player/PlayerController.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/CasherBot.h"
#include "shoppers/Customer.h"
#include "shoppers/MoneyBox.h"
#include "shoppers/WaitingQueue.h"
#include "time/Time.h"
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
    // Made once and reused, so each check-in at this desk has the same tween id and other desks
    // have different ones.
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
    // Fills from wherever the bar stands and takes the full 2 s: from 0.5 it would move at half
    // speed, not finish early. Without a bar image the timer still runs to its end.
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
            ++checkedIn;
            // A pooled guest comes back on other visits: its pass-overs are this visit's.
            std::erase_if(passOvers_, [guest](const auto& e) { return !e.first || e.first.Get() == guest; });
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

void CafeReception::Update() {
    WatchHeadGuest();
    // The events that poke the reception (a guest arriving or leaving, a plate cleared, the
    // server arriving) miss a seat that opens otherwise, such as a table just bought: a head
    // guest standing by with a seat free is tried now and then too.
    sincePoll_ += Time::deltaTime();
    if (sincePoll_ < kPollInterval) return;
    sincePoll_ = 0.0f;
    if (!bIsWoking && isUnlocked && waitingQueue && !waitingQueue->customersInQueue.empty() && CanSeatNext())
        OnReachAtCasher();
}

bool CafeReception::CanSeatNext() const {
    const CafeManager* cafe = CafeHub();
    return cafe && !cafe->cafeItems.empty() && cafe->CheckChairAviable();
}

void CafeReception::WatchHeadGuest() {
    WaitingQueue* queue = waitingQueue.Get();
    Customer* head = nullptr;
    if (queue)
        for (const auto& c : queue->customersInQueue)
            if (c) {
                head = c.Get();
                break;
            }
    const bool walking = head && Present(Ref<Customer>(head)) && (head->bIsMoving() || head->HasPendingWalk());
    Transform* place = queue && !queue->queuePositions.empty() ? queue->queuePositions.front().Get() : nullptr;
    if (!walking || !place || bIsWoking) {
        watched_.Reset();
        return;
    }
    // How far the guest still has to go: along its path when it has one.
    const NavMeshAgent* agent = head->GetComponent<NavMeshAgent>();
    glm::vec3 d = head->transform()->position() - place->position();
    d.y = 0.0f;
    float distance = glm::length(d);
    float speed = 1.0f;
    if (agent && agent->enabled() && agent->hasPath()) {
        distance = agent->remainingDistance();
        speed = std::max(agent->speed, 0.1f);
    }
    if (watched_.Get() != head) {
        watched_.Reset(head);
        bestDistance_ = distance;
        sinceProgress_ = 0.0f;
        return;
    }
    sinceProgress_ += Time::deltaTime();
    if (sinceProgress_ < kStuckTime) return;
    // A guest that covered less than a fraction of what it walks in the window (held up in a
    // crowd, pushed about, or crawling along a wall) is making no real progress.
    const bool progressing = bestDistance_ - distance >= std::max(kProgressStep, kMinPace * speed * kStuckTime);
    if (progressing) {
        bestDistance_ = distance;
        sinceProgress_ = 0.0f;
        return;
    }
    watched_.Reset();
    PassOver(head);
}

void CafeReception::PassOver(Customer* guest) {
    WaitingQueue* queue = waitingQueue.Get();
    if (!queue || !guest) return;
    std::erase_if(passOvers_, [](const auto& e) { return !e.first; });
    int times = 0;
    for (auto& e : passOvers_)
        if (e.first.Get() == guest) times = ++e.second;
    if (times == 0) {
        passOvers_.emplace_back(Ref<Customer>(guest), 1);
        times = 1;
    }
    if (currentCustomer.Get() == guest) currentCustomer.Reset();
    queue->RemoveFromQueue(guest);
    if (times >= kPassOversBeforeHome) {
        Log::Info("CafeReception {0}: guest {1} made no progress to the line again; it goes home.", name(), guest->name());
        ++sentHomeStuck_;
        guest->MoveToCafeExit();
    } else {
        Log::Info("CafeReception {0}: guest {1} made no progress to the head of the line; passed over.", name(), guest->name());
        ++passedOver_;
        queue->AddToQueue(guest);  // to the back, from wherever it stands
    }
    OnReachAtCasher();
}

REGISTER_COMPONENT(CafeReception, 0, [](auto& t) {
    t.template Base<Casher>();
});
