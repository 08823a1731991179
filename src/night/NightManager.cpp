/*
 * Runs the day clock as a coroutine and turns its end into night, then waits for registered chores
 * to be finished before turning back to day. Start loads the saved day fraction and launches the
 * timer; the full timer calls ActivateNight, whose fade raises the night flag and event on
 * completion. From there control passes to the task calls: removing the last open task leads to
 * DeactivateNight, which starts the next day. The static Instance and isNightActive are shared
 * with the rest of the game, so a duplicate manager must leave both alone.
 */
#include "night/NightManager.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "core/NumberText.h"
#include "core/SaveDataComponent.h"
#include "core/UiManager.h"
#include "log/Log.h"
#include "progress/LevelManager.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "scene/Layers.h"
#include "scene/Reflection.h"
#include "time/Time.h"
#include "tutorial/TutorialManager.h"
#include "tween/Ease.h"
#include "tween/Tweens.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

NightManager::NightManager() = default;
NightManager::~NightManager() = default;

void NightManager::Awake() {
    if (!Instance) Instance.Reset(this);
}

void NightManager::OnDestroy() {
    // A duplicate that is destroyed stops here, so it can't clear the instance or end a night that
    // the real manager is still running.
    if (Instance.Get() != this) return;
    Instance.Reset();
    // Nothing can end a night once its manager is gone, so the shop goes back to trading.
    isNightActive = false;
}

void NightManager::Start() {
    if (Instance.Get() != this) {
        // Two day timers would raise the one night flag on their own clocks.
        Log::Warning("NightManager: another NightManager is already running the night; this one stays idle.");
        return;
    }
    gameManager = GameManager::Instance;
    uiManager = gameManager ? gameManager->uiManager() : nullptr;
    if (Button* button = nightButton.Get()) {
        // Clearing first leaves one handler per button; two toggles on one click would open the
        // panel and close it again.
        button->onClick.RemoveAll();
        button->onClick.Add([this] { SetNightUIPanelState(); });
        // Hidden until nights can fall: before that the panel would only show an empty list.
        if (!isNightActive && CurrentLevelNumber() < kFirstNightLevel) button->gameObject()->SetActive(false);
    }
    for (Button* close : {nightPanelCloseBtn.Get(), nightPanelBackdrop.Get()}) {
        if (!close) continue;
        close->onClick.RemoveAll();
        close->onClick.Add([this] { CloseNightPanel(); });
    }
    ShowNightPanelBackdrop(false);
    if (MeshRenderer* r = nightMeshRenderer.Get()) {
        nightMaterial = r->material();
        // The overlay is see-through by day; only the night fade raises it.
        if (!isNightActive) nightMaterial->SetFloat("_MaxAlpha", 0);
    } else
        Log::Warning("Night Mesh Renderer is not assigned!");
    // The day length is a divisor in the timer, so zero, negative, infinite and NaN values are all
    // replaced before the timer starts.
    if (!(std::isfinite(nightProgressDuration) && nightProgressDuration > 0)) {
        Log::Warning("NightManager: nightProgressDuration {0} is not a usable day length; 60 is used.",
                     NumberText::Format(nightProgressDuration));
        nightProgressDuration = 60;
    }
    // Loading has to come before the timer starts, because the routine takes its starting point
    // from the loaded fraction.
    LoadData();
    // The first day after start-up goes on from where the last run left it.
    resumeProgress_ = currentProgress;
    StartNightProgression();
}

void NightManager::OnApplicationPause(bool paused) {
    if (paused) SaveData();
}

void NightManager::OnApplicationQuit() { SaveData(); }

// Gives 0 while there is no hub or level manager, which is below kFirstNightLevel, so the timer
// simply keeps waiting.
int NightManager::CurrentLevelNumber() {
    GameManager* hub = GameManager::Instance.Get();
    LevelManager* levels = hub ? hub->levelManager() : nullptr;
    return levels ? levels->GetCurrentLevel().levelNumber : 0;
}

// The old routine is stopped first so that two of them never fill the same bar. On an inactive
// manager this leaves no timer running.
void NightManager::StartNightProgression() {
    progressRoutine_.Stop();
    progressRoutine_ = RoutineHandle();
    if (!isActiveAndEnabled()) return;
    progressRoutine_ = StartRoutine(NightProgressRoutine());
}

void NightManager::StopNightProgression() {
    progressRoutine_.Stop();
    progressRoutine_ = RoutineHandle();
    currentProgress = 0;
    resumeProgress_ = 0;
    if (Image* fill = nightFiller.Get()) fill->fillAmount = 0;
}

