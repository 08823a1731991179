/*
 * Looks up catalogue rows by kind and copies their values into the item templates. SetAllVelus
 * stamps first and registers the icons last, while the getters all go through Find and return a
 * neutral value for an unlisted kind.
 */
#include "items/ItemsData.h"

#include "items/Items.h"
#include "log/Log.h"
#include "render/ModelIcons.h"
#include "scene/Reflection.h"

void ItemsData::SetAllVelus() {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ItemDetails& row = entries[i];
        // A row without a template and a template without the component are treated alike.
        Items* item = row.itemPrefab ? row.itemPrefab->GetComponent<Items>() : nullptr;
        if (!item) {
            // A data error: the rest of the catalogue is not stamped.
            Log::Error("Item catalogue row {0} ({1}) has no template with an Items component; stamping stopped.", i,
                       ItemTypeName(row.itemType));
            // Leaving here also skips RegisterIcons, while the rows before this one keep their
            // stamped values.
            return;
        }
        item->itemType = row.itemType;
        item->price = static_cast<float>(row.itemCost);
        item->icon = row.itemIcon;
    }
    RegisterIcons();
}

// Comparing addresses with Find's result skips later rows of the same kind, so a duplicate cannot
// replace the first row's icon.
void ItemsData::RegisterIcons() const {
    for (const ItemDetails& row : entries)
        if (row.itemPrefab && Find(row.itemType) == &row)
            ModelIcons::Register(IconName(row.itemType), *row.itemPrefab.Get());
}

std::string ItemsData::IconName(ItemType itemType) { return "item:" + ItemTypeName(itemType); }

// The pointer refers into entries and is valid only until that list changes.
const ItemDetails* ItemsData::Find(ItemType itemType) const {
    for (const ItemDetails& row : entries)
        if (row.itemType == itemType) return &row;
    return nullptr;
}

GameObject* ItemsData::GetItemPrefab(ItemType itemType) const {
    const ItemDetails* row = Find(itemType);
    return row ? row->itemPrefab.Get() : nullptr;
}

int ItemsData::GetItemPrice(ItemType itemType) const {
    const ItemDetails* row = Find(itemType);
    return row ? row->itemCost : 0;
}

std::string ItemsData::GetItemSprite(ItemType itemType) const {
    const ItemDetails* row = Find(itemType);
    return row ? row->itemIcon : std::string();
}

REGISTER_STRUCT(ItemDetails, [](auto& t) {
    t.Field("itemType", &ItemDetails::itemType);
    t.Field("itemCost", &ItemDetails::itemCost);
    t.Field("itemIcon", &ItemDetails::itemIcon);
    t.Field("itemPrefab", &ItemDetails::itemPrefab);
});
REGISTER_COMPONENT(ItemsData, 0, [](auto& t) {
    t.Field("entries", &ItemsData::entries);
    t.Operation("SetAllVelus", &ItemsData::SetAllVelus);
});
