#pragma once
// The item catalogue: for every kind of good its price, icon and template. Rows are searched
// in list order and the first row of a kind wins. The game keeps one catalogue as the
// template "ItemsData" (assets/prefabs/ItemsData.json); the hub refers to it and stamps its
// values into the item templates at start-up with SetAllVelus.
#include <string>
#include <vector>

#include "items/ItemType.h"
#include "scene/Component.h"
#include "scene/GameObject.h"

// One catalogue row.
struct ItemDetails {
    static constexpr bool kReflectedStruct = true;
    ItemType itemType = ItemType::None;
    int itemCost = 0;
    std::string itemIcon;  // sprite name (see ui/Sprites.h): "item:<kind>" shows the model
    Ref<GameObject> itemPrefab;  // must carry an Items component
};

class ItemsData : public Component {
public:
    std::vector<ItemDetails> entries;

    // Stamps every row's kind, price and icon into its template, in list order, and
    // registers every kind's template as its model icon.
    void SetAllVelus();
    // Registers each kind's template (its first row) as the sprite IconName(kind), drawn from
    // the model on first use.
    void RegisterIcons() const;
    // "item:Apple": the sprite name of a kind's model icon.
    static std::string IconName(ItemType itemType);
    GameObject* GetItemPrefab(ItemType itemType) const;  // nullptr when the kind is not listed
    int GetItemPrice(ItemType itemType) const;           // 0 when the kind is not listed
    std::string GetItemSprite(ItemType itemType) const;  // "" when the kind is not listed

private:
    const ItemDetails* Find(ItemType itemType) const;
};
