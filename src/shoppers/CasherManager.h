#pragma once
// Keeps the unlocked supermarket desks and picks one for each shopper that wants to pay.
#include <vector>

#include "log/LogCondition.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"

class Casher;

class CasherManager : public Component {
public:
    Ref<GameObject> carrayBag;               // the shopping bag cloned for every checkout
    std::vector<Ref<Casher>> availableCashers;  // unlocked desks, in unlock order

    // Appends the desk unless it is listed.
    void AddCashir(Casher* casher);
    // One listed desk drawn at random, if its queue has room; otherwise none (the shopper
    // asks again later). Other desks are not tried.
    Casher* GetAvailableCasher();

private:
    LogCondition noDesk_{LogLevel::Info, "No available cashers found."};
};
