/*
 * Keeps a row of parked trolleys on slots laid out by an ItemGridBuilder. Start or OnUnlock leads
 * to InitializeTrollyGrid, which builds the slots, copies their transforms and fills them with
 * clones; afterwards trolleys leave through GiveTrolly and come in through ReceiveTrolly or
 * AddTrolly. currentTrollys lists the parked ones, but whether a slot is taken is read from the
 * trolleys' parents, so the list and the hierarchy must change together. Only the unlocked flag is
 * registered as saveable, so the row is filled anew in each run.
 */
#include "items/TrollyArea.h"

#include <algorithm>

#include "core/SaveDataComponent.h"
#include "items/ItemGridBuilder.h"
#include "items/TrollyController.h"
#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"

TrollyArea::TrollyArea() = default;
TrollyArea::~TrollyArea() = default;

void TrollyArea::Awake() {
    // Resolved here so that LoadData in Start already has its component. A reference that is set
    // already is kept.
    if (!saveDataComponent) saveDataComponent.Reset(GetComponent<SaveDataComponent>());
    if (!gridBuilder) gridBuilder.Reset(GetComponentInChildren<ItemGridBuilder>(true));
}

void TrollyArea::Start() {
    started_ = true;
    // Must come before the test below, which depends on the saved flag.
    LoadData();
    if (!bIsUnlocked) {
        gameObject()->SetActive(false);
        return;
    }
    bIsUnlocked = true;
    InitializeTrollyGrid();
    SaveData();
}

void TrollyArea::OnUnlock() {
    bIsUnlocked = true;
    // The area hid itself while locked; bought, it shows itself even where the pad does not
    // list it among the objects it pops in.
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
    InitializeTrollyGrid();
    SaveData();
}

void TrollyArea::InitializeTrollyGrid() {
    // Once per run: building again would wipe the slots together with the trolleys parked in
    // them and park a second set beside the dead ones.
    if (gridBuilt_) return;
    if (!gridBuilder) gridBuilder.Reset(GetComponentInChildren<ItemGridBuilder>(true));
    ItemGridBuilder* builder = gridBuilder.Get();
    if (!builder) {
        Log::Error("TrollyArea: ItemGridBuilder component not found!");
        return;
    }
    // Set only once a builder is found, so a missing one leaves room for a later try. It is set
    // before the build, so a build that fails is not repeated.
    gridBuilt_ = true;
    // The builder clears its parent before it builds, so the template must live elsewhere.
    Transform* holder = transform();
    // When the area itself sits under the grid parent, the template is created without a parent,
    // out of reach of that clearing.
    if (Transform* gridParent = builder->parentTransform.Get(); gridParent && holder->IsChildOf(gridParent))
        holder = nullptr;
    GameObject* slotTemplate = scene()->CreateObject("EmptyTrollySlot", holder);
    // Replaces whatever prefab the builder had, so the slots are copies of this empty object.
    builder->blockPrefab = slotTemplate;
    builder->BuildSelectedPattern();
    // The slots must be copied before the trolleys are made, because ReceiveTrolly searches
    // trollySlots for a free place.
    trollySlots = builder->gridData.transforms;
    ShowDisplayObjects();
    // Capacity and slot count are independent. With a capacity of 5 and 4 slots, the fifth clone
    // finds no place and is destroyed, and this warning follows.
    if (static_cast<int>(trollySlots.size()) < maxCapacity)
        Log::Warning("TrollyArea: Not enough slots ({0}) for max capacity ({1})", trollySlots.size(), maxCapacity);
}

// Returns nullptr when nothing was created or the clone has no TrollyController; in the second
// case the clone is destroyed so it does not linger in the scene.
TrollyController* TrollyArea::Clone() {
    GameObject* clone = Instantiate(trollyPrefab.Get(), transform()->position(), transform()->rotation());
    if (!clone) return nullptr;
    TrollyController* trolly = clone->GetComponent<TrollyController>();
    if (!trolly) Destroy(clone);
    return trolly;
}

void TrollyArea::ShowDisplayObjects() {
    if (!trollyPrefab) {
        Log::Error("TrollyArea: Trolly prefab is not assigned!");
        return;
    }
    for (int i = 0; i < maxCapacity; ++i) {
        TrollyController* trolly = Clone();
        if (!trolly) continue;
        // ReceiveTrolly returns nothing, so success can only be told by looking for the trolley in
        // the list afterwards.
        ReceiveTrolly(trolly);
        // One that found no slot would stand wherever it was cloned: it is not kept.
        if (std::find(currentTrollys.begin(), currentTrollys.end(), Ref<TrollyController>(trolly)) ==
            currentTrollys.end())
            Destroy(trolly->gameObject());
    }
}

// Drops entries whose trolley no longer exists. The methods that change the list call it first, so
// they can use the entries without null checks.
void TrollyArea::ForgetDestroyed() {
    std::erase_if(currentTrollys, [](const Ref<TrollyController>& t) { return !t; });
}

// Counts only living trolleys, because a const method cannot prune the list and a dead entry must
// not take up capacity.
bool TrollyArea::CanReceive() const {
    int alive = 0;
    for (const auto& t : currentTrollys)
        if (t) ++alive;
    return alive < maxCapacity;
}

bool TrollyArea::CanGive() const {
    return std::any_of(currentTrollys.begin(), currentTrollys.end(), [](const auto& t) { return static_cast<bool>(t); });
}

