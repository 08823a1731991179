#include "core/UiManager.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/GameManager.h"
#include "core/NumberText.h"
#include "core/SaveProblemNotice.h"
#include "player/CameraController.h"
#include "scene/Reflection.h"
#include "shoppers/RandomGroundPosition.h"
#include "tween/TransformTweens.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"

REGISTER_COMPONENT(UiManager, 0, [](auto& t) {
    t.Field("popUpDuraction", &UiManager::popUpDuraction);
    t.Field("canvas", &UiManager::canvas);
    t.Field("hudPanel", &UiManager::hudPanel);
    t.Field("HUdBG", &UiManager::HUdBG);
    t.Field("TopPanel", &UiManager::TopPanel);
    t.Field("BottomPanel", &UiManager::BottomPanel);
    t.Field("emptyTransfrom", &UiManager::emptyTransfrom);
    t.Field("moneyBrust_P", &UiManager::moneyBrust_P);
    t.Field("trollyAlart", &UiManager::trollyAlart);
    t.Field("itemSimelSprite", &UiManager::itemSimelSprite);
    t.Field("trashItemSprite", &UiManager::trashItemSprite);
    t.Field("dustBinSprite", &UiManager::dustBinSprite);
    t.Operation("OnTrollyAlarted", &UiManager::OnTrollyAlarted);
});

