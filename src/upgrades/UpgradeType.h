#pragma once
// The tabs of the upgrade panels: the supermarket panel sells player boosts (Manager) and
// stock workers (Staff), the cafe panel chefs (Chef) and waiters (Waiter).
#include <cstdint>

enum class UpgradeType : std::int32_t {
    Manager = 0,
    Staff = 1,
    Chef = 2,
    Waiter = 3,
};
