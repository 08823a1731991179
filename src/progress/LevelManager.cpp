/*
 * Turns task points into stars, stars into level progress and claimed levels into money. Points
 * pass from AddTaskProgress through the SpawnStars routine to LandStar and CreditStar, and reach
 * the saved count in AddProgress, which opens the panel when the level is full. A claim passes its
 * money from pendingReward_ to counterValue_ and on to the economy in small steps. starsInFlight_
 * and those two amounts record what is still owed, so a pause or quit can settle it at once.
 * LoadGame must run before SaveGame has any effect.
 */
#include "progress/LevelManager.h"

#include <algorithm>

#include "core/AudioManager.h"
#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "core/SaveDataComponent.h"
#include "core/UiManager.h"
#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "tween/TransformTweens.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Sprites.h"
#include "ui/Text.h"
#include "ui/UiBurst.h"
#include "util/Random.h"

// Before the unlock manager (60): pads read the saved level on their first refresh.
REGISTER_COMPONENT(LevelManager, 50, [](auto& t) {
    t.Field("levels", &LevelManager::levels);
    t.Field("levelText", &LevelManager::levelText);
    t.Field("levelCompletePanel", &LevelManager::levelCompletePanel);
    t.Field("levelText2", &LevelManager::levelText2);
    t.Field("progressText", &LevelManager::progressText);
    t.Field("progressBar", &LevelManager::progressBar);
    t.Field("rewardSlots", &LevelManager::rewardSlots);
    t.Field("rewardNames", &LevelManager::rewardNames);
    t.Field("moneyText", &LevelManager::moneyText);
    t.Field("climBtn", &LevelManager::climBtn);
    t.Field("canvasRect", &LevelManager::canvasRect);
    t.Field("targetRect", &LevelManager::targetRect);
    t.Field("rewardSlotsPanel", &LevelManager::rewardSlotsPanel);
    t.Field("targetStarParticleSystem", &LevelManager::targetStarParticleSystem);
    t.Field("starPrefab", &LevelManager::starPrefab);
    t.Field("randomizationDelay", &LevelManager::randomizationDelay);
    t.Field("finalMoveDuration", &LevelManager::finalMoveDuration);
    t.Field("initialSpawnDelay1", &LevelManager::initialSpawnDelay1);
    t.Field("initialSpawnDelay2", &LevelManager::initialSpawnDelay2);
    t.Field("initialSpawnDelay3", &LevelManager::initialSpawnDelay3);
    t.Field("currentLevelIndex", &LevelManager::currentLevelIndex, kEditor | kSaveable | kNonNegative);
    t.Field("currentTaskCount", &LevelManager::currentTaskCount, kEditor | kSaveable | kNonNegative);
    t.Operation("CollectRewardsAndAdvance", &LevelManager::CollectRewardsAndAdvance);
});

namespace {

constexpr float kRewardDelay = 1.5f;
constexpr float kRewardCountTime = 3.0f;

GameManager* GameHub() { return GameManager::Instance.Get(); }

std::string RewardText(double amount) { return UiManager::ScoreShow(amount); }

// A star's place relative to the canvas centre: its anchored position pinned to the centre,
// or for a star without a rectangle its local position.
glm::vec2 StarPosition(GameObject* star) {
    // Reads the same coordinate that SetStarPosition writes; the two must stay a pair, since
    // MoveStar starts from the one and steps through the other.
    if (RectTransform* rt = RectTransform::Of(star)) return rt->anchoredPosition;
    return glm::vec2(star->transform()->localPosition());
}

void SetStarPosition(GameObject* star, const glm::vec2& p) {
    if (RectTransform* rt = RectTransform::Of(star)) {
        rt->anchoredPosition = p;
        return;
    }
    star->transform()->SetLocalPosition({p.x, p.y, 0.0f});
}

Tween MoveStar(GameObject* star, const glm::vec2& to, float duration) {
    // The tween may outlast the star, so both callbacks check the Ref before they touch it.
    Ref<GameObject> s(star);
    return Tweens::To<glm::vec2>([s] { return s ? StarPosition(s.Get()) : glm::vec2(0.0f); },
                                 [s](glm::vec2 p) {
                                     if (s) SetStarPosition(s.Get(), p);
                                 },
                                 to, duration)
        .SetTarget(star);
}

}  // namespace

// ---- levels --------------------------------------------------------------------------------

