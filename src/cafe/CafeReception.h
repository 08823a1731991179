#pragma once
// The cafe's reception desk: a cashier desk that checks guests in instead of billing them.
// When the guest at the head of its queue stands still, a chair is free and a server is there
// (the desk's hired cashier, even on a break, or the player in the service zone), the 2 s
// check-in bar fills; then the guest is given a reserved chair and a dish from the menu and
// leaves the queue. Leaving the zone or nightfall breaks the check-in off; the next try
// starts again from an empty bar. No money changes hands here: guests pay at the table.
//
// Besides the desk's own triggers, the reception is poked whenever a guest leaves the cafe or
// a dirty plate is cleared, since both can free a seat, and it tries a waiting head guest
// twice a second, which catches a seat opened any other way (a table bought).
//
// A head guest that walks but gets less than kMinPace of its speed nearer its place within
// kStuckTime is passed over: it goes
// to the back of the line and the next guest moves up. Passed over a second time it gives up
// and walks home, so one guest held up on its way never stops the line.
#include <functional>
#include <utility>
#include <vector>

#include "shoppers/Casher.h"

class CafeReception : public Casher {
public:
    static constexpr float kCheckInTime = 2.0f;
    static constexpr float kStuckTime = 12.0f;      // the window over which a walking head guest is judged
    static constexpr float kProgressStep = 0.5f;    // at least this many metres nearer its place
    static constexpr float kMinPace = 0.3f;         // and at least this share of its walking speed
    static constexpr int kPassOversBeforeHome = 2;
    static constexpr float kPollInterval = 0.5f;    // how often a waiting head guest is tried

    bool bIsWoking = false;  // a check-in is under way

    // Out of line: the desk's referenced types are only declared in its header.
    CafeReception();
    ~CafeReception() override;

    void OnReachAtCasher() override;
    void StartCustomerProcessing(std::function<void()> onComplete) override;
    void OnProcessComplete() override;
    void BreakProcess() override;
    void Update() override;

    // A guest could be seated now: a chair is free and the menu has a dish.
    bool CanSeatNext() const;

    // How many head guests were passed over (sent to the back) and sent home for making no
    // progress, for the run report.
    int checkedIn = 0;  // guests given a chair
    int passedOver() const { return passedOver_; }
    int sentHomeStuck() const { return sentHomeStuck_; }

private:
    // Watches the head guest's walk to its place; passes it over when it makes no progress.
    void WatchHeadGuest();
    void PassOver(Customer* guest);

    bool warnedEmptyMenu_ = false;
    Ref<Customer> watched_;     // the head guest being watched
    float bestDistance_ = 0.0f; // its nearest approach to its place so far
    float sinceProgress_ = 0.0f;
    float sincePoll_ = 0.0f;
    std::vector<std::pair<Ref<Customer>, int>> passOvers_;  // guests passed over, and how often
    int passedOver_ = 0;
    int sentHomeStuck_ = 0;
};