namespace {

const char* const kSuffixes[UiManager::kSuffixCount] = {
    "",   "k",  "M",  "B",  "T",                                                          //
    "aa", "ab", "ac", "ad", "ae", "af", "ag", "ah", "ai", "aj", "ak", "al", "am",         //
    "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av", "aw", "ax", "ay", "az",         //
    "ba", "bb", "bc", "bd", "be", "bf", "bg", "bh", "bi", "bj", "bk", "bl", "bm",         //
    "bn", "bo", "bp", "bq", "br", "bs", "bt", "bu", "bv", "bw", "bx", "by", "bz",
};

// A whole value in the general numeric format: plain digits, or for very large magnitudes
// 15 significant digits with an exponent ("1E+20").
std::string WholeText(double v) {
    char buf[64];
    if (std::fabs(v) < 1e15) {
        auto [p, ec] = NumberText::ToChars(buf, buf + sizeof buf, v, std::chars_format::fixed, 0);
        return ec == std::errc() ? std::string(buf, p) : std::string("0");
    }
    auto [p, ec] = NumberText::ToChars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string s = ec == std::errc() ? std::string(buf, p) : std::string("0");
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

// Fixed point with one decimal, "." as the separator. The value is first taken to 15
// significant digits, as the numeric format does, and the decimal is then rounded half away
// from zero, so 1.15 (stored as 1.1499999...) reads "1.2" and 0.25 reads "0.3".
std::string OneDecimalText(double v) {
    if (!std::isfinite(v)) return WholeText(v);
    char buf[64];
    auto [p, ec] = NumberText::ToChars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    if (ec != std::errc()) return "0.0";
    // buf: d.dddddddddddddde±XX
    std::int64_t mantissa = 0;
    const char* c = buf;
    for (; c < p && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9') mantissa = mantissa * 10 + (*c - '0');
    int exponent = 0;
    if (c < p) std::from_chars(*(c + 1) == '+' ? c + 2 : c + 1, p, exponent);
    // |v| = mantissa * 10^(exponent - 14); tenths = |v| * 10 = mantissa * 10^(exponent - 13).
    int shift = exponent - 13;
    std::int64_t tenths = mantissa;
    if (shift >= 0) {
        for (int i = 0; i < shift; ++i) tenths *= 10;  // |v| < 1e15 here, so no overflow
    } else if (shift < -15) {
        tenths = 0;
    } else {
        std::int64_t div = 1;
        for (int i = 0; i < -shift; ++i) div *= 10;
        std::int64_t rest = tenths % div;
        tenths /= div;
        if (rest * 2 >= div) ++tenths;
    }
    std::string digits = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    return (v < 0 && tenths != 0) ? "-" + digits : digits;
}

}  // namespace

const char* UiManager::Suffix(int index) { return index >= 0 && index < kSuffixCount ? kSuffixes[index] : ""; }

// Scaling starts at 999, not 1000: 999 becomes 0.999 and reads "1.0 k", while 1500 reads "1.5 k".
// A value that is whole after scaling loses its decimal, so 2000 reads "2 k". Negative values
// never enter the loop and are shown unscaled.
std::string UiManager::ScoreShow(double Score) {
    double v = Score;
    int i = 0;
    // The table ends at "bz": a value past it stays unscaled beyond that suffix.
    while (i < kSuffixCount - 1 && v >= 999) {
        v /= 100;
        v /= 10;
        ++i;
    }
    // NaN is unequal to its own floor, so it goes to OneDecimalText, which passes it on to
    // WholeText.
    std::string text = (v != std::floor(v)) ? OneDecimalText(v) : WholeText(v);
    return text + " " + Suffix(i);
}

void UiManager::Awake() {
    // A scene that starts has no panel open: the flag of one left open when the last scene
    // went away would keep every panel, and every lesson waiting for the screen, shut.
    bIsUiOn = false;
}

void UiManager::Start() {
    // The player is told on screen when progress cannot be saved.
    SaveProblemNotice::Create(canvas.Get());
    if (Button* alert = trollyAlart.Get()) {
        alert->onClick.RemoveAll();
        Ref<UiManager> self(this);
        alert->onClick.Add([self] {
            if (self) self->OnTrollyAlarted();
        });
    }
}

void UiManager::OnTrollyAlarted() {
    GameManager* hub = GameManager::Instance;
    RandomGroundPosition* ground = hub ? hub->randomGroundPosition() : nullptr;
    CameraController::OnMoveToTarget(ground ? ground->transform() : nullptr, 1.0f, 2.0f, true, nullptr);
}

void UiManager::OpenPanel(GameObject* backgroundPanel, Image* bgImg, GameObject* mainPanel) {
    if (bIsUiOn) return;
    if (hudPanel) hudPanel->SetActive(false);
    if (backgroundPanel) backgroundPanel->SetActive(true);
    if (bgImg) {
        // A close still fading this image would otherwise keep pulling its alpha down.
        TweenManager::KillTarget(bgImg);
        Ref<Image> img(bgImg);
        Tweens::To<float>([img] { return img ? img->color.a : 0.0f; },
                          [img](float a) {
                              if (img) img->color.a = a;
                          },
                          0.9f, 2.0f * popUpDuraction)
            .SetUpdate(true)
            .SetTarget(bgImg);
    }
    if (mainPanel) {
        Transform* t = mainPanel->transform();
        TweenManager::KillTarget(mainPanel);
        t->SetLocalScale(glm::vec3(0.0f));
        mainPanel->SetActive(true);
        Tweens::DOScale(t, glm::vec3(1.0f), popUpDuraction).SetEase(Ease::OutBounce).SetUpdate(true);
    }
    bIsUiOn = true;
}

void UiManager::ClosePanel(GameObject* backgroundPanel, Image* bgImg, GameObject* mainPanel) {
    if (bgImg) {
        TweenManager::KillTarget(bgImg);
        Ref<Image> img(bgImg);
        Ref<GameObject> bg(backgroundPanel);
        Tweens::To<float>([img] { return img ? img->color.a : 0.0f; },
                          [img](float a) {
                              if (img) img->color.a = a;
                          },
                          0.0f, popUpDuraction)
            .SetUpdate(true)
            .SetTarget(bgImg)
            .OnComplete([bg] {
                if (bg) bg->SetActive(false);
            });
    }
    if (!mainPanel) return;
    TweenManager::KillTarget(mainPanel);
    Ref<GameObject> panel(mainPanel);
    Ref<UiManager> self(this);
    Tweens::DOScale(mainPanel->transform(), glm::vec3(0.0f), popUpDuraction)
        .SetEase(Ease::OutSine)
        .SetUpdate(true)
        .OnComplete([panel, self] {
            if (panel) panel->SetActive(false);
            if (self && self->hudPanel) self->hudPanel->SetActive(true);
            bIsUiOn = false;
        });
}

void UiManager::PlayMoneyBrust(GameObject* /*canvasPosition*/) {
    if (moneyBrust_P) moneyBrust_P->Play();
}
