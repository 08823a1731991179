/*
 * Keeps a sum of money in a pile shown as bricks and hands the whole sum to the player on contact.
 * AddMoney credits the sum at once and leaves a routine to switch bricks on one by one, while the
 * trigger callbacks record whether the player is there and which counter to pay. Both paths meet
 * in TryStartGivingMoney, the gate before the payout, which empties the pile and saves it. The
 * brick count and the sum are separate state, so a payout covers the full sum even while bricks
 * are still appearing.
 */
#include "shoppers/MoneyBox.h"

#include <algorithm>

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "core/SmoothCounter.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "player/PlayerController.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/CashParticle.h"
#include "tween/TransformTweens.h"

namespace {

// The player's object behind a collider: the collider's own object, or that of the body
// it moves with.
GameObject* BodyObject(Collider* other) {
    if (Rigidbody* body = other->attachedRigidbody()) return body->gameObject();
    return other->gameObject();
}

}  // namespace

void MoneyBox::Awake() {
    if (!gameManager) gameManager = GameManager::Instance;
}

// Loading must come first, because ShowSavedBricks corrects the loaded values and then draws from
// them.
void MoneyBox::Start() {
    LoadData();
    ShowSavedBricks();
}

// With 10 bricks, a loaded count of 14 becomes 10 and -3 becomes 0, which keeps the indexing below
// within the list.
void MoneyBox::ShowSavedBricks() {
    // A saved count is outside input: never more bricks than the pile has, never negative.
    currentIndex = std::clamp(currentIndex, 0, static_cast<int>(bricks.size()));
    if (totalMoney < 0) {
        Log::Warning("Money pile {0} loaded a negative amount ({1}); it holds nothing.", name(), totalMoney);
        totalMoney = 0;
    }
    for (auto& brick : bricks)
        if (brick) brick->SetActive(false);
    for (int i = 0; i < currentIndex; ++i)
        if (GameObject* brick = bricks[static_cast<std::size_t>(i)].Get()) brick->SetActive(true);
}

void MoneyBox::AddMoney(int amount) {
    totalMoney += amount;
    // Finished routines are dropped here, so the list does not grow with every payment.
    std::erase_if(growth_, [](const RoutineHandle& h) { return !h.IsRunning(); });
    if (!isActiveAndEnabled()) {
        // A hidden pile keeps the money; its bricks show when it next loads.
        SaveData();
        return;
    }
    RoutineHandle h = StartRoutine(AddMoneyWithDelay(amount));
    // A routine that ended without waiting, as when the player is already inside, needs no handle.
    if (h.IsRunning()) growth_.push_back(h);
}

Routine MoneyBox::AddMoneyWithDelay(int amount) {
    if (isPlayerInside) {
        TryStartGivingMoney();
        SaveData();
        TryStartGivingMoney();
        co_return;
    }
    // Integer division drops any remainder from the display only; the sum already holds the full
    // amount. A full pile likewise stops showing bricks without losing money.
    const int toShow = amount / kMoneyPerBrick;
    for (int shown = 0; shown < toShow && currentIndex < static_cast<int>(bricks.size()); ++shown) {
        GameObject* brick = bricks[static_cast<std::size_t>(currentIndex)].Get();
        if (!brick || brick->activeSelf()) {
            ResetMoneyBox();
            co_return;
        }
        brick->SetActive(true);
        // The index advances before the wait, so an overlapping routine continues with the next
        // brick instead of meeting this one.
        ++currentIndex;
        co_await Seconds(kBrickDelay);
    }
    SaveData();
    TryStartGivingMoney();
}

// Does nothing when the player is away, the pile is empty or a payout is under way, so callers may
// try at any time.
void MoneyBox::TryStartGivingMoney() {
    if (!isPlayerInside || totalMoney <= 0 || giving_) return;
    if (!smoothCounter) {
        // Handing the money over without a counter would lose it: it stays in the pile.
        if (!warnedNoCounter_) Log::Warning("Money pile {0}: the player has no money counter.", name());
        warnedNoCounter_ = true;
        return;
    }
    GiveMoneyToPlayer();
}

void MoneyBox::GiveMoneyToPlayer() {
    giving_ = true;
    if (AudioManager* audio = AudioManager::instance.Get()) audio->OnMonenyCollect();
    // The growth routine that called us, if any, ends at its next wait or right after us.
    for (RoutineHandle& h : growth_) h.Stop();
    growth_.clear();
    ResetMoneyBox();
    // The sum is copied before it is cleared: a pile of 120 pays 120 to the counter, then saves 0,
    // so a reload does not bring back paid money.
    const int amount = totalMoney;
    moneyCollected += amount;
    if (cashParticle) cashParticle->CollectCash(amount);
    smoothCounter->AddInt(amount);
    smoothCounter->StartCounting();
    currentIndex = 0;
    totalMoney = 0;
    SaveData();
    giving_ = false;
}

void MoneyBox::StopGiveMoney() { giving_ = false; }

void MoneyBox::ResetMoneyBox() {
    if (Transform* parent = bricksPerect ? bricksPerect->transform() : nullptr) {
        Tweens::DOScale(parent, glm::vec3(0.0f), kResetTime);
        Tweens::DOScale(parent, glm::vec3(1.0f), kResetTime);
    }
    for (auto& brick : bricks)
        if (brick) brick->SetActive(false);
}

// The payout comes last because it needs the presence flag and the counter set here. A missing
// burst only skips the effect, while a missing counter holds the money back.
void MoneyBox::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    GameObject* body = BodyObject(other);
    isPlayerInside = true;
    playerTarget.Reset(body->transform());
    CashParticle* burst = body->GetComponentInChildren<CashParticle>(true);
    if (!burst) burst = other->gameObject()->GetComponentInParent<CashParticle>();
    cashParticle.Reset(burst);
    PlayerController* player = body->GetComponentInParent<PlayerController>();
    if (!player && gameManager) player = gameManager->playerController();
    smoothCounter.Reset(player ? player->smoothCounter.Get() : nullptr);
    TryStartGivingMoney();
}

void MoneyBox::OnTriggerExit(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    isPlayerInside = false;
    StopGiveMoney();
}

void MoneyBox::SaveData() {
    if (auto* save = GetComponent<SaveDataComponent>()) save->Save();
}

void MoneyBox::LoadData() {
    if (auto* save = GetComponent<SaveDataComponent>()) save->Load();
}

REGISTER_COMPONENT(MoneyBox, 0, [](auto& t) {
    t.Field("bricksPerect", &MoneyBox::bricksPerect);
    t.Field("bricks", &MoneyBox::bricks);
    // The count and the sum are saved together, since the bricks shown cannot be worked out from
    // the sum alone once remainders are dropped.
    t.Field("currentIndex", &MoneyBox::currentIndex, kEditor | kSaveable | kNonNegative);
    t.Field("totalMoney", &MoneyBox::totalMoney, kEditor | kSaveable | kNonNegative);
});
