/*
 * Keeps the goods of one fixed place: it builds the slots, seats and hands out goods, shows the
 * count and restores it from the saved number. SetGrider has to come first, since the capacity is
 * 0 until the slots exist. LoadObjects or ShowDisplayObjects can then fill the stack, while
 * ReceiveItem and GiveItemOfType keep the list, the count to save and the label in step. The
 * number and the look level are saved, not the goods themselves.
 */
#include "items/ItemBatchStacker.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "core/NumberText.h"
#include "core/SaveDataComponent.h"
#include "items/ItemGridBuilder.h"
#include "items/ItemsData.h"
#include "log/Log.h"
#include "ui/Icons.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "ui/Text.h"

namespace {

ItemsData* Catalogue() {
    GameManager* hub = GameManager::Instance;
    return hub ? hub->itemData.Get() : nullptr;
}

}  // namespace

bool ItemBatchStacker::CanReceive() const { return static_cast<int>(currentItems.size()) < maxCapacity; }

// Counts entries, even one whose good no longer exists. GiveItemOfType skips such entries, so it
// can return null although this said true.
bool ItemBatchStacker::CanGive() const { return !currentItems.empty(); }

bool ItemBatchStacker::CanGiveOfType(ItemType type) const {
    for (const auto& item : currentItems)
        if (item && item->itemType == type) return true;
    return false;
}

Items* ItemBatchStacker::GiveItemOfType(ItemType type) {
    for (std::size_t i = currentItems.size(); i-- > 0;) {
        Items* item = currentItems[i].Get();
        if (!item || item->itemType != type) continue;
        currentItems.erase(currentItems.begin() + static_cast<std::ptrdiff_t>(i));
        // Lowered by one, not set from the list as in ReceiveItem. After a saved 2.5 restored 3
        // goods, taking one leaves 1.5, which still rounds up to the 2 that remain.
        totalItemAtLast -= 1;
        UpdateUI();
        SaveData();
        return item;
    }
    return nullptr;
}

void ItemBatchStacker::ReceiveItem(Items* newItem) {
    if (!CanReceive() || !newItem) return;
    currentItems.emplace_back(newItem);
    PositionItem(newItem->gameObject(), static_cast<int>(currentItems.size()) - 1);
    // Has to precede SaveData, since this is the number that gets saved.
    totalItemAtLast = static_cast<float>(currentItems.size());
    newItem->ShowObjects();
    UpdateUI();
    SaveData();
}