// Waits for the first night level, then counts frame time up to a full day. The resume fraction is
// used once and zeroed, so a later restart begins an empty day.
Routine NightManager::NightProgressRoutine() {
    co_await Until([] { return CurrentLevelNumber() >= kFirstNightLevel; });
    if (Button* button = nightButton.Get()) button->gameObject()->SetActive(true);
    // A saved fraction of 0.5 with a 60 second day gives 30 seconds already elapsed and 30 to go;
    // a saved 1 skips the loop and night falls at once.
    float elapsed = std::clamp(resumeProgress_, 0.0f, 1.0f) * nightProgressDuration;
    resumeProgress_ = 0;
    currentProgress = elapsed / nightProgressDuration;
    if (Image* fill = nightFiller.Get()) fill->fillAmount = currentProgress;
    while (elapsed < nightProgressDuration) {
        co_await NextFrame();
        // Frames spent at night or while a lesson holds the player add no time, so the bar stays
        // where it was.
        if (isNightActive || DayHeld()) continue;
        elapsed += Time::deltaTime();
        // The last frame can overshoot: 60.2 of 60 seconds would give more than 1, so the fraction
        // is capped.
        currentProgress = std::min(elapsed / nightProgressDuration, 1.0f);
        if (Image* fill = nightFiller.Get()) fill->fillAmount = currentProgress;
    }
    currentProgress = 1;
    if (Image* fill = nightFiller.Get()) fill->fillAmount = 1;
    ActivateNight();
}

// The running fade is killed so two tweens don't write the same value. The lambdas hold their own
// shared pointer, which keeps the material alive as long as the tween needs it.
void NightManager::FadeTo(float alpha) {
    fadeTween_.Kill();
    std::shared_ptr<Material> mat = nightMaterial;
    fadeTween_ = Tweens::To<float>([mat] { return mat->GetFloat("_MaxAlpha"); },
                                   [mat](float a) { mat->SetFloat("_MaxAlpha", a); }, alpha, kFadeTime)
                     .SetEase(Ease::InOutQuad)
                     .SetTarget(this);
}

void NightManager::ActivateNight() {
    if (nightMaterial) {
        nightMaterial->SetFloat("_MaxAlpha", 0);
        FadeTo(kNightAlpha);
        // The completion handler is attached after FadeTo because FadeTo replaces the tween. The
        // flag goes up before the event, so listeners already see night as active.
        fadeTween_.OnComplete([this] {
            isNightActive = true;
            SetNightUIPanelState();
            SaveData();
            OnNightStart();
        });
    }
    ChangeLayer(nighitChangeLayer);
    if (nightCamera) nightCamera->SetActive(true);
    if (dayLight) dayLight->SetActive(false);
    // Runs at once, not at the end of the fade, so the save made when the fade completes stores a
    // day progress of 0.
    StopNightProgression();
}

void NightManager::DeactivateNight() {
    if (nightMaterial) FadeTo(0);
    // Cleared before OnNightEnd is raised, so its listeners already see day.
    isNightActive = false;
    ChangeLayer(defaultLayer);
    if (nightCamera) nightCamera->SetActive(false);
    if (dayLight) dayLight->SetActive(true);
    // Closing a panel that is not open would still hand the screen back (the HUD shown, the
    // modal flag cleared) from under any other panel the player has open.
    CloseNightPanel();
    OnNightEnd();
    StartNightProgression();
}

void NightManager::SetNightUIPanelState() {
    UiManager* ui = uiManager.Get();
    RectTransform* panel = nightUIPanel.Get();
    if (!ui || !panel) return;
    if (panel->gameObject()->activeInHierarchy()) {
        CloseNightPanel();
        return;
    }
    ui->OpenPanel(nullptr, nullptr, panel->gameObject());
    // The backdrop follows the panel's actual state after the call, so it doesn't cover the screen
    // if the panel did not open.
    ShowNightPanelBackdrop(panel->gameObject()->activeSelf());
}

void NightManager::CloseNightPanel() {
    ShowNightPanelBackdrop(false);
    UiManager* ui = uiManager.Get();
    if (ui && nightUIPanel && nightUIPanel->gameObject()->activeSelf())
        ui->ClosePanel(nullptr, nullptr, nightUIPanel->gameObject());
}

void NightManager::ShowNightPanelBackdrop(bool shown) {
    if (Button* backdrop = nightPanelBackdrop.Get()) backdrop->gameObject()->SetActive(shown);
}

