#pragma once
// The kinds of goods. Values 1-11 are shop goods; RawBuger and RawPizza go into the cafe's
// cooking machines, which give Buger and Pizza; Dish is the dirty plate a cafe guest leaves;
// StinkItems is what a shop-rack good turns into at night. Stored and compared as the integer.
#include <string>

enum class ItemType : int {
    None = 0,
    Apple = 1,
    Banana = 2,
    WaterMelon = 3,
    Cabbage = 4,
    Pumpkin = 5,
    Cake = 6,
    Chips = 7,
    Toys = 8,
    ProssesFood = 9,
    Soda = 10,
    Milk = 11,
    Buger = 12,
    Pizza = 13,
    RawBuger = 14,
    RawPizza = 15,
    Dish = 16,
    StinkItems = 17,
};

// The value's name ("Apple"), or its number for a value outside the list.
std::string ItemTypeName(ItemType type);
