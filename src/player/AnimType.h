#pragma once
// What a character is doing, as the animation it should show. Each value's name is also the
// name of the animator state that shows it, so game code asks for `AnimType::Carry` and the
// character's animator plays its "Carry" state.
#include <array>
#include <cstdint>
#include <string_view>

enum class AnimType : std::int32_t {
    Idle = 0,
    Move = 1,
    Stand_Typing = 2,
    Sit = 3,
    Sit_Eating = 4,
    PayMoney = 5,
    Stand_Sleep = 6,
    Stand_Cleaning = 7,
    Happy_Jump = 8,
    Carry = 9,
    Trolly = 10,
    PhoneCall = 11,
    Arguing = 12,
};

inline constexpr int kAnimTypeCount = 13;

// Names in value order.
inline constexpr std::array<std::string_view, kAnimTypeCount> kAnimTypeNames = {
    "Idle",      "Move",         "Stand_Typing",   "Sit",        "Sit_Eating", "PayMoney", "Stand_Sleep",
    "Stand_Cleaning", "Happy_Jump", "Carry", "Trolly", "PhoneCall", "Arguing"};

// The state name of a value; "" for a value outside the enum.
constexpr std::string_view AnimTypeName(AnimType type) {
    auto i = static_cast<std::int32_t>(type);
    return i >= 0 && i < kAnimTypeCount ? kAnimTypeNames[static_cast<std::size_t>(i)] : std::string_view();
}
