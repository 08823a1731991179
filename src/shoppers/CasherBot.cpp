/*
 * Runs a hired cashier through a cycle of work and breaks. BreakRoutine waits out a random time
 * and calls OnBrackStart, which raises bIsOnBrack; the desk reads that flag and stops counting the
 * cashier as serving. The player's touch starts the wake-up tween, whose completion calls
 * OnBrackEnd to lower the flag and prompt the desk, and the lowered flag also lets the routine
 * begin its next wait. The night events themselves drive only the sleep particles.
 */
#include "shoppers/CasherBot.h"

#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "guidance/ArrowIndicator.h"
#include "guidance/ArrowIndicatorManager.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "physics/Collider.h"
#include "player/AnimationController.h"
#include "player/PlayerController.h"
#include "progress/LevelManager.h"
#include "render/ParticleSystem.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/Casher.h"
#include "tween/Tweens.h"
#include "ui/Image.h"
#include "ui/Sprites.h"
#include "util/Random.h"

namespace {

ArrowIndicatorManager* Arrows() {
    GameManager* hub = GameManager::Instance.Get();
    return hub ? hub->arrowIndicatorManager() : nullptr;
}

AnimationController* PlayerAnimation() {
    GameManager* hub = GameManager::Instance.Get();
    PlayerController* player = hub ? hub->playerController() : nullptr;
    return player ? player->animationController.Get() : nullptr;
}

}  // namespace

// A controller set in the scene is kept; the search among the children is only a fallback.
void CasherBot::Awake() {
    if (!animationController) animationController.Reset(GetComponentInChildren<AnimationController>(true));
}

// Restores a cashier hired earlier. It repeats the steps of OnUnlock without saving, and LoadGame
// has to come first because IsUnlocked decides whether anything happens.
void CasherBot::Start() {
    if (!casher) casher.Reset(gameObject()->GetComponentInParent<Casher>());
    LoadGame();
    if (!IsUnlocked) return;
    StartBreakRoutine();
    // The first call serves a shopper who is already waiting at the counter; the second switches
    // off the player's service zone, which a hired cashier makes unnecessary.
    if (casher) {
        casher->OnReachAtCasher();
        casher->CheckCasherBotState();
    }
}

void CasherBot::OnUnlock() {
    // Set before the desk is called, since both desk methods read it to decide whether a cashier
    // is serving.
    IsUnlocked = true;
    StartBreakRoutine();
    if (casher) {
        casher->OnReachAtCasher();
        casher->CheckCasherBotState();
    }
    SaveGame();
}

void CasherBot::SetAnimation(AnimType animType) {
    if (animationController) animationController->PlayAnimation(animType, kTransition);
}

// One routine at most: a call while it is running changes nothing, and an inactive cashier starts
// none.
void CasherBot::StartBreakRoutine() {
    if (breakRoutine_.IsRunning() || !isActiveAndEnabled()) return;
    breakRoutine_ = StartRoutine(BreakRoutine());
}

int CasherBot::CurrentLevelNumber() {
    GameManager* hub = GameManager::Instance.Get();
    LevelManager* levels = hub ? hub->levelManager() : nullptr;
    // Without a level manager the game stays at its first level.
    return levels ? levels->GetCurrentLevel().levelNumber : 1;
}

bool CasherBot::IsNightActive() { return NightManager::isNightActive; }

// The cashier naps through the night: it listens to both night events while enabled.
void CasherBot::OnEnable() {
    if (nightSubscribed_) return;
    nightStartToken_ = NightManager::OnNightStart.Add([this] { OnNightHappned(); });
    nightEndToken_ = NightManager::OnNightEnd.Add([this] { OnNightEnd(); });
    nightSubscribed_ = true;
}

void CasherBot::OnDisable() {
    if (!nightSubscribed_) return;
    NightManager::OnNightStart.Remove(nightStartToken_);
    NightManager::OnNightEnd.Remove(nightEndToken_);
    nightSubscribed_ = false;
}

// Each round waits for level 2, then for the current break to end, and only then draws a delay of
// 300 to 500 s by default. Time spent on a break is therefore not counted toward the next one. If
// the delay runs out at night that break is skipped, and a full new delay is drawn.
Routine CasherBot::BreakRoutine() {
    for (;;) {
        co_await Until([] { return CurrentLevelNumber() > 1; });
        co_await Until([this] { return !bIsOnBrack; });
        co_await Seconds(Random::Range(minTimeForTakeBrack, maxTimeForTakeBrack));
        if (!IsNightActive()) OnBrackStart();
    }
}