// Empty means that nothing is parented to the slot, whatever currentItems says: a good just given
// out still fills its slot until the taker moves it. A negative capacity is raised to 0 first, as
// the cast would turn it into a huge count.
Transform* ItemBatchStacker::GetFirstEmptySlot() const {
    const std::size_t n = std::min(itemSlots.size(), static_cast<std::size_t>(std::max(maxCapacity, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        Transform* slot = itemSlots[i].Get();
        if (slot && slot->childCount() == 0) return slot;
    }
    return nullptr;
}

void ItemBatchStacker::PositionItem(GameObject* obj, int index) {
    if (index < 0 || index >= static_cast<int>(itemSlots.size()) || !itemSlots[static_cast<std::size_t>(index)]) {
        Log::Warning("Not enough item slot transforms defined.");
        return;
    }
    if (!obj) return;
    Transform* t = obj->transform();
    t->SetParent(itemSlots[static_cast<std::size_t>(index)].Get(), false);
    t->SetLocalPosition(glm::vec3(0.0f));
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

// The stink label wins over the count, even on a full stack. Otherwise 3 goods in 8 slots read
// "3/8", and 8 read "MAX" with the full sign on.
void ItemBatchStacker::UpdateUI() {
    const int count = static_cast<int>(currentItems.size());
    if (Text* label = liveCountText.Get()) {
        if (stackerType == BatchStackerType::NightStink && CanGiveOfType(ItemType::StinkItems))
            label->SetText(Icons::Utf8("trash") + " STINKY");
        else if (count < maxCapacity)
            label->SetText(Log::FormatPlaceholders("{0}/{1}", {std::to_string(count), std::to_string(maxCapacity)}));
        else
            label->SetText("MAX");
    }
    if (GameObject* sign = fullIndicatorCanvas.Get()) sign->SetActive(count >= maxCapacity);
}

// Call it after SetGrider and after the saved values are loaded. With the capacity still 0, a
// saved 5 would be cut to 0 and nothing would come back.
void ItemBatchStacker::LoadObjects() {
    ItemsData* data = Catalogue();
    nig = data ? data->GetItemPrefab(itemType) : nullptr;
    GameObject* prefab = nig.Get();
    if (!prefab) return;
    // Saved values are outside input: the look level is kept to the levels the template has,
    // and the count to what the slots hold (a fraction counts up, so 2.5 restores 3).
    if (Items* look = prefab->GetComponent<Items>(); look && !look->levels.empty())
        ItemLevel = std::clamp(ItemLevel, 0, static_cast<int>(look->levels.size()) - 1);
    // Not-a-number fails every comparison, so the negated test catches it where a plain "less than
    // 0" would let it through.
    if (!(totalItemAtLast > 0)) totalItemAtLast = 0;  // negative or not a number
    if (totalItemAtLast > static_cast<float>(maxCapacity)) totalItemAtLast = static_cast<float>(std::max(maxCapacity, 0));
    const int wanted = NumberText::SaturateToInt(std::ceil(static_cast<double>(totalItemAtLast)));
    // Goods already present count towards the total, so a second call adds no duplicates.
    // ReceiveItem is not used here: it would set totalItemAtLast to 1 after the first clone and
    // save that.
    while (static_cast<int>(currentItems.size()) < wanted && CanReceive()) {
        GameObject* clone = Instantiate(prefab);
        Items* item = clone ? clone->GetComponent<Items>() : nullptr;
        if (!item) {
            Log::Error("Item template {0} has no Items component; nothing restored.", prefab->name());
            if (clone) DestroyImmediate(clone);
            return;
        }
        item->visibilityLevel = ItemLevel;
        item->itemsLevelType = levelType;
        item->ShowObjects();
        currentItems.emplace_back(item);
        PositionItem(clone, static_cast<int>(currentItems.size()) - 1);
    }
    UpdateUI();  // a restored stack shows its count and full sign at once
}

void ItemBatchStacker::ShowDisplayObjects() {
    ItemsData* data = Catalogue();
    nig = data ? data->GetItemPrefab(itemType) : nullptr;
    GameObject* prefab = nig.Get();
    if (!prefab) return;
    // Only as many clones as there is room for, so a stack that already holds goods gets no
    // clones that no slot would take.
    for (int i = 0; i < maxCapacity && CanReceive(); ++i) {
        GameObject* clone = Instantiate(prefab);
        Items* item = clone ? clone->GetComponent<Items>() : nullptr;
        if (!item) {
            Log::Error("Item template {0} has no Items component; nothing restored.", prefab->name());
            // Without this the useless clone would stay behind in the scene, belonging to no
            // stack.
            if (clone) DestroyImmediate(clone);
            return;
        }
        ReceiveItem(item);
    }
}

void ItemBatchStacker::SaveData() {
    if (SaveDataComponent* save = saveDataComponent.Get()) save->Save();
}

void ItemBatchStacker::LoadData() {
    if (SaveDataComponent* save = saveDataComponent.Get()) save->Load();
}

void ItemBatchStacker::SetGrider() {
    if (generated_) return;
    // Set before the builder is looked up, so a stack without one reports its error once and is
    // not tried again. An early call by other code turns the one in Start into a no-op.
    generated_ = true;
    GameObject* arrow = scene()->CreateObject("ArrowIndicatorTransformOffset", transform());
    arrow->transform()->SetLocalPosition({0, kArrowTargetHeight, 0});
    arrowIndicatorTransformOffset = arrow->transform();
    gridBuilder_ = gameObject()->GetComponentInChildren<ItemGridBuilder>(true);
    ItemGridBuilder* builder = gridBuilder_.Get();
    if (!builder) {
        Log::Error("Stack {0} has no ItemGridBuilder; it has no slots.", transform()->Path());
        return;
    }
    GameManager* hub = GameManager::Instance;
    builder->blockPrefab = hub ? hub->emptyObject.Get() : nullptr;
    builder->BuildSelectedPattern();
    for (const auto& slot : builder->gridData.transforms) itemSlots.push_back(slot);
    maxCapacity = static_cast<int>(builder->gridData.transforms.size());
    UpdateUI();  // the label shows the real capacity, not the template's text
}

void ItemBatchStacker::Start() { SetGrider(); }

void ItemBatchStacker::OnApplicationPause(bool paused) {
    // Saves on going into the pause, not on coming back: mobile systems may end a paused app
    // without any quit call.
    if (paused) SaveData();
}

void ItemBatchStacker::OnApplicationQuit() { SaveData(); }

// The names follow the enum's values 0, 1 and 2, so a new role needs its name at the matching
// place.
REGISTER_ENUM(BatchStackerType, {"Giver", "Receiver", "NightStink"});
REGISTER_COMPONENT(ItemBatchStacker, 0, [](auto& t) {
    t.Field("nig", &ItemBatchStacker::nig, kRuntime);
    t.Field("ItemLevel", &ItemBatchStacker::ItemLevel, kEditor | kSaveable | kNonNegative);
    t.Field("totalItemAtLast", &ItemBatchStacker::totalItemAtLast, kEditor | kSaveable | kNonNegative);
    t.Field("maxCapacity", &ItemBatchStacker::maxCapacity, kRuntime);
    t.Field("itemType", &ItemBatchStacker::itemType);
    t.Field("stackerType", &ItemBatchStacker::stackerType);
    t.Field("levelType", &ItemBatchStacker::levelType);
    t.Field("itemSlots", &ItemBatchStacker::itemSlots);
    t.Field("registerPos", &ItemBatchStacker::registerPos);
    t.Field("fullIndicatorCanvas", &ItemBatchStacker::fullIndicatorCanvas);
    t.Field("liveCountText", &ItemBatchStacker::liveCountText);
    t.Field("currentItems", &ItemBatchStacker::currentItems, kRuntime);
    t.Field("saveDataComponent", &ItemBatchStacker::saveDataComponent, kRuntime);
    t.Field("arrowIndicatorTransformOffset", &ItemBatchStacker::arrowIndicatorTransformOffset, kRuntime);
});
