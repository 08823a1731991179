#pragma once
// The UI of one row slot of an upgrade panel: the row (animated in), its title, picture and
// level bar, the buy button with its price, the rewarded-video button and the marker shown
// once the row is complete.
#include <string>

#include "scene/Object.h"
#include "scene/Transform.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "upgrades/UpgradeOption.h"

class EconomyManager;

struct CommonProperties {
    static constexpr bool kReflectedStruct = true;
    static constexpr float kBarTime = 0.2f;

    Ref<Transform> mainT;
    Ref<Text> headingTxt;
    Ref<Image> mainImgBg;
    Ref<Image> upfillImg;
    Ref<Button> cashBtn;
    Ref<Text> cashTxt;
    Ref<Button> rvBtn;
    Ref<Transform> maxBtn;
    Ref<Text> infoTxt;  // the row's level and what a purchase does

    // "Lv 2/5 · +0.5 walk speed"; a complete row reads "Lv 5/5 · MAX".
    static std::string InfoLine(const UpgradeOption& option);

    // Shows `option` in this slot: title, level and effect line, level bar (tweened to valPerUpgrade x level), price
    // and picture; the buy button while the row is not complete (interactable when `economy`
    // would pay the price), else the complete marker.
    void Load(const UpgradeOption& option, float valPerUpgrade, const EconomyManager* economy);
    // Sets the buy button's interactable flag when there is a button.
    void SetBuyInteractable(bool on);
};
