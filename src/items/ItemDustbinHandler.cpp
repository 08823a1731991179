/*
 * Empties a standing player's carried stack into the bin, one good at a time. OnTriggerStay starts
 * a visit and sets isPlayerHere, which stays set after the routine has finished, so another visit
 * has to wait until OnTriggerExit or OnDisable clears it. The routine takes an accepted good out
 * of the list, lets it hop and then destroys it. Both ways out use OnExit to remove a good that
 * has left the stack but not yet landed.
 */
#include "items/ItemDustbinHandler.h"

#include <algorithm>

#include "anim/Animator.h"
#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "items/ItemBatchHandler.h"
#include "items/Items.h"
#include "physics/Collider.h"
#include "player/PlayerController.h"
#include "render/ParticleSystem.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "tween/Ease.h"
#include "tween/TransformTweens.h"
#include "tween/TweenAnimation.h"
#include "tween/TweenManager.h"

void ItemDustbinHandler::Start() {
    if (!binAnimator) binAnimator = GetComponentInChildren<Animator>(true);
}

void ItemDustbinHandler::OnDisable() {
    // The run stops with the component; a good caught mid-hop must not stay in the bin.
    destroyRoutine = RoutineHandle();
    if (isPlayerHere) OnExit();
    isPlayerHere = false;
    currentHandler = nullptr;
}

bool ItemDustbinHandler::ItemIsAccepted(ItemType type) const {
    return acceptAllTypes || std::find(acceptedTypes.begin(), acceptedTypes.end(), type) != acceptedTypes.end();
}

ItemBatchHandler* ItemDustbinHandler::PlayerStackOf(Collider* other) {
    if (!other) return nullptr;
    GameObject* body = other->gameObject();
    auto* handler = body->GetComponent<ItemBatchHandler>();
    if (!handler) return nullptr;
    // A stack counts only when its direct parent is tagged Player; stacks carried by others are
    // ignored.
    Transform* parent = body->transform()->parent();
    if (!parent || !parent->gameObject()->CompareTag("Player")) return nullptr;
    return handler;
}

void ItemDustbinHandler::OnTriggerStay(Collider* other) {
    ItemBatchHandler* handler = PlayerStackOf(other);
    // An empty stack does not start the visit, so goods picked up while standing here can still be
    // taken.
    if (!handler || handler->itemStackerSetting.currentItems.empty()) return;
    PlayerController* player = handler->playerController.Get();
    if (!player) {
        GameManager* hub = GameManager::Instance.Get();
        player = hub ? hub->playerController() : nullptr;
    }
    // If no player is found, the stack is treated as standing still. Movement matters only for
    // starting: a run under way goes on while the player moves inside the volume.
    if ((player && player->IsMoving()) || isPlayerHere) return;
    StartAnimtion();
    isPlayerHere = true;
    TurnLid(kLidOpenAngle);
    currentHandler = handler;
    if (ParticleSystem* p = dropPratical.Get()) p->Play();
    destroyRoutine = StartRoutine(ReceiveAndDestroyRoutine(handler));
}

void ItemDustbinHandler::OnTriggerExit(Collider* other) {
    ItemBatchHandler* handler = other ? other->gameObject()->GetComponent<ItemBatchHandler>() : nullptr;
    // Another stack leaving the volume must not end the run.
    if (!handler || handler != currentHandler.Get()) return;
    if (ParticleSystem* p = dropPratical.Get()) p->Stop();
    isPlayerHere = false;
    StopAnimtion();
    TurnLid(0);
    // The routine is stopped before OnExit, or it could carry on with a good that OnExit destroys.
    destroyRoutine.Stop();
    destroyRoutine = RoutineHandle();
    OnExit();
    currentHandler = nullptr;
}

Routine ItemDustbinHandler::ReceiveAndDestroyRoutine(Ref<ItemBatchHandler> handler) {
    co_await Seconds(kFirstWait);
    if (!handler) co_return;
    // Newest to oldest; goods the bin does not take are stepped over and stay carried.
    auto index = static_cast<std::ptrdiff_t>(handler->itemStackerSetting.currentItems.size()) - 1;
    while (handler && index >= 0) {
        auto& items = handler->itemStackerSetting.currentItems;
        // The list may have shrunk during the last hop, so the index is pulled back inside it.
        index = std::min(index, static_cast<std::ptrdiff_t>(items.size()) - 1);
        if (index < 0) break;
        Items* item = items[static_cast<std::size_t>(index)].Get();
        if (!item || !ItemIsAccepted(item->itemType)) {
            --index;
            continue;
        }
        // The hop takes time and the good may be destroyed meanwhile; the Ref can be tested
        // afterwards, the raw pointer cannot.
        Ref<Items> taken(item);
        // Moved under destroyPoint before the hop, which is how OnExit finds it if the run is cut
        // short.
        if (destroyPoint) item->transform()->SetParent(destroyPoint.Get(), true);
        items.erase(items.begin() + index);
        co_await GameManager::AnimateItemJump(item->transform(), destroyPoint);
        if (handler) handler->UpdateUI();
        if (Animator* anim = binAnimator.Get()) anim->SetTrigger(kDropTrigger);
        if (taken) Destroy(taken->gameObject());
        if (AudioManager* audio = AudioManager::instance) audio->OnCashirBill();
        if (handler) handler->ReloadItemsVisuals();
        // With Apple, Dish, Apple and only Dish accepted, index 2 is skipped, 1 is taken and the
        // newer Apple slides down to 1; stepping to 0 avoids testing it again.
        --index;
    }
}

void ItemDustbinHandler::StartAnimtion() {
    TweenAnimation* anim = tweenAnimation.Get();
    if (!anim) return;
    anim->DOKill();
    anim->DORestart();
}

void ItemDustbinHandler::StopAnimtion() {
    if (TweenAnimation* anim = tweenAnimation.Get()) anim->DOPlayBackwards();
}

void ItemDustbinHandler::OnExit() {
    Transform* point = destroyPoint.Get();
    if (!point) return;
    // Every child goes, so nothing lasting may be placed under destroyPoint.
    for (Transform* child : point->children()) Destroy(child->gameObject());
}

void ItemDustbinHandler::TurnLid(float angle) {
    Transform* cap = binCap.Get();
    if (!cap) return;
    // An earlier turn is stopped first, so opening and closing do not pull at the lid together.
    TweenManager::KillTarget(cap);
    Tweens::DOLocalRotate(cap, glm::vec3(angle, 0, 0), kLidTime).SetEase(Ease::OutBounce);
}

REGISTER_COMPONENT(ItemDustbinHandler, 0, [](auto& t) {
    t.Field("acceptAllTypes", &ItemDustbinHandler::acceptAllTypes);
    t.Field("acceptedTypes", &ItemDustbinHandler::acceptedTypes);
    t.Field("destroyDelay", &ItemDustbinHandler::destroyDelay);
    t.Field("destroyPoint", &ItemDustbinHandler::destroyPoint);
    t.Field("binCap", &ItemDustbinHandler::binCap);
    t.Field("dropPratical", &ItemDustbinHandler::dropPratical);
    t.Field("tweenAnimation", &ItemDustbinHandler::tweenAnimation);
});
