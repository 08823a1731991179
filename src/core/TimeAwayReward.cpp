/*
 * Turns the takings of staffed desks into a smoothed rate during play and pays out a share of it
 * for time spent away. Update samples the rate and saves it at intervals with the wall clock;
 * Start loads that record, and Arrive compares it with the present time, adds the reward to
 * pending_ and opens the panel. Collect moves pending_ into the economy. Save also moves lastSeen_
 * to now, so Load has to come before the first Save, and the reward has to be worked out before
 * the next one.
 */
#include "core/TimeAwayReward.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "log/Log.h"
#include "scene/Reflection.h"
#include "shoppers/Casher.h"
#include "shoppers/CasherManager.h"
#include "storage/KeyValueStore.h"
#include "time/Time.h"
#include "ui/Button.h"
#include "ui/Text.h"

REGISTER_COMPONENT(TimeAwayReward, 0, [](auto& t) {
    t.Field("panel", &TimeAwayReward::panel);
    t.Field("amountText", &TimeAwayReward::amountText);
    t.Field("timeText", &TimeAwayReward::timeText);
    t.Field("collectBtn", &TimeAwayReward::collectBtn);
    t.Field("awayShare", &TimeAwayReward::awayShare);
    t.Field("maxAwayHours", &TimeAwayReward::maxAwayHours);
    t.Field("minAwaySeconds", &TimeAwayReward::minAwaySeconds);
    t.Field("rateWindowSeconds", &TimeAwayReward::rateWindowSeconds);
    t.Field("saveEverySeconds", &TimeAwayReward::saveEverySeconds);
    t.Operation("Collect", &TimeAwayReward::Collect);
});

namespace {
constexpr double kSampleSeconds = 1.0;  // of play between two rate samples

bool Usable(double v) { return std::isfinite(v) && v >= 0; }
}  // namespace

double TimeAwayReward::AwayAmount(double rate, double lastSeen, double now, double share, double maxAway,
                                  double minAway) {
    if (!Usable(rate) || rate <= 0 || !Usable(share) || !Usable(maxAway)) return 0;
    if (!std::isfinite(lastSeen) || !std::isfinite(now) || lastSeen <= 0 || now <= 0) return 0;
    const double away = now - lastSeen;
    if (!(away >= std::max(minAway, 0.0))) return 0;  // also a clock that went backwards
    // With a rate of 0.8, a share of 0.1 and a cap of 28800 s, two hours away give 0.8 * 0.1 *
    // 7200 = 576, and ten hours give the capped 2304. A product below 1 becomes 0, which Arrive
    // treats as nothing earned.
    return std::floor(rate * share * std::min(away, maxAway));
}

std::string TimeAwayReward::DurationText(double seconds) {
    // NaN, infinite and negative durations read "0 s".
    const long long s = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
    if (s < 60) return fmt::format("{} s", s);
    if (s < 3600) return fmt::format("{} min", s / 60);
    // Left-over seconds are dropped, not rounded: 3725 s reads "1 h 2 min" and 7259 s reads "2 h".
    const long long m = (s % 3600) / 60;
    return m ? fmt::format("{} h {} min", s / 3600, m) : fmt::format("{} h", s / 3600);
}