const LevelData& LevelManager::GetCurrentLevel() const {
    // Static because the function returns a reference, which must stay valid after the call.
    static const LevelData kNoLevel{1, 0, {}, {}, 0};
    if (levels.empty()) return kNoLevel;
    if (currentLevelIndex < 0) return levels.front();
    // An index equal to levels.size() is a legal state, reached by claiming the last level, and
    // maps to the last level again.
    if (currentLevelIndex >= static_cast<int>(levels.size())) return levels.back();
    return levels[static_cast<std::size_t>(currentLevelIndex)];
}

bool LevelManager::IsCurrentLevel(int levelNumber) const { return GetCurrentLevel().levelNumber == levelNumber; }

void LevelManager::Start() {
    if (levels.empty()) Log::Error("LevelManager {0} has no levels; task points cannot complete a level.", name());
    // Loading comes first, since the bar, the texts and the check for an unclaimed level below all
    // read the loaded index and count.
    LoadGame();
    UpdateUI();
    if (Button* b = climBtn.Get()) {
        // Clears listeners already on the button, so that one click makes one claim.
        b->onClick.RemoveAll();
        Ref<LevelManager> self(this);
        b->onClick.Add([self] {
            if (self) self->CollectRewardsAndAdvance();
        });
    }
    // A level completed before the app closed still waits for its claim.
    const LevelData& level = GetCurrentLevel();
    // A level that asks for 0 points would pass the first test with a count of 0; the last
    // condition keeps its panel from opening at every start.
    if (!levels.empty() && currentTaskCount >= level.requiredTasks && level.requiredTasks > 0) ShowLevelCompletePanel();
}

void LevelManager::SaveGame() {
    // Before the load the fields still hold the scene's defaults, and saving them would overwrite
    // the stored progress.
    if (!loaded_) return;
    if (auto* s = GetComponent<SaveDataComponent>()) s->Save();
}

void LevelManager::LoadGame() {
    loaded_ = true;
    if (auto* s = GetComponent<SaveDataComponent>()) s->Load();
    // The upper bound is levels.size(), not the last index, so the state past the last level
    // survives a reload. The index is clamped before the count because the count's limit comes
    // from the level it selects: a saved 8 on a level that now asks for 5 becomes 5, a complete
    // level.
    currentLevelIndex = std::clamp(currentLevelIndex, 0, static_cast<int>(levels.size()));
    currentTaskCount = std::clamp(currentTaskCount, 0, std::max(0, GetCurrentLevel().requiredTasks));
}

// ---- points and stars ----------------------------------------------------------------------

void LevelManager::AddTaskProgress(int amount) {
    if (amount <= 0) return;
    if (!canvasRect || !starPrefab) {
        if (!starsReported_)
            Log::Error("LevelManager {0} has no star template or canvas; points are added at once.", name());
        starsReported_ = true;
        AddProgress(amount);
        return;
    }
    // An inactive component takes the points directly instead of starting the star routine.
    if (!isActiveAndEnabled()) {
        AddProgress(amount);
        return;
    }
    // Counted before the routine starts, because CreditStar adds nothing while the counter is 0,
    // and a star that cannot be made is credited inside the routine.
    starsInFlight_ += amount;
    StartRoutine(SpawnStars(amount));
}

void LevelManager::CreditStar() {
    // The counter is 0 once a pause or quit has paid for the stars still flying, so their landing
    // adds nothing. Points are not tied to particular stars: if 2 paid stars still fly when 2 new
    // ones start, the first 2 landings take the credit and the total is still 2.
    if (starsInFlight_ <= 0) return;
    --starsInFlight_;
    AddProgress(1);
}

void LevelManager::AddStarts(int starCount) { AddTaskProgress(starCount); }

// Caps the count before the panel, the save and the bar use it: 7 points plus 3 on a level of 8
// gives 8, and 2 are dropped. Further points on a full level leave the count at the requirement
// and show the panel again. Without levels there is no cap and no panel.
void LevelManager::AddProgress(int amount) {
    currentTaskCount += amount;
    const int required = GetCurrentLevel().requiredTasks;
    if (!levels.empty() && currentTaskCount >= required) {
        currentTaskCount = required;
        ShowLevelCompletePanel();
    }
    SaveGame();
    UpdateProgressBar();
}

