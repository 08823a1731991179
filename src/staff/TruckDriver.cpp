#include "staff/TruckDriver.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "anim/ProceduralClips.h"
#include "core/GameManager.h"
#include "items/ItemBatchStacker.h"
#include "items/ItemsData.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "staff/TruckController.h"
#include "tween/Tweens.h"

namespace {

constexpr float kRouteEndTolerance = 1e-4f;

bool AtRouteStart(const SplineFollower& f) { return f.spline && f.distance <= kRouteEndTolerance; }
bool AtRouteEnd(const SplineFollower& f) { return f.spline && f.distance >= f.spline->Length() - kRouteEndTolerance; }

GameObject* CatalogueTemplate(ItemType type) {
    GameManager* hub = GameManager::Instance.Get();
    ItemsData* data = hub ? hub->itemData.Get() : nullptr;
    return data ? data->GetItemPrefab(type) : nullptr;
}

}  // namespace

void TruckDriver::OnEnable() {
    if (lookedUp_) return;
    lookedUp_ = true;
    if (!follower) follower = GetComponent<SplineFollower>();
    if (!animationController) animationController = GetComponentInChildren<AnimationController>(true);
}

void TruckDriver::OnDisable() {
    // The fill stops with the component, and a hidden driver hears no zone exit: the visit
    // ends here.
    giveRoutine_ = RoutineHandle();
    giveRoutineHeld_ = false;
    givingTo_ = nullptr;
    currentInteractingStacker = nullptr;
}

void TruckDriver::OnDestroy() { RemoveActions(); }

void TruckDriver::StartGiveingItem(TruckController* truck) {
    controller = truck;
    bIsGivingItem = true;
    StartFollow(storageSpline.Get(), [this] { MoveToStartPoint(); });
}

void TruckDriver::StartFollow(SplinePath* path, std::function<void()> handler) {
    SplineFollower* f = follower.Get();
    if (!f || !path) {
        if (!warnedCannotWalk_) {
            warnedCannotWalk_ = true;
            Log::Warning(f ? "TruckDriver: {0} has no path (storageSpline); the driver cannot walk."
                           : "TruckDriver: {0} has no SplineFollower; the driver cannot walk.",
                         transform()->Path());
        }
        return;
    }
    RemoveActions();
    f->SetSpline(path);
    f->followSpeed = speed;
    if (AnimationController* anim = animationController.Get()) {
        anim->PlayAnimation(AnimType::Move);
        anim->SetFloat(ProceduralClips::kVelocity, std::min(std::abs(speed), 1.0f));
    }
    f->follow = true;
    path->Rebuild();
    f->SetDistance(0.0f);
    SetEndAction(std::move(handler));
}

void TruckDriver::MoveToStartPoint() {
    SplineFollower* f = follower.Get();
    if (!f) return;
    RemoveActions();
    f->followSpeed = -speed;
    SetStratAction([this] { OnReachStratPoint(); });
}

void TruckDriver::OnReachStratPoint() {
    RemoveActions();
    bIsGivingItem = false;
    if (TruckController* truck = controller.Get()) {
        truck->OnReseverFull();
        return;
    }
    Log::Warning("TruckDriver: {0} is back without a truck to return to.", transform()->Path());
    gameObject()->SetActive(false);
}

StoreRack* TruckDriver::StorageRackOf(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("ItemBatchStacker")) return nullptr;
    GameObject* zone = other->gameObject();
    if (ItemBatchStacker* stack = zone->GetComponentInParent<ItemBatchStacker>()) return dynamic_cast<StoreRack*>(stack);
    return zone->GetComponentInChildren<StoreRack>(true);
}

void TruckDriver::OnTriggerEnter(Collider* other) {
    if (!bIsGivingItem) return;  // goods are made only on a delivery
    StoreRack* rack = StorageRackOf(other);
    if (!rack) return;
    currentInteractingStacker = rack;
    if (!rack->gameObject()->activeInHierarchy()) {
        MoveToStartPoint();
        return;
    }
    _itemsPre = CatalogueTemplate(rack->itemType);
    if (!_itemsPre) {
        if (FirstReport(rack))
            Log::Warning("TruckDriver: no catalogue template for {0}; nothing is delivered to {1}.",
                         ItemTypeName(rack->itemType), rack->transform()->Path());
        return;
    }
    HandleItemsGive(rack);
}

void TruckDriver::OnTriggerExit(Collider* other) {
    StoreRack* rack = StorageRackOf(other);
    if (!rack) return;
    // The fill belongs to the shelf it fills: leaving that shelf ends it, also when the next
    // shelf's zone was entered on the way, which then gets its turn.
    if (rack == givingTo_.Get()) {
        giveRoutine_.Stop();
        giveRoutine_ = RoutineHandle();
        giveRoutineHeld_ = false;
        givingTo_ = nullptr;
        if (StoreRack* next = currentInteractingStacker.Get(); next && next != rack && bIsGivingItem) HandleItemsGive(next);
    }
    if (rack == currentInteractingStacker.Get()) currentInteractingStacker = nullptr;
}

void TruckDriver::HandleItemsGive(StoreRack* rack) {
    if (!rack || !rack->CanReceive() || giveRoutineHeld_) return;
    giveRoutineHeld_ = true;
    givingTo_ = rack;
    giveRoutine_ = StartRoutine(GiveItemsRoutine(rack));
}