double TimeAwayReward::Now() {
    if (clock) return clock();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

bool TimeAwayReward::isShowing() const { return panel && panel->activeSelf(); }

long long TimeAwayReward::StaffedTakings() const {
    GameManager* hub = GameManager::Instance.Get();
    CasherManager* desks = hub ? hub->casherManager() : nullptr;
    if (!desks) return 0;
    long long sum = 0;
    for (const auto& desk : desks->availableCashers)
        if (desk) sum += desk->staffedTakings;
    return sum;
}

void TimeAwayReward::Awake() {
    if (GameObject* p = panel.Get()) p->SetActive(false);
    if (Button* b = collectBtn.Get()) {
        // The handler holds a Ref instead of a bare this, so a click after the component is gone
        // does nothing.
        Ref<TimeAwayReward> self(this);
        b->onClick.Add([self] {
            if (self) self->Collect();
        });
    }
}

void TimeAwayReward::Start() {
    Load();
    Arrive();
}

void TimeAwayReward::Arrive() {
    const double now = Now();
    const double earned =
        AwayAmount(rate_, lastSeen_, now, awayShare, static_cast<double>(maxAwayHours) * 3600.0, minAwaySeconds);
    if (earned > 0) {
        // Added, not assigned: an amount left uncollected from an earlier absence stays in the
        // sum, while the time text below speaks of the latest absence only.
        pending_ += earned;
        Log::Info("While you were away ({0}) the cashiers earned {1}.", DurationText(now - lastSeen_), earned);
        if (Text* t = timeText.Get())
            t->SetText(fmt::format("Your cashiers kept working for {}.",
                                   DurationText(std::min(now - lastSeen_, static_cast<double>(maxAwayHours) * 3600.0))));
    } else if (pending_ > 0) {
        if (Text* t = timeText.Get()) t->SetText("Your cashiers kept working while you were away.");
    }
    // Saved before the panel opens: the record now holds the new pending_ and a fresh lastSeen_,
    // so closing the game with the panel open neither loses the amount nor counts the same absence
    // twice.
    Save();
    if (pending_ > 0) ShowPanel();
}

void TimeAwayReward::ShowPanel() {
    if (Text* t = amountText.Get()) t->SetText("+" + UiManager::ScoreShow(pending_));
    if (GameObject* p = panel.Get()) p->SetActive(true);
}

void TimeAwayReward::Collect() {
    if (pending_ > 0) {
        GameManager* hub = GameManager::Instance.Get();
        if (EconomyManager* economy = hub ? hub->economyManager() : nullptr) {
            economy->AddMoney(pending_);
            // Cleared only once the economy has the money. Without an economy pending_ survives,
            // the Save below writes it, and the next Arrive shows it again.
            pending_ = 0;
        } else {
            Log::Warning("No economy to credit the money earned while away; it stays for the next start.");
        }
    }
    if (GameObject* p = panel.Get()) p->SetActive(false);
    Save();
}

void TimeAwayReward::Update() {
    const double t = Time::time();
    // The -1 means no sample yet. The first frame only sets the baseline, so takings the desks
    // already hold are not mistaken for money earned within one sample.
    if (lastTakings_ < 0) {
        lastTakings_ = StaffedTakings();
        sampleTime_ = saveTime_ = t;
        return;
    }
    const double dt = t - sampleTime_;
    if (dt >= kSampleSeconds) {
        const long long takings = StaffedTakings();
        // The sum can fall, for example when a desk leaves the list; that counts as no income, not
        // as a negative rate, and the lower sum becomes the next baseline.
        const double inst = static_cast<double>(std::max(0LL, takings - lastTakings_)) / dt;
        const double window = std::max(static_cast<double>(rateWindowSeconds), kSampleSeconds);
        // Moves the rate part of the way to the newest sample. With a 300 s window, 30 money in 1
        // s lifts a rate of 0 by 30 * 1/300 = 0.1. The limit of 1 keeps a gap longer than the
        // window from overshooting the sample.
        rate_ += (inst - rate_) * std::min(1.0, dt / window);
        lastTakings_ = takings;
        sampleTime_ = t;
    }
    // Bounds what is lost when the game ends without a pause or quit call; Save itself restarts
    // this interval.
    if (t - saveTime_ >= saveEverySeconds) Save();
}

void TimeAwayReward::OnApplicationPause(bool paused) {
    if (paused) {
        Save();
        return;
    }
    Arrive();
}

void TimeAwayReward::OnApplicationQuit() { Save(); }

void TimeAwayReward::Save() {
    saveTime_ = Time::time();
    lastSeen_ = Now();
    nlohmann::ordered_json j;
    j["lastSeen"] = lastSeen_;
    j["rate"] = rate_;
    j["pending"] = pending_;
    KeyValueStore::Instance().SetString(kKey, j.dump());
}

void TimeAwayReward::Load() {
    // Reading the store a second time would replace the rate and pending amount of the running
    // game with older saved ones.
    if (loaded_) return;
    loaded_ = true;
    KeyValueStore& store = KeyValueStore::Instance();
    if (!store.HasKey(kKey)) return;
    const std::string text = store.GetString(kKey);
    // With exceptions turned off, broken text yields a discarded value, which fails the is_object
    // test below.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    std::string bad;
    if (!j.is_object()) {
        bad = "not a JSON object";
    } else {
        for (const char* field : {"lastSeen", "rate", "pending"})
            if (!j.contains(field) || !j[field].is_number() || !Usable(j[field].get<double>())) {
                bad = fmt::format("\"{}\" is missing or not a number of zero or more", field);
                break;
            }
    }
    if (!bad.empty()) {
        // Kept aside, so nothing is lost by the fresh record written next.
        store.SetString(std::string(kKey) + ".corrupt", text);
        Log::Error("Saved record \"{0}\" could not be read ({1}); it is kept as \"{0}.corrupt\".", kKey, bad);
        // The fields keep their zeros, and a lastSeen_ of 0 makes AwayAmount return 0, so this
        // start gives no reward.
        return;
    }
    // Reached only after all three fields have passed, so a half-valid record is never partly
    // taken over.
    lastSeen_ = j["lastSeen"].get<double>();
    rate_ = j["rate"].get<double>();
    pending_ = j["pending"].get<double>();
}