// Works in three passes: make all stars hidden, show and scatter them one by one, then send them
// to the target one by one. Stars are held as Refs and looked up again in each pass, since they
// can be destroyed during a wait.
Routine LevelManager::SpawnStars(int starCount) {
    RectTransform* canvas = canvasRect.Get();
    GameObject* tmpl = starPrefab.Get();
    std::vector<Ref<GameObject>> stars;
    std::vector<Tween> scatters;
    stars.reserve(static_cast<std::size_t>(starCount));
    for (int i = 0; i < starCount; ++i) {
        GameObject* star = Instantiate(tmpl, canvas->transform());
        if (!star) {
            CreditStar();  // a star that cannot be made still counts
            continue;
        }
        // Pinning both anchors to the canvas centre makes anchoredPosition an offset from that
        // centre, which the scatter range and the flight target below rely on.
        if (RectTransform* rt = RectTransform::Of(star)) rt->anchorMin = rt->anchorMax = glm::vec2(0.5f);
        star->SetActive(false);
        stars.emplace_back(star);
    }

    // Sized from the stars actually made, so scatters[i] belongs to stars[i] even if some could
    // not be created.
    scatters.resize(stars.size());
    for (std::size_t i = 0; i < stars.size(); ++i) {
        GameObject* star = stars[i].Get();
        if (!star) continue;
        star->SetActive(true);
        glm::vec2 to;
        to.x = Random::Range(-400.0f, 400.0f);
        to.y = Random::Range(-600.0f, 200.0f);
        scatters[i] = MoveStar(star, to, randomizationDelay).SetEase(Ease::OutQuad);
        // Set to zero first so that the scale tween grows the star from nothing.
        star->transform()->SetLocalScale(glm::vec3(0.0f));
        Tweens::DOScale(star->transform(), 1.0f, randomizationDelay).SetEase(Ease::OutBounce);
        co_await Seconds(initialSpawnDelay1);
    }
    co_await Seconds(initialSpawnDelay2);

    for (std::size_t i = 0; i < stars.size(); ++i) {
        GameObject* star = stars[i].Get();
        if (star) {
            // A scatter still under way gives way to the flight.
            scatters[i].Kill();
            glm::vec2 to(0.0f);
            RectTransform* c = canvasRect.Get();
            if (RectTransform* target = targetRect.Get(); target && c) {
                // Brings the target's layout up to date before its world position is read.
                target->UpdateLayoutChain();
                glm::vec3 local = c->transform()->InverseTransformPoint(target->transform()->position());
                // The converted point is relative to the canvas's own origin, while a star's
                // position counts from the canvas centre, so the centre is subtracted. With the
                // centre at x 500 and the target at x 700, the star flies to x 200. A star without
                // a rectangle uses local position and needs no shift.
                to = RectTransform::Of(star) ? glm::vec2(local) - c->rect().PointAt(glm::vec2(0.5f)) : glm::vec2(local);
            }
            Ref<LevelManager> self(this);
            Ref<GameObject> ref(star);
            MoveStar(star, to, finalMoveDuration).SetEase(Ease::InQuad).OnComplete([self, ref] {
                if (self) self->LandStar(ref);
            });
        }
        // No wait after the last star, so the routine ends there; the landings come later from the
        // tweens' callbacks.
        if (i + 1 < stars.size()) co_await Seconds(initialSpawnDelay3);
    }
}

void LevelManager::LandStar(const Ref<GameObject>& star) {
    if (AudioManager* audio = AudioManager::instance.Get()) audio->OnStarCollect();
    // The point is credited whether or not the star object or the target still exists; only the
    // show below depends on them.
    CreditStar();
    if (RectTransform* target = targetRect.Get()) {
        Transform* t = target->transform();
        // Stars can land faster than the 0.2 s punch. Ending the old punch and restoring scale 1
        // keeps a new one from starting at a half-punched size and leaving the target too large or
        // small.
        targetPunch_.Kill();
        t->SetLocalScale(glm::vec3(1.0f));
        Ref<Transform> tr(t);
        targetPunch_ = Tweens::DOPunchScale(t, glm::vec3(0.1f), 0.2f, 5, 0.5f).OnComplete([tr] {
            if (tr) tr->SetLocalScale(glm::vec3(1.0f));
        });
        if (UiBurst* burst = targetStarParticleSystem.Get()) {
            target->UpdateLayoutChain();
            // The burst takes a point in its own local space, so the target's world position is
            // converted first.
            burst->Play(glm::vec2(burst->transform()->InverseTransformPoint(t->position())));
        }
    }
    if (GameObject* s = star.Get()) Destroy(s);
}

