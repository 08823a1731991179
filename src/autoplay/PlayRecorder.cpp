/*
 * Samples the running game once per update and turns changes of state into time marks and
 * counters. Update compares night, level and pads with what it saw before, while Watch keeps the
 * pad list current. Write joins those marks with totals read from the scene at the moment of the
 * call, so it needs the scene still loaded to give full figures.
 */
#include "autoplay/PlayRecorder.h"

#include <algorithm>
#include <cmath>

#include "autoplay/Autopilot.h"
#include "cafe/CafeReception.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "night/NightManager.h"
#include "progress/BaseUnlocker.h"
#include "progress/LevelManager.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "shoppers/Casher.h"
#include "shoppers/CasherBot.h"
#include "shoppers/MoneyBox.h"
#include "time/Time.h"

// Late, so that the frame's unlocks and level changes are seen in the same frame.
REGISTER_COMPONENT(PlayRecorder, 1001, [](auto&) {});

namespace {
// In game seconds. A pad that appears and unlocks between two searches is listed as already
// unlocked and gets no mark.
constexpr double kRefreshInterval = 2.0;

// Whole money amounts are kept whole in the report, so equal runs print equal text.
double Tidy(double v) { return std::isfinite(v) ? std::round(v * 1000.0) / 1000.0 : 0.0; }

// A money figure for the report: a broken amount (not a number, infinite) is shown as the
// text it prints as, never hidden as a plain 0.
nlohmann::json MoneyFigure(double v) {
    // The JSON library writes a non-finite number as null, hence the text. A reader of these
    // fields must accept a number or a string.
    if (std::isfinite(v)) return Tidy(v);
    return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
}
}  // namespace

PlayRecorder::PlayRecorder() = default;
PlayRecorder::~PlayRecorder() = default;

// Gives 0 without a hub or level manager. As lastLevel_ starts at -1, even that 0 is logged as the
// first mark.
int PlayRecorder::CurrentLevel() const {
    GameManager* hub = GameManager::Instance.Get();
    LevelManager* levels = hub ? hub->levelManager() : nullptr;
    return levels ? levels->GetCurrentLevel().levelNumber : 0;
}

void PlayRecorder::Watch() {
    // Pads are found again now and then (unlocked pads switch their objects off, so the
    // search takes inactive ones too); a pad keeps its recorded state once listed.
    Scene* s = scene();
    if (!s) return;
    for (BaseUnlocker* pad : s->FindAll<BaseUnlocker>(true)) {
        auto it = std::find_if(pads_.begin(), pads_.end(), [pad](const Watched& w) { return w.pad.Get() == pad; });
        if (it != pads_.end()) continue;
        // A pad first seen already unlocked was unlocked before the run (or before it could
        // be seen) and gets no time.
        pads_.push_back({Ref<BaseUnlocker>(pad), pad->bIsUnlock});
    }
    // Dropping a pad that is gone loses no history, since padsUnlocked holds its own copies of
    // name, time and price.
    std::erase_if(pads_, [](const Watched& w) { return !w.pad; });
}

void PlayRecorder::Update() {
    const double now = Time::time();
    // Listing the pads before the loop below, in this same first frame, is what keeps pads from a
    // saved game out of padsUnlocked.
    if (startedAt < 0) {
        startedAt = now;
        Watch();
        nextRefresh_ = now + kRefreshInterval;
    } else if (now >= nextRefresh_) {
        nextRefresh_ = now + kRefreshInterval;
        Watch();
    }
    // nightSince_ is both the start time and the flag for a night in progress, with -1 meaning
    // day. A night seen from 100 to 160 adds one to each counter and makes longestNight at least
    // 60. One still running at the end counts in nightsFallen and nightTime, but not in
    // nightsEnded or longestNight.
    if (NightManager::isNightActive && nightSince_ < 0) {
        nightSince_ = now;
        ++nightsFallen;
    } else if (!NightManager::isNightActive && nightSince_ >= 0) {
        ++nightsEnded;
        longestNight = std::max(longestNight, Tidy(now - nightSince_));
        nightSince_ = -1;
    }
    // Placed after the checks above, so the frame in which night falls is counted and the one in
    // which its end is seen is not.
    if (nightSince_ >= 0) nightTime += Time::deltaTime();
    const int level = CurrentLevel();
    if (level != lastLevel_) {
        levelsReached.push_back({level, Tidy(now - startedAt)});
        lastLevel_ = level;
    }
    for (Watched& w : pads_) {
        BaseUnlocker* pad = w.pad.Get();
        if (!pad || w.unlocked || !pad->bIsUnlock) continue;
        // Guards against a second mark, as bIsUnlock may stay true on later frames.
        w.unlocked = true;
        std::string title = pad->entry().baseName;
        padsUnlocked.push_back({title.empty() ? pad->name() : title, pad->name(), Tidy(now - startedAt),
                                Tidy(pad->defaultUnlockCost)});
    }
}

