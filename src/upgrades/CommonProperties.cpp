/*
 * Fills one row slot of an upgrade panel from an UpgradeOption. Load writes the texts, bar and
 * picture, then lets the level decide between the buy and video buttons and the complete marker.
 */
#include "upgrades/CommonProperties.h"

#include "core/EconomyManager.h"
#include "core/UiManager.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "tween/Ease.h"
#include "tween/Tweens.h"
#include "ui/ImageTweens.h"

REGISTER_STRUCT(CommonProperties, [](auto& t) {
    t.Field("mainT", &CommonProperties::mainT);
    t.Field("headingTxt", &CommonProperties::headingTxt);
    t.Field("mainImgBg", &CommonProperties::mainImgBg);
    t.Field("upfillImg", &CommonProperties::upfillImg);
    t.Field("cashBtn", &CommonProperties::cashBtn);
    t.Field("cashTxt", &CommonProperties::cashTxt);
    t.Field("rvBtn", &CommonProperties::rvBtn);
    t.Field("maxBtn", &CommonProperties::maxBtn);
    t.Field("infoTxt", &CommonProperties::infoTxt);
});

std::string CommonProperties::InfoLine(const UpgradeOption& option) {
    std::string line = "Lv " + std::to_string(option.currUpVal) + "/" + std::to_string(option.maxUpVal);
    const std::string what = option.IsMaxed() ? std::string("MAX") : option.effect;
    // An option with an empty effect ends after the level, as in "Lv 2/5", with no separator left
    // hanging.
    if (!what.empty()) line += " \u00B7 " + what;
    return line;
}

void CommonProperties::SetBuyInteractable(bool on) {
    if (Button* b = cashBtn.Get()) b->interactable = on;
}

void CommonProperties::Load(const UpgradeOption& option, float valPerUpgrade, const EconomyManager* economy) {
    if (Text* t = headingTxt.Get()) t->SetText(option.heading);
    if (Text* t = infoTxt.Get()) t->SetText(InfoLine(option));
    if (Image* bar = upfillImg.Get()) {
        // With valPerUpgrade 0.2, level 3 fills the bar to 0.6.
        const float target = valPerUpgrade * static_cast<float>(option.currUpVal);
        Tweens::DOFillAmount(bar, target, kBarTime).SetEase(Ease::OutBounce);
    }
    if (Text* t = cashTxt.Get()) t->SetText(UiManager::ScoreShow(option.cashAmount));
    // An option without a mainSprite leaves the slot's earlier picture in place.
    if (Image* pic = mainImgBg.Get(); pic && !option.mainSprite.empty()) {
        pic->sprite = nullptr;
        pic->spriteName = option.mainSprite;
    }
    const bool open = option.currUpVal < option.maxUpVal;
    // Without an economy the button is shown but does not answer. A complete row keeps its old
    // flag here, since its button is hidden below.
    if (open) SetBuyInteractable(economy && economy->bCanWeSpendMoney(option.cashAmount));
    if (Button* b = cashBtn.Get()) b->gameObject()->SetActive(open);
    if (Button* b = rvBtn.Get()) b->gameObject()->SetActive(open);
    if (Transform* m = maxBtn.Get()) m->gameObject()->SetActive(!open);
}
