#include "autoplay/DevUnlockAll.h"

#include "log/Log.h"
#include "progress/BaseUnlocker.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"
#include "tutorial/TutorialManager.h"

// After the unlock manager and the pads have loaded their records.
REGISTER_COMPONENT(DevUnlockAll, 900, [](auto& t) {
    t.Field("unlockedAtStart", &DevUnlockAll::unlockedAtStart, kRuntime);
});

void DevUnlockAll::UnlockPad(BaseUnlocker* pad) {
    if (!pad || pad->bIsUnlock) return;
    pad->CompleteUnlock();  // as if the player had paid it in full
}

int DevUnlockAll::UnlockEverything(Scene& scene) {
    int count = 0;
    // Each unlock may open further pads; every round takes the first pad that is waiting,
    // so the bound only guards against a pad that refuses to stay unlocked.
    const std::size_t limit = 4 * scene.FindAll<BaseUnlocker>(true).size() + 4;
    for (std::size_t round = 0; round < limit; ++round) {
        const std::vector<BaseUnlocker*> pads = scene.FindAll<BaseUnlocker>(true);
        BaseUnlocker* next = nullptr;
        for (BaseUnlocker* p : pads)
            if (!p->bIsUnlock && p->bIsUnLockerActive) {
                next = p;
                break;
            }
        if (!next)
            for (BaseUnlocker* p : pads)
                if (!p->bIsUnlock) {
                    next = p;
                    break;
                }
        if (!next) return count;
        UnlockPad(next);
        if (!next->bIsUnlock) {
            Log::Error("Unlock pad {0} did not stay unlocked; unlocking every pad stopped there.", next->name());
            return count;
        }
        ++count;
    }
    return count;
}

void DevUnlockAll::Awake() {
    if (TutorialManager* tutorial = TutorialManager::instance.Get()) tutorial->MarkAllLessonsDone();
}

void DevUnlockAll::Update() {
    if (Scene* s = scene()) unlockedAtStart = UnlockEverything(*s);
    Log::Info("Developer option: {0} unlock pads unlocked at start.", unlockedAtStart);
    SetEnabled(false);
}