double PlayRecorder::FirstPadSeconds() const { return padsUnlocked.empty() ? -1.0 : padsUnlocked.front().seconds; }

double PlayRecorder::LevelSeconds(int level) const {
    // The comparison is >= so that a skipped level still gets a time: with marks for level 1 at 0
    // and level 3 at 90, asking for level 2 gives 90.
    for (const LevelMark& m : levelsReached)
        if (m.level >= level) return m.seconds;
    return -1.0;
}

void PlayRecorder::Write(nlohmann::json& j) const {
    GameManager* hub = GameManager::Instance.Get();
    EconomyManager* economy = hub ? hub->economyManager() : nullptr;
    LevelManager* levels = hub ? hub->levelManager() : nullptr;
    Scene* s = scene();

    j["money"] = economy ? MoneyFigure(economy->totalMoney()) : nlohmann::json(0.0);
    j["level"] = CurrentLevel();
    j["task_count"] = levels ? levels->currentTaskCount : 0;

    int unlocked = 0, total = 0;
    // Counted afresh from the scene, so pads unlocked before the run are included and the figure
    // can exceed the length of pads_unlocked_at.
    if (s)
        for (BaseUnlocker* pad : s->FindAll<BaseUnlocker>(true)) {
            ++total;
            if (pad->bIsUnlock) ++unlocked;
        }
    j["pads_unlocked"] = unlocked;
    j["pads_total"] = total;

    int served = 0, sold = 0;
    nlohmann::json desks = nlohmann::json::array();
    if (s)
        for (Casher* desk : s->FindAll<Casher>(true)) {
            // The reception is a Casher too, so the search returns it; skipping it here keeps its
            // figures out of the served and sold sums.
            if (dynamic_cast<CafeReception*>(desk)) continue;  // the cafe's, reported with the cafe
            served += desk->shoppersServed;
            sold += desk->itemsSold;
            const CasherBot* bot = desk->casherBot.Get();
            desks.push_back({{"name", desk->name()},
                             {"unlocked", desk->isUnlocked},
                             {"cashier_hired", bot && bot->IsUnlocked},
                             {"shoppers_served", desk->shoppersServed},
                             {"items_sold", desk->itemsSold}});
        }
    j["shoppers_served"] = served;
    j["items_sold"] = sold;
    j["desks"] = desks;

    long long collected = 0;
    if (s)
        for (MoneyBox* pile : s->FindAll<MoneyBox>(true)) collected += pile->moneyCollected;
    j["money_earned"] = economy ? MoneyFigure(economy->moneyEarned) : nlohmann::json(0.0);
    j["money_collected"] = collected;
    j["money_spent"] = economy ? MoneyFigure(economy->moneySpent) : nlohmann::json(0.0);

    // On the game's own clock, unlike the marks below, which count from this moment. It stays -1
    // if Update has not run.
    j["game_start_seconds"] = Tidy(startedAt);
    j["first_pad_seconds"] = FirstPadSeconds();
    j["level2_seconds"] = LevelSeconds(2);
    nlohmann::json lv = nlohmann::json::array();
    for (const LevelMark& m : levelsReached) lv.push_back({{"level", m.level}, {"seconds", m.seconds}});
    j["levels_reached"] = lv;
    nlohmann::json pads = nlohmann::json::array();
    for (const PadMark& m : padsUnlocked)
        pads.push_back({{"name", m.name}, {"object", m.object}, {"seconds", m.seconds}, {"price", m.price}});
    j["pads_unlocked_at"] = pads;
    j["nights"] = {{"fallen", nightsFallen},
                   {"ended", nightsEnded},
                   {"longest_seconds", longestNight},
                   {"total_seconds", Tidy(nightTime)}};

    // Without an active autopilot the key is left out altogether, so readers must not expect it.
    if (const Autopilot* pilot = s ? s->FindFirstActive<Autopilot>() : nullptr) {
        j["autopilot"] = {{"stuck_seconds", Tidy(pilot->stuckTime)},
                          {"recoveries", pilot->recoveries},
                          {"zone_reentries", pilot->reentries},
                          {"abandoned_jobs", pilot->abandonedJobs},
                          {"button_taps", pilot->buttonTaps},
                          {"jobs_started", pilot->jobsStarted}};
    }
}

// Leaves the report untouched when there is no active scene or no active recorder in it.
void PlayRecorder::WriteActive(nlohmann::json& report) {
    if (!Engine::Get().HasActiveScene()) return;
    if (PlayRecorder* r = Engine::Get().scene().FindFirstActive<PlayRecorder>()) r->Write(report);
}
