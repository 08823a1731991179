/*
 * Chooses which of a good's child objects are seen. ShowObjects picks by visibilityLevel, then
 * currentBatch, then itemsLevelType, hiding all levels first and tinting the chosen object from
 * kFirstTintedLevel up; whoever changes those fields must call it again for the change to show.
 * Start works apart from this and shows one random entry of objectsVisible, if there are any.
 */
#include "items/Items.h"

#include "core/GameManager.h"
#include "log/Log.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "scene/Reflection.h"
#include "util/Random.h"

namespace {

// The hub's plain show/hide: acts only when the object exists and its state differs.
void SetState(GameObject* obj, bool state) {
    if (GameManager* hub = GameManager::Instance) {
        hub->SetObjectsState(obj, state);
        return;
    }
    // Without a hub the state compared includes the parents: an object under a hidden parent
    // counts as hidden and keeps its own flag when asked to hide.
    if (obj && obj->activeInHierarchy() != state) obj->SetActive(state);
}

}  // namespace

void Items::Start() {
    if (objectsVisible.empty()) return;
    // The result is used as an index, so the draw has to stay below the list's size. If the picked
    // entry is null, all stay hidden.
    const int pick = Random::Range(0, static_cast<int>(objectsVisible.size()));
    for (auto& o : objectsVisible)
        if (o) o->SetActive(false);
    if (GameObject* chosen = objectsVisible[static_cast<std::size_t>(pick)].Get()) chosen->SetActive(true);
}

void Items::ShowObjects() {
    // Both indices are checked before anything is switched, so a failed call leaves the old look
    // in place.
    if (visibilityLevel < 0 || visibilityLevel >= static_cast<int>(levels.size())) {
        Log::Warning("Invalid visibilityLevel: {0}", visibilityLevel);
        return;
    }
    Level& level = levels[static_cast<std::size_t>(visibilityLevel)];
    if (currentBatch < 0 || currentBatch >= static_cast<int>(level.Batches.size())) {
        // A level without the chosen batch has no look to show; the good keeps its look.
        Log::Warning("Invalid currentBatch: {0}", currentBatch);
        return;
    }
    Batches& batch = level.Batches[static_cast<std::size_t>(currentBatch)];
    SetBatchParentActive();
    // The level's parent comes on before its children are set, since SetState may judge them by
    // whether their parents are active.
    SetState(level.perentGameObj.Get(), true);
    SetState(batch.nonBatchObjects.Get(), false);
    SetState(batch.batchObjects.Get(), false);
    GameObject* target =
        itemsLevelType == ItemsLevelType::NonBatch ? batch.nonBatchObjects.Get() : batch.batchObjects.Get();
    SetColor(target);
    SetState(target, true);
}

void Items::SetColor(GameObject* obj) {
    if (visibilityLevel < kFirstTintedLevel) return;
    MeshRenderer* renderer = obj ? obj->GetComponent<MeshRenderer>() : nullptr;
    if (!renderer) {
        Log::Warning("MeshRenderer not found.");
        return;
    }
    std::shared_ptr<Material> current = renderer->sharedMaterial();
    // Materials with "Atlas" in their name stay untinted; the match is case-sensitive.
    if (!current || current->name().find("Atlas") != std::string::npos) return;
    // A fresh copy on every call, so no other good's material is ever touched.
    std::shared_ptr<Material> tinted = current->Instantiate();
    const std::string& name = current->name();
    const std::string suffix = " (Instance)";
    // A name that already ends in the suffix is kept as it is, so repeated calls cannot make it
    // longer.
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        tinted->SetName(name);
    tinted->SetColor("_BaseColor", materialColor);
    renderer->SetSharedMaterial(tinted);
}

// Hides the parent of every level, despite the name; ShowObjects then turns the chosen one back
// on.
void Items::SetBatchParentActive() {
    for (Level& level : levels)
        if (GameObject* parent = level.perentGameObj.Get()) SetState(parent, false);
}

// Sets the flag directly, without SetState's comparison; null entries are passed over.
void Items::SetObjectsActive(const std::vector<Ref<GameObject>>& objects, bool isActive) {
    for (const auto& o : objects)
        if (o) o->SetActive(isActive);
}

void Items::StinkParticleSystemPlay() {
    if (ParticleSystem* p = stinkParticaleSystem.Get()) p->Play();
}

void Items::StinkParticleSystemStop() {
    if (ParticleSystem* p = stinkParticaleSystem.Get()) p->Stop();
}

REGISTER_ENUM(ItemsLevelType, {"Batch", "NonBatch"});
REGISTER_STRUCT(Batches, [](auto& t) {
    t.Field("batchObjects", &Batches::batchObjects);
    t.Field("nonBatchObjects", &Batches::nonBatchObjects);
});
REGISTER_STRUCT(Level, [](auto& t) {
    t.Field("perentGameObj", &Level::perentGameObj);
    t.Field("Batches", &Level::Batches);
});
REGISTER_COMPONENT(Items, 0, [](auto& t) {
    t.Field("modelBundel", &Items::modelBundel);
    t.Field("icon", &Items::icon);
    t.Field("itemType", &Items::itemType);
    t.Field("price", &Items::price);
    t.Field("visibilityLevel", &Items::visibilityLevel);
    t.Field("stinkParticaleSystem", &Items::stinkParticaleSystem);
    t.Field("currentBatch", &Items::currentBatch);
    t.Field("levels", &Items::levels);
    t.Field("itemsLevelType", &Items::itemsLevelType);
    t.Field("materialColor", &Items::materialColor);
    t.Field("objectsVisible", &Items::objectsVisible);
    t.Operation("ShowObjects", &Items::ShowObjects);
    t.Operation("StinkParticleSystemPlay", &Items::StinkParticleSystemPlay);
    t.Operation("StinkParticleSystemStop", &Items::StinkParticleSystemStop);
});