// Refuses without a message a null trolley, a full area, a trolley already listed, or a row with
// no free slot. The trolley is then left untouched and still belongs to the caller.
void TrollyArea::ReceiveTrolly(TrollyController* newTrolly) {
    ForgetDestroyed();
    if (!newTrolly || !CanReceive()) return;
    if (std::find(currentTrollys.begin(), currentTrollys.end(), Ref<TrollyController>(newTrolly)) !=
        currentTrollys.end())
        return;
    Transform* slot = GetFirstEmptySlot();
    if (!slot) return;
    currentTrollys.emplace_back(newTrolly);
    Seat(newTrolly, slot);
    SaveData();
}

// Resets the collected flags, so a returned trolley counts as parked again.
void TrollyArea::Seat(TrollyController* trolly, Transform* slot) {
    trolly->bHasColletedByCustomer = false;
    trolly->bHasColletedByPlayer = false;
    trolly->bInArea = true;
    PositionTrolly(trolly->gameObject(), slot);
}

void TrollyArea::PositionTrolly(GameObject* trollyObject, Transform* slot) {
    if (!slot) {
        Log::Error("TrollyArea: Attempted to position trolly in null slot!");
        return;
    }
    if (!trollyObject) return;
    Transform* t = trollyObject->transform();
    t->SetParent(slot, false);
    t->SetLocalPosition(glm::vec3(0.0f));
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

// Hands out the front of the list, which after AddTrolly is the newest trolley. The others stay in
// their slots.
TrollyController* TrollyArea::GiveTrolly() {
    ForgetDestroyed();
    if (currentTrollys.empty()) return nullptr;
    TrollyController* trolly = currentTrollys.front().Get();
    currentTrollys.erase(currentTrollys.begin());
    SaveData();
    trolly->bHasColletedByPlayer = true;
    // Leaving its parent is what frees the slot for IsSlotOccupied.
    trolly->transform()->SetParent(nullptr, true);
    return trolly;
}

// Puts a new trolley at the front, unlike ReceiveTrolly, which appends to the list and uses the
// first free slot.
void TrollyArea::AddTrolly() {
    ForgetDestroyed();
    TrollyController* fresh = Clone();
    if (!fresh) return;
    if (!CanReceive()) {
        Destroy(fresh->gameObject());
        return;
    }
    // Every parked trolley moves one slot back; the last one falls off the end of the row.
    for (std::size_t k = currentTrollys.size(); k-- > 0;) {
        TrollyController* parked = currentTrollys[k].Get();
        // Entry k goes to slot k + 1 wherever it stood before. With three slots and two trolleys,
        // entry 1 moves to slot 2 and entry 0 to slot 1, leaving slot 0 for the new one.
        if (k + 1 < trollySlots.size()) {
            PositionTrolly(parked->gameObject(), trollySlots[k + 1].Get());
        } else {
            Destroy(parked->gameObject());
            // Walking from the back means this erase does not shift any entry still to be visited.
            currentTrollys.erase(currentTrollys.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    // Without slots the loop has already removed every trolley, and the front() below needs at
    // least one slot.
    if (trollySlots.empty()) {
        Destroy(fresh->gameObject());
        return;
    }
    currentTrollys.insert(currentTrollys.begin(), Ref<TrollyController>(fresh));
    Seat(fresh, trollySlots.front().Get());
    SaveData();
}

// Asks the hierarchy instead of keeping a flag, and considers listed trolleys only: another object
// under the slot does not make it occupied.
bool TrollyArea::IsSlotOccupied(Transform* slot) const {
    if (!slot) return false;
    return std::any_of(currentTrollys.begin(), currentTrollys.end(),
                       [slot](const Ref<TrollyController>& t) { return t && t->transform()->parent() == slot; });
}

Transform* TrollyArea::GetFirstEmptySlot() const {
    for (const auto& slot : trollySlots)
        if (slot && !IsSlotOccupied(slot.Get())) return slot.Get();
    return nullptr;
}

// Searches from the end of the row; counting down with the test before the decrement keeps the
// unsigned index from wrapping when there are no slots.
Transform* TrollyArea::GetLastEmptySlot() const {
    for (std::size_t i = trollySlots.size(); i-- > 0;)
        if (Transform* slot = trollySlots[i].Get(); slot && !IsSlotOccupied(slot)) return slot;
    return nullptr;
}

// Without a SaveDataComponent, saving and loading do nothing, and the flag keeps its scene value.
void TrollyArea::SaveData() {
    if (SaveDataComponent* save = saveDataComponent.Get()) save->Save();
}

void TrollyArea::LoadData() {
    if (SaveDataComponent* save = saveDataComponent.Get()) save->Load();
}

REGISTER_COMPONENT(TrollyArea, 0, [](auto& t) {
    t.Field("bIsUnlocked", &TrollyArea::bIsUnlocked, kEditor | kSaveable);
    t.Field("trollyPrefab", &TrollyArea::trollyPrefab);
    t.Field("maxCapacity", &TrollyArea::maxCapacity);
    t.Field("trollySlots", &TrollyArea::trollySlots, kRuntime);
    t.Field("currentTrollys", &TrollyArea::currentTrollys, kRuntime);
    t.Field("gridBuilder", &TrollyArea::gridBuilder, kRuntime);
    t.Field("saveDataComponent", &TrollyArea::saveDataComponent, kRuntime);
    t.Operation("OnUnlock", &TrollyArea::OnUnlock);
});
