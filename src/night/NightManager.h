#pragma once
// The day-night rhythm of the shop. From level 2 on a day timer fills a bar on screen; when
// it is full night falls: an overlay fades the scene dark, the night camera and lighting
// take over and some objects move to the night layer. Once the fade has finished,
// isNightActive is raised together with OnNightStart. At night the shop stops trading and
// chores appear (stinking racks, trash); each registers itself here as a night task. The
// night ends the moment the last task is done: the look returns to day, isNightActive is
// cleared, OnNightEnd is raised and the day timer starts again from zero.
//
// Task kinds: 1 = rack, 2 = trash, 3 = cooking machine.
#include <memory>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/UiManager.h"
#include "night/NightTaskUI.h"
#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "tween/Tween.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "util/Event.h"

class NightManager : public Component {
public:
    static constexpr int kRackTask = 1;
    static constexpr int kTrashTask = 2;
    static constexpr int kMachineTask = 3;
    static constexpr float kFadeTime = 1.0f;
    static constexpr float kNightAlpha = 0.9f;
    static constexpr int kFirstNightLevel = 2;  // the timer runs once the level number is above 1

    // The first manager created; a later one never replaces it. Empty once it is gone.
    static inline Ref<NightManager> Instance;
    // Raised when night has fully fallen (end of the fade) and when the night ends.
    static inline Event<> OnNightStart;
    static inline Event<> OnNightEnd;
    // True from the end of the night fade until the last night task is done.
    static inline bool isNightActive = false;

    // ---- editor-set ----
    Ref<RectTransform> nightUIPanel;     // the night task panel
    Ref<Image> nightFiller;              // day-progress bar, fill 0..1
    Ref<Button> nightButton;             // opens and closes the task panel; shown once nights can fall
    Ref<Button> nightPanelCloseBtn;      // on the task panel: closes it
    Ref<Button> nightPanelBackdrop;      // full screen behind the panel: a tap outside it closes it
    Ref<MeshRenderer> nightMeshRenderer; // carries the overlay material ("_MaxAlpha")
    float nightProgressDuration = 60;    // seconds of a day
    Ref<GameObject> nightUITaskObjectsContainer;  // holder of the three task blocks
    NightTaskUI rackTaskObjects;         // kind 1
    NightTaskUI trashTaskObjects;        // kind 2
    NightTaskUI machinTaskObjects;       // kind 3
    Ref<GameObject> nightCamera;         // shown at night
    Ref<GameObject> dayLight;            // shown by day
    std::vector<Ref<GameObject>> nightChangeObjs;  // objects moved to the night layer
    std::string nighitChangeLayer = "NightChangeOBJ";
    std::string defaultLayer = "Default";

    // ---- saved ----
    float currentProgress = 0;  // day progress 0..1

    // ---- run time ----
    std::shared_ptr<Material> nightMaterial;  // the overlay's own material, taken on the first frame
    Ref<GameManager> gameManager;
    Ref<UiManager> uiManager;

    // (Re)starts the day timer, stopping a running one first.
    void StartNightProgression();
    // Stops the day timer and empties the bar.
    void StopNightProgression();
    void ActivateNight();
    void DeactivateNight();
    // Opens the night task panel when it is closed, closes it when it is open.
    void SetNightUIPanelState();
    // Registers an open night task of the given kind (1, 2 or 3; other kinds are ignored).
    void AddTaskObject(GameObject* taskObject, float taskType);
    // Marks a task done; when no task of any kind is left open the night ends.
    void RemoveTaskObject(GameObject* taskObject, float taskType);
    // Puts every object of nightChangeObjs (not their children) on the named layer.
    void ChangeLayer(const std::string& layerName);

    bool isProgressRunning() const { return progressRoutine_.IsRunning(); }
    // The block of a task kind, or null for an unknown kind.
    NightTaskUI* TaskBlock(float taskType);
    bool HasOpenTasks() const;
    // Whether the day clock stands still: a lesson holds the player.
    static bool DayHeld();

    void SaveData();
    void LoadData();

    NightManager();
    ~NightManager() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    Routine NightProgressRoutine();
    void FadeTo(float alpha);
    void CloseNightPanel();
    void ShowNightPanelBackdrop(bool shown);
    static int CurrentLevelNumber();

    RoutineHandle progressRoutine_;
    Tween fadeTween_;
    float resumeProgress_ = 0;  // day fraction the next timer run starts from (a loaded save)
};
