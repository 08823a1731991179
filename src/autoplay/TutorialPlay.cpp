#include "autoplay/TutorialPlay.h"

#include "tutorial/TutorialManager.h"
#include "ui/Button.h"

AutopilotTap TutorialPlay::PendingTap(const AutopilotView&) {
    TutorialManager* tutorial = TutorialManager::instance.Get();
    if (!tutorial) return {};
    for (const auto& ref : {tutorial->StorageTutPanel, tutorial->TrollyTutPanel, tutorial->CafeTutPanel}) {
        GameObject* panel = ref.Get();
        if (!panel || !panel->activeInHierarchy()) continue;
        if (Button* close = panel->GetComponentInChildren<Button>()) return {close, "close hint"};
    }
    return {};
}