Routine TruckDriver::GiveItemsRoutine(Ref<StoreRack> rack) {
    for (;;) {
        StoreRack* r = rack.Get();
        if (!r || !r->CanReceive()) co_return;
        // Each shelf gets goods of its own kind: the last template looked up may belong to
        // another shelf the driver has walked into meanwhile.
        GameObject* prefab = CatalogueTemplate(r->itemType);
        if (!prefab) co_return;
        GameObject* clone = Instantiate(prefab);
        Items* item = clone ? clone->GetComponent<Items>() : nullptr;
        if (!item) {
            if (FirstReport(prefab))
                Log::Error("TruckDriver: item template {0} has no Items component; nothing is delivered.",
                           prefab->name());
            if (clone) DestroyImmediate(clone);
            co_return;
        }
        // The shelf seats the good in the slot of its list index at once (and saves); the
        // hop then carries it from there to the first slot still empty.
        r->ReceiveItem(item);
        clone->SetActive(true);
        Transform* slot = r->GetFirstEmptySlot();
        if (!slot) co_return;
        co_await AnimateItemJump(item, slot);
    }
}

Tween TruckDriver::AnimateItemJump(Items* item, Transform* slot) {
    Transform* t = item->transform();
    Ref<Transform> itemRef(t);
    Ref<Transform> slotRef(slot);
    Ref<Transform> seatedIn(t->parent());
    const glm::vec3 from = t->position();
    const glm::vec3 to = slot->position();
    const glm::vec3 fromAngles = t->eulerAngles();
    // Someone who takes the good off the shelf during the hop (the player, a worker) moves it
    // into their own stack; from then on the hop leaves it alone.
    auto taken = [itemRef, seatedIn] {
        Transform* it = itemRef.Get();
        return !it || it->parent() != seatedIn.Get();
    };
    // One arc of `kHopPower` over the straight line while turning once about the vertical,
    // both on the same out-quad progress. The callbacks live in the tween, so it refers to
    // itself weakly.
    auto self = std::make_shared<std::weak_ptr<TweenCore>>();
    Tween hop = Tweens::Value<float>(0.0f, 1.0f, kHopTime, [itemRef, taken, self, from, to, fromAngles](float p) {
        if (taken()) {
            Tween(self->lock()).Kill();
            return;
        }
        Transform* it = itemRef.Get();
        glm::vec3 pos = from + (to - from) * p;
        const float arc = p * static_cast<float>(kHopJumps);
        const float h = arc - std::floor(arc);
        if (p > 0.0f && p < 1.0f) pos.y += kHopPower * 4.0f * h * (1.0f - h);
        it->SetPosition(p >= 1.0f ? to : pos);
        it->SetEulerAngles(fromAngles + glm::vec3(0.0f, kHopTurnDegrees * p, 0.0f));
    });
    *self = hop.core();
    hop.SetEase(Ease::OutQuad).SetTarget(item->gameObject());
    hop.OnComplete([itemRef, slotRef, taken] {
        if (taken()) return;
        Transform* it = itemRef.Get();
        Transform* s = slotRef.Get();
        if (!s) {
            Log::Warning("Item or target slot is null during animation.");
            return;
        }
        it->SetParent(s, false);
        it->SetLocalPosition(glm::vec3(0.0f));
        it->SetLocalRotation(glm::quat(1, 0, 0, 0));
    });
    return hop;
}

void TruckDriver::SetEndAction(std::function<void()> handler) {
    SplineFollower* f = follower.Get();
    if (!f || !handler) return;
    if (OnReachedEnd) f->onEndReached.Remove(OnReachedEnd);
    Ref<TruckDriver> self(this);
    OnReachedEnd = f->onEndReached.Add([self, handler] {
        if (self) handler();
    });
    // A path of no length starts at its end and never raises the event.
    if (AtRouteEnd(*f)) handler();
}

void TruckDriver::SetStratAction(std::function<void()> handler) {
    SplineFollower* f = follower.Get();
    if (!f || !handler) return;
    if (OnReachedStrat) f->onBeginningReached.Remove(OnReachedStrat);
    Ref<TruckDriver> self(this);
    OnReachedStrat = f->onBeginningReached.Add([self, handler] {
        if (self) handler();
    });
    // Turned back while still at the beginning (a locked shelf's zone right at the truck):
    // the follower never leaves it, so it would never report arriving there.
    if (AtRouteStart(*f)) handler();
}

void TruckDriver::RemoveActions() {
    if (SplineFollower* f = follower.Get()) {
        if (OnReachedEnd) f->onEndReached.Remove(OnReachedEnd);
        if (OnReachedStrat) f->onBeginningReached.Remove(OnReachedStrat);
    }
    OnReachedEnd = 0;
    OnReachedStrat = 0;
}

bool TruckDriver::FirstReport(const Object* about) {
    if (!about) return false;
    const std::uint64_t id = about->InstanceId();
    if (std::find(warned_.begin(), warned_.end(), id) != warned_.end()) return false;
    warned_.push_back(id);
    return true;
}

REGISTER_COMPONENT(TruckDriver, 0, [](auto& t) {
    t.Field("storageSpline", &TruckDriver::storageSpline);
    t.Field("follower", &TruckDriver::follower);
    t.Field("speed", &TruckDriver::speed);
    t.Field("animationController", &TruckDriver::animationController);
    t.Field("bIsGivingItem", &TruckDriver::bIsGivingItem, kRuntime);
    t.Field("controller", &TruckDriver::controller, kRuntime);
    t.Field("_itemsPre", &TruckDriver::_itemsPre, kRuntime);
    t.Field("currentInteractingStacker", &TruckDriver::currentInteractingStacker, kRuntime);
});
