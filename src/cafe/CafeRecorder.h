#pragma once
// Watches the cafe during a run for the run report: guests sent, checked in, served and
// paid, guests who left without a dish (out of patience, at nightfall), meals per ten
// minutes and the money the cafe's tables took, the share of all money earned since the
// first table opened, how long a guest headed the reception's line while a seat was free,
// and the longest time a place the cafe locks stayed locked with nothing happening there.
//
// A lock counts as idle while its place's state does not change: a machine's slots, stock
// and counter; a counter's dishes; a chair's guest, order, dish and plate. A chef, waiter or
// guest that works a place changes it well within a minute; one that froze holding it does
// not, and the place's idle time grows. It only reads the scene.
#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "scene/Component.h"
#include "scene/Object.h"

#include "shoppers/Customer.h"

class CafeRecorder : public Component {
public:
    // Longest idle lock so far, in seconds, by kind of place: "machine" (a chef's claim),
    // "machine_slot" (a slot reserved but not cooking), "counter" and "chair" (a waiter's
    // claim on its standing place), "chair_seat" (a chair reserved for a guest).
    std::map<std::string, double> longestIdleLock;
    std::map<std::string, std::string> longestIdleWhere;  // the place's object and when it began
    double longestHeadWait = 0;      // a guest at the head of the line with a seat free
    double longestHeadWaitFrom = 0;  // when that wait began
    bool longestHeadWaitWalking = false;  // the guest was still walking at its end
    double firstTableAt = -1;        // Time::time() when a table first was open
    double moneyEarnedAtFirstTable = 0;

    void Update() override;

    // Adds the cafe's figures to a report as "cafe".
    void Write(nlohmann::json& report) const;
    // The active scene's cafe recorder's figures, if it has one.
    static void WriteActive(nlohmann::json& report);

private:
    struct Lock {
        std::uint64_t signature = 0;
        double idle = 0;
    };
    void Track(const std::string& kind, const void* place, const Component* owner, bool locked,
               std::uint64_t signature);

    std::map<const void*, Lock> locks_;
    Ref<Customer> head_;
    double headSince_ = 0;
};