void CasherBot::OnBrackStart() {
    if (zParticle) zParticle->Play();
    if (filler) filler->fillAmount = 0.0f;
    bIsOnBrack = true;
    // The arrow brings its own bar, which replaces filler for this break. Without an arrow the
    // cashier still goes on break and the earlier filler, if any, is used.
    if (ArrowIndicatorManager* arrows = Arrows(); arrows && _transform) {
        std::shared_ptr<Sprite> icon = iconImageForArrow.empty() ? nullptr : Sprites::ByName(iconImageForArrow);
        if (ArrowIndicator* arrow = arrows->AddTarget(_transform.Get(), icon)) {
            filler = arrow->Filler;
            if (filler) filler->fillAmount = 0.0f;
        }
    }
    // A draw above 0.5 puts the cashier to sleep; 0.5 or less puts it on the phone.
    SetAnimation(Random::Range(0.0f, 1.0f) > 0.5f ? AnimType::Stand_Sleep : AnimType::PhoneCall);
}

// Reacts only to the player and only during a break. The active tween blocks a second wake-up if
// the player enters again. Control paused here is given back in OnBrackEnd, so the tween has to
// reach its end.
void CasherBot::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player") || !bIsOnBrack || wake_.IsActive()) return;
    GameManager* hub = GameManager::Instance.Get();
    if (hub) hub->PausePlayerControl(true);
    if (AnimationController* player = PlayerAnimation()) player->PlayAnimation(AnimType::Arguing, kTransition);
    if (zParticle) zParticle->Stop();
    Ref<CasherBot> self(this);
    // The tween keeps the bar it started with, so it goes on filling the same one even if filler
    // is replaced.
    Ref<Image> bar = filler;
    const float from = bar ? bar->fillAmount : 0.0f;
    wake_ = Tweens::Value(from, 1.0f, kWakeTime,
                          [bar](float v) {
                              if (bar) bar->fillAmount = v;
                          })
                .SetTarget(this)
                .OnComplete([self] {
                    if (self) self->OnBrackEnd();
                });
}

void CasherBot::OnBrackEnd() {
    // Lowered before the desk is called, because OnReachAtCasher would otherwise still see a
    // cashier on break and not start a checkout through it.
    bIsOnBrack = false;
    if (filler) filler->fillAmount = 0.0f;
    if (casher) casher->OnReachAtCasher();
    if (GameManager* hub = GameManager::Instance.Get()) hub->ResumePlayerControl(true);
    // The target is removed by the same transform it was added with, so _transform must not change
    // during a break.
    if (ArrowIndicatorManager* arrows = Arrows(); arrows && _transform) arrows->RemoveTarget(_transform.Get());
    SetAnimation(AnimType::Idle);
    if (AnimationController* player = PlayerAnimation()) player->PlayAnimation(AnimType::Idle, kTransition);
}

// Shows the particles only; bIsOnBrack stays as it was, so nightfall neither starts nor ends a
// break.
void CasherBot::OnNightHappned() {
    if (IsUnlocked && zParticle) zParticle->Play();
}

void CasherBot::OnNightEnd() {
    if (zParticle) zParticle->Stop();
}

void CasherBot::SaveGame() {
    if (auto* save = GetComponent<SaveDataComponent>()) save->Save();
}

void CasherBot::LoadGame() {
    if (auto* save = GetComponent<SaveDataComponent>()) save->Load();
}

REGISTER_COMPONENT(CasherBot, 0, [](auto& t) {
    t.Field("filler", &CasherBot::filler);
    t.Field("iconImageForArrow", &CasherBot::iconImageForArrow);
    t.Field("minTimeForTakeBrack", &CasherBot::minTimeForTakeBrack);
    t.Field("maxTimeForTakeBrack", &CasherBot::maxTimeForTakeBrack);
    t.Field("_transform", &CasherBot::_transform);
    // Being hired is saved but being on a break is not, so after loading the cashier starts out
    // awake.
    t.Field("IsUnlocked", &CasherBot::IsUnlocked, kEditor | kSaveable);
    t.Field("zParticle", &CasherBot::zParticle);
    t.Field("casher", &CasherBot::casher);
    t.Field("animationController", &CasherBot::animationController);
    t.Operation("OnUnlock", &CasherBot::OnUnlock);
});
