/*
 * Keeps the list of desks that shoppers may be sent to and draws one at random on request,
 * clearing out destroyed desks before each use of the list.
 */
#include "shoppers/CasherManager.h"

#include <algorithm>

#include "log/Log.h"
#include "scene/Reflection.h"
#include "shoppers/Casher.h"
#include "util/Random.h"

void CasherManager::AddCashir(Casher* casher) {
    if (!casher) return;
    std::erase_if(availableCashers, [](const Ref<Casher>& c) { return !c; });
    for (const auto& c : availableCashers)
        if (c.Get() == casher) return;
    availableCashers.emplace_back(casher);
}

Casher* CasherManager::GetAvailableCasher() {
    std::erase_if(availableCashers, [](const Ref<Casher>& c) { return !c; });
    if (!availableCashers.empty()) {
        // The draw relies on Range leaving out its upper bound: with three desks the index is 0, 1
        // or 2, and a 3 would run past the end.
        Casher* drawn = availableCashers[static_cast<std::size_t>(
                                             Random::Range(0, static_cast<int>(availableCashers.size())))]
                            .Get();
        if (drawn && !drawn->bIsQueueFull()) {
            noDesk_.Clear();
            return drawn;
        }
    }
    noDesk_.Hit();
    return nullptr;
}

REGISTER_COMPONENT(CasherManager, 0, [](auto& t) {
    t.Field("carrayBag", &CasherManager::carrayBag);
    t.Field("availableCashers", &CasherManager::availableCashers, kRuntime);
});
