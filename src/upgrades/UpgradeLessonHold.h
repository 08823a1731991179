#pragma once
// The hold a lesson keeps on an upgrade panel while it walks the player to one purchase: only
// that row of that tab can be bought, the panel's other tab and its close button do not
// answer and the rewarded-video buttons stay away. The panels apply it every time they
// load their rows (opening, tab choice, purchase, any change of the money), so no money event
// can bring another purchase back while the lesson waits.
#include "upgrades/UpgradeType.h"

class Button;
struct CommonProperties;

struct UpgradeLessonHold {
    bool active = false;
    UpgradeType tab = UpgradeType::Manager;  // the tab of the lesson's row
    int row = 0;                             // the lesson's row on that tab

    // Whether the row `index` of the tab `shown` may be bought.
    bool AllowsRow(UpgradeType shown, int index) const { return !active || (shown == tab && index == row); }
    bool AllowsTab(UpgradeType wanted) const { return !active || wanted == tab; }
    // The slot just loaded for row `index` of the tab `shown`, as the hold wants it.
    void Apply(CommonProperties& slot, UpgradeType shown, int index) const;
    // The tab buttons and the close button, as the hold wants them (all answer once it is
    // let go). `firstTab`/`secondTab` are the types the panel's two tab buttons choose.
    void ApplyButtons(Button* firstTabBtn, UpgradeType firstTab, Button* secondTabBtn, UpgradeType secondTab,
                      Button* closeBtn) const;
};
