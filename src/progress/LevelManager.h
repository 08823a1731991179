#pragma once
// Levels, task points, stars and level rewards. Reached through the hub.
//
// Unlocking a pad earns task points (AddTaskProgress): each point is a star that pops up on
// the screen canvas, scatters, and then flies into the level bar, adding one point when it
// lands. When the current level's points are complete the level-complete panel shows and the
// player is stopped; the claim (CollectRewardsAndAdvance, bound to climBtn) moves to the next
// level, counts the level's reward money into the wallet (starting 1.5 s later, over 3 s) and
// raises OnLevelChanged with the new level's number. Past the last level the last level
// repeats.
//
// Reward money is never lost: when the app pauses or quits, rewards still waiting for their
// count and the part of a count not yet paid are credited to the economy at once (and so
// saved); a new count starting while an older one runs pays the older one's rest at once.
//
// Saved: currentLevelIndex and currentTaskCount, after every point and every claim. A level
// that was complete but not yet claimed when the app closed shows its panel again on load.
#include <cstdint>
#include <string>
#include <vector>

#include "progress/LevelData.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "tween/Tween.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/UiBurst.h"
#include "util/Event.h"

class LevelManager : public Component {
public:
    // ---- editor-set ----
    std::vector<LevelData> levels;
    Ref<Text> levelText;                 // current level number
    Ref<GameObject> levelCompletePanel;
    Ref<Text> levelText2;                // next level number
    Ref<Text> progressText;              // optional: "{0} / {1}"
    Ref<Slider> progressBar;
    std::vector<Ref<Image>> rewardSlots;
    std::vector<Ref<Text>> rewardNames;
    Ref<Text> moneyText;                 // the current level's reward money
    Ref<Button> climBtn;                 // the claim button
    Ref<RectTransform> canvasRect;       // screen canvas; stars are made under it
    Ref<RectTransform> targetRect;       // star target in the level bar
    Ref<RectTransform> rewardSlotsPanel;
    Ref<UiBurst> targetStarParticleSystem;  // optional, played at the target on every landing
    Ref<GameObject> starPrefab;          // the star template
    float randomizationDelay = 1;        // seconds of a star's scatter
    float finalMoveDuration = 0.5f;      // seconds of a star's flight to the target
    float initialSpawnDelay1 = 0;        // between two stars appearing
    float initialSpawnDelay2 = 0;        // between the last star appearing and the first flying
    float initialSpawnDelay3 = 0;        // between two stars starting to fly

    // ---- saved ----
    int currentLevelIndex = 0;
    int currentTaskCount = 0;

    // Raised after a claim with the number of the level then current.
    static inline Event<int> OnLevelChanged;

    // levels[currentLevelIndex], or the last level once the index is past the end. With no
    // levels at all, a level 1 that asks for nothing and pays nothing.
    const LevelData& GetCurrentLevel() const;
    bool IsCurrentLevel(int levelNumber) const;
    // Starts a star routine for `amount` stars; each landing star adds one point.
    void AddTaskProgress(int amount);
    void AddStarts(int starCount);
    // Adds points at once; points beyond the requirement are dropped.
    void AddProgress(int amount);
    // The claim.
    void CollectRewardsAndAdvance();
    void UpdateUI();
    void UpdateProgressBar();
    void ShowLevelCompletePanel();
    // Counts `startValue` money into the economy over 3 s.
    void UpdateCounter(int startValue);

    void SaveGame();
    void LoadGame();

    // Reward money claimed but not yet in the economy (waiting or being counted).
    std::int64_t UncountedReward() const { return pendingReward_ + counterValue_; }

    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    Routine SpawnStars(int starCount);
    void LandStar(const Ref<GameObject>& star);
    void CreditUncountedRewards();
    // One point for a star that lands (or could not be made), unless the app's pause or quit
    // has credited it already.
    void CreditStar();
    static void AddToEconomy(std::int64_t amount);
    // Centres the reward slots in use as a row, at the spacing the slots were placed with.
    void CentreRewardSlots(const std::vector<RectTransform*>& used);

    bool loaded_ = false;
    bool starsReported_ = false;
    int starsInFlight_ = 0;            // points on their way as stars, not yet counted
    Tween counterTween_;
    std::int64_t counterValue_ = 0;    // what the running count has still to pay
    std::int64_t pendingReward_ = 0;   // claimed rewards whose count has not started
    std::vector<Tween> pendingCalls_;  // their delayed starts
    Tween targetPunch_;
    float rewardSpacing_ = -1;  // between two slots as placed; -1 until first measured
};
