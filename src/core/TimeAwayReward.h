#pragma once
// Money the hired cashiers made while the game was away (closed, or in the background).
// During play the takings of the desks a hired cashier serves are followed as a rate (money
// per second, smoothed over `rateWindowSeconds`) and saved under "TimeAway" with the wall-
// clock time of the save:
//   {"lastSeen":1798761600.5,"rate":0.8,"pending":0}
// When the game starts, or comes back from the background, at least `minAwaySeconds` after
// that save, the panel shows `awayShare` of the rate times the time away (at most
// `maxAwayHours`), and the amount is credited when the player taps Collect. Time away is
// counted from the last save, so a clock that went backwards gives nothing and a clock far
// ahead gives at most the cap. An amount shown but not yet collected is kept in "pending"
// and shown again at the next start.
#include <functional>
#include <string>

#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"

class Button;
class Text;

class TimeAwayReward : public Component {
public:
    static constexpr const char* kKey = "TimeAway";

    // Editor values.
    Ref<GameObject> panel;     // the modal panel, hidden until there is something to collect
    Ref<Text> amountText;      // "+1.2K"
    Ref<Text> timeText;        // "Your cashiers kept working for 2 h 5 min."
    Ref<Button> collectBtn;
    float awayShare = 0.1f;          // share of the staffed desks' rate earned while away
    float maxAwayHours = 8.0f;       // time away counted at most
    float minAwaySeconds = 60.0f;    // shorter absences give nothing
    float rateWindowSeconds = 300.0f;  // smoothing time of the takings rate
    float saveEverySeconds = 10.0f;  // of play, besides pause and quit

    // The reward for a rate (money per second) after being away from `lastSeen` to `now`
    // (wall-clock seconds): 0 when `now` is not at least `minAway` after `lastSeen`, when
    // either time is unknown (<= 0) or when the rate is not positive; the time counted is
    // capped at `maxAway`. Rounded down to whole money.
    static double AwayAmount(double rate, double lastSeen, double now, double share, double maxAway,
                             double minAway);
    // Text for a duration: "45 s", "12 min", "2 h 5 min".
    static std::string DurationText(double seconds);

    // The wall clock in seconds; tests replace it. Empty: the system clock.
    static inline std::function<double()> clock;

    double rate() const { return rate_; }
    double pendingAmount() const { return pending_; }
    bool isShowing() const;
    // Credits the pending amount and hides the panel.
    void Collect();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    static double Now();
    long long StaffedTakings() const;
    void Arrive();  // a start or a return from the background
    void Save();
    void Load();
    void ShowPanel();

    double rate_ = 0;        // money per second at staffed desks
    double lastSeen_ = 0;    // wall clock of the last save (loaded)
    double pending_ = 0;     // shown, not yet collected
    long long lastTakings_ = -1;
    double sampleTime_ = 0;  // play time of the last rate sample
    double saveTime_ = 0;    // play time of the last save
    bool loaded_ = false;
};
