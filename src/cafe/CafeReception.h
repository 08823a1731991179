#pragma once
// The cafe's reception desk: a cashier desk that checks guests in instead of billing them.
// When the guest at the head of its queue stands still, a chair is free and a server is there
// (the desk's hired cashier, even on a break, or the player in the service zone), the 2 s
// check-in bar fills; then the guest is given a reserved chair and a dish from the menu and
// leaves the queue. Leaving the zone or nightfall breaks the check-in off; the next try
// starts again from an empty bar. No money changes hands here: guests pay at the table.
//
// Besides the desk's own triggers, the reception is poked whenever a guest leaves the cafe or
// a dirty plate is cleared, since both can free a seat.
#include <functional>

#include "shoppers/Casher.h"

class CafeReception : public Casher {
public:
    static constexpr float kCheckInTime = 2.0f;

    bool bIsWoking = false;  // a check-in is under way

    // Out of line: the desk's referenced types are only declared in its header.
    CafeReception();
    ~CafeReception() override;

    void OnReachAtCasher() override;
    void StartCustomerProcessing(std::function<void()> onComplete) override;
    void OnProcessComplete() override;
    void BreakProcess() override;

private:
    bool warnedEmptyMenu_ = false;
};