// ---- the level bar and the panel -----------------------------------------------------------

void LevelManager::UpdateUI() {
    UpdateProgressBar();
    const LevelData& level = GetCurrentLevel();
    if (Text* t = moneyText.Get()) t->SetText(RewardText(level.rewardMoney));
    if (Text* t = levelText.Get()) t->SetText(std::to_string(level.levelNumber));
    if (Text* t = levelText2.Get()) t->SetText(std::to_string(level.levelNumber + 1));
}

void LevelManager::UpdateProgressBar() {
    const LevelData& level = GetCurrentLevel();
    if (Slider* s = progressBar.Get()) {
        // The maximum is set before the value, so the new count is measured against the current
        // level's requirement and not the previous one's.
        s->maxValue = static_cast<float>(level.requiredTasks);
        s->SetValue(static_cast<float>(currentTaskCount));
    }
    if (Text* t = progressText.Get())
        t->SetText(std::to_string(currentTaskCount) + " / " + std::to_string(level.requiredTasks));
    if (RectTransform* target = targetRect.Get()) target->transform()->SetLocalScale(glm::vec3(1.0f));
}

// Fills the reward slots from the current level and hides the rest. Slots follow rewardSprites: a
// level with 2 sprites uses slots 0 and 1, a sprite without a caption gets an empty one, and
// sprites beyond the last slot are not shown.
void LevelManager::ShowLevelCompletePanel() {
    if (GameObject* panel = levelCompletePanel.Get()) panel->SetActive(true);
    if (GameManager* hub = GameHub()) hub->PausePlayerControl(true);
    const LevelData& level = GetCurrentLevel();
    const std::size_t rewards = level.rewardSprites.size();
    if (RectTransform* p = rewardSlotsPanel.Get()) p->gameObject()->SetActive(rewards > 0);
    std::vector<RectTransform*> usedSlots;
    for (std::size_t j = 0; j < rewardSlots.size(); ++j) {
        const bool used = j < rewards;
        Image* slot = rewardSlots[j].Get();
        Text* caption = j < rewardNames.size() ? rewardNames[j].Get() : nullptr;
        if (used) {
            if (slot) {
                slot->spriteName = level.rewardSprites[j];
                slot->SetSprite(level.rewardSprites[j].empty() ? nullptr : Sprites::ByName(level.rewardSprites[j]));
            }
            if (caption) caption->SetText(j < level.rewardName.size() ? level.rewardName[j] : std::string());
        }
        RectTransform* box = nullptr;
        // The picture sits two levels below its slot's box, so the grandparent is what gets
        // switched and later moved.
        if (slot)
            if (Transform* p = slot->transform()->parent())
                if (Transform* gp = p->parent()) {
                    gp->gameObject()->SetActive(used);
                    box = RectTransform::Of(gp->gameObject());
                }
        if (caption)
            if (Transform* p = caption->transform()->parent()) p->gameObject()->SetActive(used);
        if (used && box) usedSlots.push_back(box);
    }
    CentreRewardSlots(usedSlots);
}

void LevelManager::CentreRewardSlots(const std::vector<RectTransform*>& used) {
    // Negative means not yet measured. The sorted difference is never below 0, so this block runs
    // once; measuring again later would read positions already changed below.
    if (rewardSpacing_ < 0) {
        // Measured once from the slots as the scene places them, before any is moved.
        std::vector<float> xs;
        for (const Ref<Image>& s : rewardSlots)
            if (Image* img = s.Get())
                if (Transform* p = img->transform()->parent())
                    if (Transform* gp = p->parent())
                        if (RectTransform* rt = RectTransform::Of(gp->gameObject())) xs.push_back(rt->anchoredPosition.x);
        std::sort(xs.begin(), xs.end());
        rewardSpacing_ = xs.size() >= 2 ? xs[1] - xs[0] : 0.0f;
    }
    // Offsets are taken from the row's middle: at spacing 200, two slots go to -100 and 100, and a
    // single one to 0. The size test avoids subtracting 1 from an unsigned 0.
    const float middle = 0.5f * static_cast<float>(used.size() > 0 ? used.size() - 1 : 0);
    for (std::size_t k = 0; k < used.size(); ++k)
        used[k]->anchoredPosition.x = (static_cast<float>(k) - middle) * rewardSpacing_;
}

