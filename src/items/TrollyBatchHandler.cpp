/*
 * Pushes a train of gathered trolleys: each real trolley is deactivated and kept in trollys, while
 * the prebuilt visual at the same index in dummyTrolly is shown for it. Start builds the visuals
 * and finds the hand points. Trigger contacts then drive the train: an abandoned trolley goes to
 * ReceiveTrolly, and a trolley area starts GiveItemsRoutine, which returns one trolley per
 * interval, newest first. Collider length, hand IK and the shared
 * PlayerController::bIsCarryingTrolly flag have to follow what is carried.
 */
#include "items/TrollyBatchHandler.h"

#include "core/AudioManager.h"
#include "core/GameManager.h"
#include "items/TrollyArea.h"
#include "items/TrollyController.h"
#include "log/Log.h"
#include "physics/Collider.h"
#include "player/PlayerController.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "shoppers/NPCMovement.h"
#include "shoppers/RandomGroundPosition.h"

namespace {

// Searches depth first and returns the first match, never the root itself. A null root gives null,
// which GetIKHandPose relies on when there are no visuals.
Transform* FindDescendant(Transform* root, const std::string& name) {
    if (!root) return nullptr;
    for (Transform* child : root->children()) {
        if (child->gameObject()->name() == name) return child;
        if (Transform* found = FindDescendant(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

TrollyBatchHandler::TrollyBatchHandler() = default;
TrollyBatchHandler::~TrollyBatchHandler() = default;

// ---- the train ----------------------------------------------------------------------------

void TrollyBatchHandler::Start() {
    // The visuals must exist first, because the hand points are looked up on the first of them.
    BuildTrain();
    GetIKHandPose();
}

glm::vec3 TrollyBatchHandler::AxisOffset() const {
    glm::vec3 axis(0, 0, 1);
    if (stackingAxis == LayeringDirection::Right) axis = {1, 0, 0};
    if (stackingAxis == LayeringDirection::Up) axis = {0, 1, 0};
    return axis * stackingSpacesPerObj;
}

void TrollyBatchHandler::BuildTrain() {
    if (built_) return;
    built_ = true;
    GameObject* visual = emptyStackingObj.Get();
    if (!visual) {
        if (numberOfEmptyObj > 0) Log::Error("Trolley train {0} has no trolley visual; it can push none.", transform()->Path());
        return;
    }
    Rigidbody* base = baseStackingRigidbody.Get();
    Transform* previous = base ? base->transform() : transform();
    // The count is a float and a fraction rounds up: 3 gives three visuals, 2.5 also gives three.
    for (int i = 1; static_cast<float>(i - 1) < numberOfEmptyObj; ++i) {
        GameObject* dummy = Instantiate(visual, transform()->position(), glm::quat(1, 0, 0, 0), transform());
        if (!dummy) break;
        dummy->SetActive(false);
        dummyTrolly.emplace_back(dummy);
        // Each visual stands one step beyond the one before. With a step of 0.5 along z and the
        // base at z = 0, they land at 0.5, 1.0 and 1.5.
        dummy->transform()->SetPosition(previous->position() + AxisOffset());
        previous = dummy->transform();
    }
    if (maxCapacity > static_cast<int>(dummyTrolly.size()))
        Log::Error("Trolley train {0} may push {1} trolleys but has {2} visuals; it pushes at most {2}.",
                   transform()->Path(), maxCapacity, dummyTrolly.size());
}

void TrollyBatchHandler::GetIKHandPose() {
    // The hands hold the handle of the first trolley of the row, found on that visual's
    // second child (its handle) or, failing that, anywhere in it.
    Transform* first = dummyTrolly.empty() || !dummyTrolly.front() ? nullptr : dummyTrolly.front()->transform();
    // With fewer than two children the search starts at the visual itself. Each hand falls back
    // separately, so one may come from the handle and the other from elsewhere.
    Transform* handle = first && first->childCount() > 1 ? first->GetChild(1) : first;
    L_Hand.Reset(FindDescendant(handle, "L_Hand"));
    R_Hand.Reset(FindDescendant(handle, "R_Hand"));
    if (!L_Hand) L_Hand.Reset(FindDescendant(first, "L_Hand"));
    if (!R_Hand) R_Hand.Reset(FindDescendant(first, "R_Hand"));
    Transform* parent = transform()->parent();
    Transform* grandparent = parent ? parent->parent() : nullptr;
    // The player is expected exactly two levels above the train; anywhere else it stays null and
    // the hand IK calls are skipped.
    playerController.Reset(grandparent ? grandparent->gameObject()->GetComponent<PlayerController>() : nullptr);
}

// The second limit keeps ReceiveTrolly's index inside dummyTrolly when fewer visuals were built
// than maxCapacity allows.
bool TrollyBatchHandler::CanReceive() const {
    return count() < maxCapacity && count() < static_cast<int>(dummyTrolly.size());
}

bool TrollyBatchHandler::CanGive() const { return !trollys.empty(); }

void TrollyBatchHandler::UpdateUI() {
    if (!showFullIndicator) return;
    if (GameObject* sign = fullIndicatorCanvas.Get()) sign->SetActive(count() >= maxCapacity);
}

void TrollyBatchHandler::IncreaseTrollySize() { ResizeCollider(1.0f); }
void TrollyBatchHandler::DecreaseTrollySize() { ResizeCollider(-1.0f); }

void TrollyBatchHandler::ResizeCollider(float sign) {
    BoxCollider* box = trollyCollider.Get();
    if (!box) return;
    // Moving the centre by half the growth keeps the near face in place. With size 1, centre 0 and
    // an increment of 0.4, the box becomes size 1.4 at centre 0.2: it still begins at -0.5 and now
    // ends at 0.9.
    box->size.z += sign * trollySizeIncrement;
    box->center.z += sign * trollySizeIncrement * 0.5f;
}

// ---- gathering ----------------------------------------------------------------------------

void TrollyBatchHandler::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    // Contact with an area ends here even when it is full, so it is never taken for a trolley to
    // gather.
    if (go->CompareTag("TrollyArea")) {
        TrollyArea* area = go->GetComponentInParent<TrollyArea>();
        if (!area || !area->CanReceive()) return;
        HandleItemsGive(area);
        return;
    }
    if (go->CompareTag("Trolly") && !PlayerController::bIsCarrying) {
        TrollyController* trolly = go->GetComponentInParent<TrollyController>();
        if (trolly && trolly->IsAbandoned()) ReceiveTrolly(trolly);
    }
}

void TrollyBatchHandler::OnTriggerExit(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("TrollyArea") || PlayerController::bIsCarrying) return;
    // Each pass of the routine finishes its trolley before it waits, so stopping it leaves the
    // train consistent. The handle is emptied because HandleItemsGive refuses to start while it is
    // set.
    transferRoutine.Stop();
    transferRoutine = RoutineHandle();
    // The train shrinks as it empties and may leave the volume during the run's last wait:
    // an empty train must still let go of the handle.
    ReleaseHandsIfEmpty();
}

void TrollyBatchHandler::OnDisable() { ReleaseHandsIfEmpty(); }

void TrollyBatchHandler::ReleaseHandsIfEmpty() {
    // The holding_ test keeps a train that holds nothing from clearing the carrying flag, which is
    // shared through PlayerController.
    if (!CanGive() && holding_) ReleaseHands();
}

void TrollyBatchHandler::ReceiveTrolly(TrollyController* newItem) {
    if (!newItem || !CanReceive()) return;
    // Read before the trolley is added: with two already carried, count() is 2 and the third
    // visual is chosen.
    GameObject* visual = dummyTrolly[static_cast<std::size_t>(count())].Get();
    GameManager* hub = GameManager::Instance;
    if (RandomGroundPosition* ground = hub ? hub->randomGroundPosition() : nullptr) ground->RemoveTrollyController(newItem);
    newItem->bHasColletedByPlayer = true;
    if (visual) visual->SetActive(true);
    trollys.emplace_back(newItem);

    PlayerController::bIsCarryingTrolly = true;
    holding_ = true;
    if (PlayerController* player = playerController.Get()) player->SetHandIK(L_Hand.Get(), R_Hand.Get());
    PlayDropSound();
    UpdateUI();

    // An absolute position, set again at every pickup, so it doesn't add up as the train grows.
    if (Rigidbody* base = baseStackingRigidbody.Get()) base->transform()->SetLocalPosition({0.0f, 0.0f, 1.1f});
    // Deactivated, not destroyed: GiveItemsRoutine still needs its npcMovement when the trolley is
    // returned.
    newItem->gameObject()->SetActive(false);
    IncreaseTrollySize();
}

// ---- returning ----------------------------------------------------------------------------

void TrollyBatchHandler::HandleItemsGive(TrollyArea* trollyArea) {
    // An empty train has nothing to return; starting a run would only let go of the hands.
    if (!trollyArea || !CanGive() || transferRoutine) return;
    transferRoutine = StartRoutine(GiveItemsRoutine(trollyArea));
}

Routine TrollyBatchHandler::GiveItemsRoutine(Ref<TrollyArea> trollyArea) {
    // Checked again after every wait, because the area may have been destroyed or filled in the
    // meantime.
    while (trollyArea && CanGive() && trollyArea->CanReceive()) {
        // Taken before the pop so that it matches the last trolley's visual: with three carried,
        // index 2 is hidden.
        const std::size_t newest = trollys.size() - 1;
        if (newest < dummyTrolly.size())
            if (GameObject* visual = dummyTrolly[newest].Get()) visual->SetActive(false);
        Ref<TrollyController> trolly = trollys.back();
        trollys.pop_back();
        if (TrollyController* t = trolly.Get()) {
            // A trolley left walking would call its last pusher back; one standing still has
            // nothing to stop.
            NPCMovement* mover = t->npcMovement.Get();
            if (mover && (mover->isMoving || mover->hasPendingStart())) mover->StopNpc();
        }
        PlayDropSound();
        if (trolly) Destroy(trolly->gameObject());
        // The returned trolley itself is destroyed and AddTrolly parks a new clone, so nothing of
        // its state carries over.
        trollyArea->AddTrolly();
        DecreaseTrollySize();
        UpdateUI();
        // Stops without a further wait once no slot is free; AddTrolly would otherwise push a
        // parked trolley off the end of the row.
        if (!trollyArea || !trollyArea->GetLastEmptySlot()) break;
        co_await Seconds(kReturnInterval);
    }
    // If the area filled up first, trolleys remain and the hands stay on the handle.
    if (!CanGive()) ReleaseHands();
}

void TrollyBatchHandler::ReleaseHands() {
    holding_ = false;
    if (PlayerController* player = playerController.Get()) player->RemoveHandIK();
    PlayerController::bIsCarryingTrolly = false;
}

void TrollyBatchHandler::PlayDropSound() {
    if (AudioManager* audio = AudioManager::instance) audio->OnItemDrop();
}

// The train's contents are registered as kRuntime, and no field here is marked kSaveable.
REGISTER_COMPONENT(TrollyBatchHandler, 0, [](auto& t) {
    t.Field("trollySizeIncrement", &TrollyBatchHandler::trollySizeIncrement);
    t.Field("trollyCollider", &TrollyBatchHandler::trollyCollider);
    t.Field("fullIndicatorCanvas", &TrollyBatchHandler::fullIndicatorCanvas);
    t.Field("showFullIndicator", &TrollyBatchHandler::showFullIndicator);
    t.Field("numberOfEmptyObj", &TrollyBatchHandler::numberOfEmptyObj);
    t.Field("stackingSpacesPerObj", &TrollyBatchHandler::stackingSpacesPerObj);
    t.Field("baseStackingRigidbody", &TrollyBatchHandler::baseStackingRigidbody);
    t.Field("emptyStackingObj", &TrollyBatchHandler::emptyStackingObj);
    t.Field("stackingAxis", &TrollyBatchHandler::stackingAxis);
    t.Field("maxCapacity", &TrollyBatchHandler::maxCapacity);
    t.Field("trollys", &TrollyBatchHandler::trollys, kRuntime);
    t.Field("dummyTrolly", &TrollyBatchHandler::dummyTrolly, kRuntime);
    t.Field("playerController", &TrollyBatchHandler::playerController, kRuntime);
    t.Field("L_Hand", &TrollyBatchHandler::L_Hand, kRuntime);
    t.Field("R_Hand", &TrollyBatchHandler::R_Hand, kRuntime);
});
