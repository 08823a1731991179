/*
 * Gives the watchdog's sink one entry for each unfinished tutorial sequence, passing the address
 * of its completion flag, its stored step as text and the manager's position.
 */
#include "tutorial/TutorialWatch.h"

#include <string>

#include "core/WatchReport.h"
#include "progress/BaseUnlocker.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "tutorial/TutorialManager.h"

namespace TutorialWatch {

void Report(WatchReport::Sink& sink) {
    TutorialManager* t = TutorialManager::instance.Get();
    if (!t || !t->gameObject()->activeInHierarchy()) return;
    const glm::vec3 at = t->transform()->position();
    if (!t->IsStartTutorialComplete)
        sink.Waiting(&t->IsStartTutorialComplete,
                     "supermarket lesson step " + std::to_string(static_cast<int>(t->currentStep())), at);
    // With no cafe pad set, or one still locked, the cafe sequence is left out even though its
    // flag is false.
    const BaseUnlocker* cafePad = t->cafeBaseUnlocker.Get();
    if (cafePad && cafePad->bIsUnlock && !t->IsCafeTutorialComplete)
        sink.Waiting(&t->IsCafeTutorialComplete,
                     "cafe lesson step " + std::to_string(static_cast<int>(t->cafeCurrentStep())), at);
}

}  // namespace TutorialWatch