bool NightManager::DayHeld() {
    TutorialManager* tutorial = TutorialManager::instance.Get();
    return tutorial && tutorial->HoldsPlayer();
}

// The kind arrives as a float and must match exactly: 2 finds the trash block, 2.5 finds none.
NightTaskUI* NightManager::TaskBlock(float taskType) {
    if (taskType == kRackTask) return &rackTaskObjects;
    if (taskType == kTrashTask) return &trashTaskObjects;
    if (taskType == kMachineTask) return &machinTaskObjects;
    return nullptr;
}

bool NightManager::HasOpenTasks() const {
    return rackTaskObjects.HasOpenTasks() || trashTaskObjects.HasOpenTasks() || machinTaskObjects.HasOpenTasks();
}

void NightManager::AddTaskObject(GameObject* taskObject, float taskType) {
    NightTaskUI* block = TaskBlock(taskType);
    if (!block) return;
    block->AddTaskObject(taskObject);
    if (HasOpenTasks() && nightUITaskObjectsContainer) nightUITaskObjectsContainer->SetActive(true);
}

void NightManager::RemoveTaskObject(GameObject* taskObject, float taskType) {
    if (NightTaskUI* block = TaskBlock(taskType)) block->RemoveTaskObject(taskObject);
    // With one rack and one trash open, finishing the rack stops here; finishing the trash goes on
    // to reset all three counters and end the night.
    if (HasOpenTasks()) return;
    if (nightUITaskObjectsContainer) nightUITaskObjectsContainer->SetActive(false);
    rackTaskObjects.ResetTask();
    trashTaskObjects.ResetTask();
    machinTaskObjects.ResetTask();
    DeactivateNight();
}

void NightManager::ChangeLayer(const std::string& layerName) {
    const int layer = Layers::NameToLayer(layerName);
    // A negative index means the name is unknown, and the objects are left as they are.
    if (layer < 0) {
        Log::Warning("NightManager: there is no layer named \"{0}\"; the night objects keep their layer.", layerName);
        return;
    }
    for (const auto& obj : nightChangeObjs)
        if (obj) obj->SetLayer(layer);
}

void NightManager::SaveData() {
    if (auto* save = GetComponent<SaveDataComponent>()) save->Save();
}

void NightManager::LoadData() {
    auto* save = GetComponent<SaveDataComponent>();
    if (!save) return;
    save->Load();
    // A damaged save falls back to an empty day, which keeps the bar and the timer within 0 to 1.
    if (!(std::isfinite(currentProgress) && currentProgress >= 0 && currentProgress <= 1)) {
        Log::Warning("NightManager: saved currentProgress {0} is not a day fraction between 0 and 1; the day starts from 0.",
                     NumberText::Format(currentProgress));
        currentProgress = 0;
    }
}

REGISTER_COMPONENT(NightManager, 0, [](auto& t) {
    t.Field("nightUIPanel", &NightManager::nightUIPanel);
    t.Field("nightFiller", &NightManager::nightFiller);
    t.Field("nightButton", &NightManager::nightButton);
    t.Field("nightPanelCloseBtn", &NightManager::nightPanelCloseBtn);
    t.Field("nightPanelBackdrop", &NightManager::nightPanelBackdrop);
    t.Field("nightMeshRenderer", &NightManager::nightMeshRenderer);
    t.Field("nightProgressDuration", &NightManager::nightProgressDuration);
    // The only field registered here as saveable. The night flag is not among them, so a run that
    // ended at night resumes with a day.
    t.Field("currentProgress", &NightManager::currentProgress, kEditor | kSaveable);
    t.Field("nightUITaskObjectsContainer", &NightManager::nightUITaskObjectsContainer);
    t.Field("rackTaskObjects", &NightManager::rackTaskObjects);
    t.Field("trashTaskObjects", &NightManager::trashTaskObjects);
    t.Field("machinTaskObjects", &NightManager::machinTaskObjects);
    t.Field("nightCamera", &NightManager::nightCamera);
    t.Field("dayLight", &NightManager::dayLight);
    t.Field("nightChangeObjs", &NightManager::nightChangeObjs);
    t.Field("nighitChangeLayer", &NightManager::nighitChangeLayer);
    t.Field("defaultLayer", &NightManager::defaultLayer);
    t.Operation("SetNightUIPanelState", &NightManager::SetNightUIPanelState);
    t.Operation("StartNightProgression", &NightManager::StartNightProgression);
    t.Operation("StopNightProgression", &NightManager::StopNightProgression);
});
