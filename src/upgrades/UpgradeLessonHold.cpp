/*
 * Narrows a panel's buttons to one lesson purchase, row by row and for the tab and close buttons.
 */
#include "upgrades/UpgradeLessonHold.h"

#include "scene/GameObject.h"
#include "ui/Button.h"
#include "upgrades/CommonProperties.h"

// Must follow CommonProperties::Load, which shows the video button of an incomplete row again. It
// never enables a buy button Load left off.
void UpgradeLessonHold::Apply(CommonProperties& slot, UpgradeType shown, int index) const {
    if (!active) return;
    if (!AllowsRow(shown, index)) slot.SetBuyInteractable(false);
    if (Button* rv = slot.rvBtn.Get()) rv->gameObject()->SetActive(false);
}

void UpgradeLessonHold::ApplyButtons(Button* firstTabBtn, UpgradeType firstTab, Button* secondTabBtn,
                                     UpgradeType secondTab, Button* closeBtn) const {
    if (firstTabBtn) firstTabBtn->interactable = AllowsTab(firstTab);
    if (secondTabBtn) secondTabBtn->interactable = AllowsTab(secondTab);
    if (closeBtn) closeBtn->interactable = !active;
}