// ---- the claim and the reward count --------------------------------------------------------

void LevelManager::CollectRewardsAndAdvance() {
    // Read before the index moves, or the claim would pay the next level's reward.
    const int reward = GetCurrentLevel().rewardMoney;
    currentLevelIndex = std::min(currentLevelIndex + 1, static_cast<int>(levels.size()));

    if (reward > 0) {
        // Recorded as owed during the delay, so a pause in that time can still pay it. When the
        // call fires, the amount leaves pendingReward_ and enters the counter, which keeps it from
        // being paid twice.
        pendingReward_ += reward;
        Ref<LevelManager> self(this);
        // Drops calls that have already fired, so the list does not grow with each claim.
        std::erase_if(pendingCalls_, [](const Tween& t) { return !t.IsActive(); });
        pendingCalls_.push_back(Tweens::DelayedCall(kRewardDelay, [self, reward] {
                                    if (!self) return;
                                    self->pendingReward_ -= reward;
                                    self->UpdateCounter(reward);
                                }).SetTarget(this));
    }

    currentTaskCount = 0;
    if (GameObject* panel = levelCompletePanel.Get()) panel->SetActive(false);
    GameManager* hub = GameHub();
    if (UiManager* ui = hub ? hub->uiManager() : nullptr)
        ui->PlayMoneyBrust(climBtn ? climBtn->gameObject() : nullptr);
    // Saved only after both the index and the count have changed, so the record never pairs the
    // new level with the old level's points.
    SaveGame();
    UpdateUI();
    if (hub) hub->ResumePlayerControl(true);
    // Raised last, when the new level is saved and shown, so listeners find the finished state.
    OnLevelChanged(GetCurrentLevel().levelNumber);
}

// Runs a number from startValue down to 0 and pays each drop as it happens. From 100, a step to 70
// pays 30 and a later step to 0 pays 70, so the payments add up to exactly startValue however the
// easing spaces them.
void LevelManager::UpdateCounter(int startValue) {
    if (counterTween_.IsActive()) {
        // The older count's rest is paid now rather than dropped.
        counterTween_.Kill();
        // Must come before counterValue_ is overwritten below, as that field is the only record of
        // the older count's unpaid part.
        AddToEconomy(counterValue_);
    }
    counterValue_ = startValue;
    if (startValue <= 0) {
        counterValue_ = 0;
        return;
    }
    Ref<LevelManager> self(this);
    counterTween_ = Tweens::Value<int>(startValue, 0, kRewardCountTime,
                                       [self](int v) {
                                           if (!self) return;
                                           const std::int64_t step = self->counterValue_ - v;
                                           self->counterValue_ = v;
                                           if (step != 0) AddToEconomy(step);
                                       })
                        .SetEase(Ease::OutQuint)
                        .SetTarget(this)
                        .OnComplete([self] {
                            if (self) self->counterValue_ = 0;
                        });
}

void LevelManager::AddToEconomy(std::int64_t amount) {
    GameManager* hub = GameHub();
    if (EconomyManager* eco = hub ? hub->economyManager() : nullptr) eco->AddMoney(static_cast<double>(amount));
}

void LevelManager::CreditUncountedRewards() {
    // Stars still flying when the app goes away would take their points with them; they
    // land afterwards as a show only.
    if (starsInFlight_ > 0) {
        const int owed = starsInFlight_;
        // Zeroed before the points are added, so stars that land later find nothing left to
        // credit.
        starsInFlight_ = 0;
        AddProgress(owed);
    }
    // The delayed starts and the running count are stopped before their money is paid here; left
    // alive, they would pay it again after the app resumes. With 50 waiting and 30 left in a
    // count, 80 is paid at once.
    for (Tween& t : pendingCalls_) t.Kill();
    pendingCalls_.clear();
    counterTween_.Kill();
    const std::int64_t rest = pendingReward_ + counterValue_;
    pendingReward_ = 0;
    counterValue_ = 0;
    if (rest != 0) AddToEconomy(rest);
}

// Only going into pause settles and saves; resuming needs nothing, as no reward is left waiting.
void LevelManager::OnApplicationPause(bool paused) {
    if (!paused) return;
    CreditUncountedRewards();
    SaveGame();
}

void LevelManager::OnApplicationQuit() {
    CreditUncountedRewards();
    SaveGame();
}
