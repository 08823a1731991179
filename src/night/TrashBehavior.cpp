/*
 * Runs one piece of trash from its registration as a night task to its removal. Start hangs up the
 * arrow, a "Player" trigger starts a tween, and the tween's completion calls FinishSweep, which
 * undoes the player's pause and destroys the object. OnDestroy covers removal at another moment
 * and releases the player if a sweep was still running. The managers, the arrow and its ring are
 * optional throughout, so each is checked before use.
 */
#include "night/TrashBehavior.h"

#include <memory>

#include "core/GameManager.h"
#include "core/UiManager.h"
#include "guidance/ArrowIndicator.h"
#include "guidance/ArrowIndicatorManager.h"
#include "night/NightManager.h"
#include "physics/Collider.h"
#include "player/AnimationController.h"
#include "player/AnimType.h"
#include "player/PlayerController.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"
#include "ui/Image.h"
#include "ui/Sprites.h"

void TrashBehavior::Start() {
    // The arrow needs a transform of its own to follow, so a child is made above the trash; the
    // same transform is later the key for RemoveTarget.
    GameObject* offset = scene()->CreateObject("ArrowIndicatorTransformOffset", transform());
    offset->transform()->SetLocalPosition(glm::vec3(0, kArrowHeight, 0));
    arrowIndicatorTransformOffset = offset->transform();
    if (NightManager* night = NightManager::Instance.Get()) night->AddTaskObject(gameObject(), kTaskKind);
    GameManager* hub = GameManager::Instance.Get();
    if (ArrowIndicatorManager* arrows = hub ? hub->arrowIndicatorManager() : nullptr) {
        UiManager* ui = hub->uiManager();
        // An empty sprite name or a missing UI manager gives a null icon; the arrow target is
        // still added.
        std::shared_ptr<Sprite> icon = ui && !ui->trashItemSprite.empty() ? Sprites::ByName(ui->trashItemSprite) : nullptr;
        if (ArrowIndicator* arrow = arrows->AddTarget(offset->transform(), std::move(icon))) filler = arrow->Filler;
    }
    // OnTriggerEnter takes the ring's fill as its starting progress, so the ring has to begin
    // empty: one left at 0.5 would make the sweep run only from 0.5 to 1.
    if (Image* ring = filler.Get()) ring->fillAmount = 0;
}

void TrashBehavior::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    // One sweep at a time: a second body of the player entering changes nothing.
    if (sweepTween_.IsActive() || isDestroying()) return;
    PlayerController* player = other->gameObject()->GetComponent<PlayerController>();
    // Each pause here needs its matching resume, which comes from FinishSweep or, for trash
    // removed early, from OnDestroy.
    if (GameManager* hub = GameManager::Instance.Get()) hub->PausePlayerControl(true);
    sweeper_ = player;
    if (player) {
        if (player->sweeper) player->sweeper->SetActive(true);
        if (AnimationController* anim = player->animationController.Get()) anim->PlayAnimation(AnimType::Stand_Cleaning);
    }
    // The sweep runs on its own clock and drives the ring when there is one, so trash
    // without an arrow (no arrow manager in the scene) can still be swept.
    sweepProgress_ = filler ? filler->fillAmount : 0.0f;
    // The setter holds its own Ref and tests it on each step, so a ring that goes away mid-sweep
    // is skipped while sweepProgress_ runs on.
    Ref<Image> ring = filler;
    sweepTween_ = Tweens::To<float>([this] { return sweepProgress_; },
                                    [this, ring](float v) {
                                        sweepProgress_ = v;
                                        if (ring) ring->fillAmount = v;
                                    },
                                    1.0f, kSweepTime)
                      .SetTarget(this)
                      .OnComplete([this] { FinishSweep(); });
}

void TrashBehavior::FinishSweep() {
    // The task and the arrow are taken back with the same object, kind and transform that Start
    // handed in, so these must not change in between.
    if (NightManager* night = NightManager::Instance.Get()) night->RemoveTaskObject(gameObject(), kTaskKind);
    GameManager* hub = GameManager::Instance.Get();
    if (ArrowIndicatorManager* arrows = hub ? hub->arrowIndicatorManager() : nullptr)
        arrows->RemoveTarget(arrowIndicatorTransformOffset.Get());
    if (PlayerController* player = sweeper_.Get()) {
        if (player->sweeper) player->sweeper->SetActive(false);
        if (AnimationController* anim = player->animationController.Get()) anim->PlayAnimation(AnimType::Idle);
    }
    // Once cleared, OnDestroy has no player left whose broom it could touch.
    sweeper_ = nullptr;
    if (hub) hub->ResumePlayerControl(true);
    Destroy(gameObject());
}

void TrashBehavior::OnDestroy() {
    // Read before Kill, because afterwards the tween can no longer tell whether a sweep was under
    // way.
    const bool midSweep = sweepTween_.IsActive();
    sweepTween_.Kill();
    // The sweep tween has this component as its target, so this call reaches only tweens that were
    // set on the ring itself.
    if (Image* ring = filler.Get()) TweenManager::KillTarget(ring);
    // Trash removed mid-sweep must not leave the player frozen with the broom out.
    if (midSweep) {
        if (PlayerController* player = sweeper_.Get(); player && player->sweeper) player->sweeper->SetActive(false);
        if (GameManager* hub = GameManager::Instance.Get()) hub->ResumePlayerControl(true);
    }
}

REGISTER_COMPONENT(TrashBehavior, 0, [](auto& t) {
    t.Field("filler", &TrashBehavior::filler);
    t.Field("arrowIndicatorTransformOffset", &TrashBehavior::arrowIndicatorTransformOffset);
});
