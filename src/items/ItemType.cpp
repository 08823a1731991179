/*
 * Turns a kind of goods into its name, using the value as index into kNames; that list and the
 * registered one both follow the enum's order.
 */
#include "items/ItemType.h"

#include "scene/Reflection.h"

namespace {
const char* const kNames[] = {"None",  "Apple", "Banana",      "WaterMelon", "Cabbage",  "Pumpkin",
                              "Cake",  "Chips", "Toys",        "ProssesFood", "Soda",    "Milk",
                              "Buger", "Pizza", "RawBuger",    "RawPizza",   "Dish",     "StinkItems"};
}

std::string ItemTypeName(ItemType type) {
    const int i = static_cast<int>(type);
    // 7 gives "Chips"; 18 is past the end and gives "18".
    if (i >= 0 && i < static_cast<int>(std::size(kNames))) return kNames[i];
    return std::to_string(i);
}

REGISTER_ENUM(ItemType, {"None", "Apple", "Banana", "WaterMelon", "Cabbage", "Pumpkin", "Cake", "Chips", "Toys",
                         "ProssesFood", "Soda", "Milk", "Buger", "Pizza", "RawBuger", "RawPizza", "Dish",
                         "StinkItems"});
