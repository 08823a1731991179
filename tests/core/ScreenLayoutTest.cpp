// The HUD and every panel of the real game scene, laid out on the phone and tablet shapes
// the game ships for (with their notch and home-bar insets where they have them): no two
// buttons overlap, every button is at least kMinTap canvas units (pixels at 720x1280) on each
// side, nothing a player taps leaves the safe area, and no text spills out of its box or its
// box out of its parent; all of it with normal and with larger text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/AudioManager.h"
#include "core/ComfortSettings.h"
#include "core/GameManager.h"
#include "core/UiManager.h"
#include "render/Screen.h"
#include "scene/GameObject.h"
#include "scene/SceneLoader.h"
#include "scene/Transform.h"
#include "storage/KeyValueStore.h"
#include "support/EngineFixture.h"
#include "time/Time.h"
#include "tween/TweenManager.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "ui/Selectable.h"
#include "ui/Text.h"
#include "upgrades/CafeUpgradeManager.h"
#include "upgrades/UpgradeManager.h"

namespace {

struct Shape {
    const char* name;
    int width, height;
    SafeInsets insets;
};

// Insets as the phones report them in pixels: a 19.5:9 phone's notch and home bar, a
// tablet's status bar and home bar, a phone on its side with the notch on the left.
const Shape kShapes[] = {
    {"720x1280", 720, 1280, {}},
    {"1080x1920", 1080, 1920, {}},
    {"1170x2532", 1170, 2532, {0, 141, 0, 102}},
    {"1536x2048", 1536, 2048, {0, 48, 0, 40}},
    {"1280x720", 1280, 720, {88, 0, 88, 42}},
};

// The smallest side of anything a player taps, in canvas units.
constexpr float kMinTap = 44.0f;

struct Box {
    std::string path;
    glm::vec2 min, max;
};

std::string PathOf(const Transform* t) {
    std::string p = t->gameObject()->name();
    for (const Transform* q = t->parent(); q; q = q->parent()) p = q->gameObject()->name() + "/" + p;
    return p;
}

bool ScreenBox(const RectTransform* rt, Box& out) {
    glm::vec2 c[4];
    if (!rt->GetScreenCorners(c)) return false;
    out.path = PathOf(rt->transform());
    out.min = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    out.max = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    return true;
}

float OverlapArea(const Box& a, const Box& b) {
    const glm::vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max, b.max);
    return std::max(0.0f, hi.x - lo.x) * std::max(0.0f, hi.y - lo.y);
}

class ScreenLayoutTest : public EngineTest, public ::testing::WithParamInterface<std::tuple<Shape, bool>> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        KeyValueStore::Instance().Close();
        KeyValueStore::Instance().DeleteAll();
        std::vector<std::string> errors;
        ASSERT_TRUE(SceneLoader::LoadNamedScene("game", scene(), &errors)) << (errors.empty() ? "" : errors[0]);
        Frame();
        Frame();
        hub = GameManager::Instance.Get();
        ASSERT_NE(hub, nullptr);
        ASSERT_NE(hub->uiManager(), nullptr);
        canvas = hub->uiManager()->canvas.Get();
        ASSERT_NE(canvas, nullptr);
        if (std::get<1>(GetParam())) {
            // Larger text as the player turns it on.
            AudioManager* audio = AudioManager::instance.Get();
            ASSERT_NE(audio, nullptr);
            auto* comfort = audio->gameObject()->GetComponent<ComfortSettings>();
            ASSERT_NE(comfort, nullptr);
            comfort->comfortData.bIsLargerTextOn = true;
            comfort->Apply();
            ASSERT_GT(Text::scale(), 1.0f);
        }
        const Shape& s = std::get<0>(GetParam());
        Screen::SetSize(s.width, s.height);
        Screen::SetSafeInsets(s.insets);
        Frame();
    }
    void TearDown() override {
        Screen::Reset();
        KeyValueStore::Instance().DeleteAll();
        EngineTest::TearDown();
    }

    GameObject* At(const std::string& path) {
        Transform* t = canvas->transform()->Find(path);
        EXPECT_NE(t, nullptr) << "no " << path << " under the HUD canvas";
        return t ? t->gameObject() : nullptr;
    }
    void Show(const std::string& path, bool on = true) {
        if (GameObject* g = At(path)) g->SetActive(on);
    }
    // A panel as it stands once its opening animation is over.
    void Settle(Transform* root) {
        std::function<void(Transform*)> walk = [&](Transform* t) {
            TweenManager::KillTarget(t);
            t->SetLocalScale(glm::vec3(1.0f));
            for (Transform* c : t->children()) walk(c);
        };
        walk(root);
    }

    // Lays everything out and checks what is on show under `root` (the whole canvas for the
    // HUD, the panel's root for a modal panel, which covers whatever is behind it).
    void Check(const std::string& what, Transform* root) {
        ASSERT_NE(root, nullptr) << what;
        Settle(root);
        Canvas::ForceUpdateCanvases();
        Canvas::ForceUpdateCanvases();
        const glm::vec4 safe = Screen::safeArea();
        const glm::vec2 safeMin(safe.x, safe.y), safeMax(safe.x + safe.z, safe.y + safe.w);
        std::vector<Box> taps;
        std::vector<const Transform*> tapOwners;
        std::vector<bool> tappable;  // a button, not a bar that only shows progress
        std::function<void(Transform*)> walk = [&](Transform* t) {
            GameObject* go = t->gameObject();
            if (!go->activeInHierarchy()) return;
            if (Selectable* s = go->GetComponent<Selectable>(); s && s->enabled()) {
                Box b;
                if (RectTransform* rt = RectTransform::Of(go); rt && ScreenBox(rt, b)) {
                    taps.push_back(b);
                    tapOwners.push_back(t);
                    tappable.push_back(s->interactable);
                }
            }
            if (Text* text = go->GetComponent<Text>(); text && text->enabled() && !text->text.empty())
                CheckText(what, *text);
            for (Transform* c : t->children()) walk(c);
        };
        walk(root);
        EXPECT_FALSE(taps.empty()) << what << ": nothing to tap";
        const float unit = canvas->scaleFactor();
        for (std::size_t i = 0; i < taps.size(); ++i) {
            const Box& a = taps[i];
            const glm::vec2 size = (a.max - a.min) / unit;
            if (tappable[i])
                EXPECT_GE(std::min(size.x, size.y), kMinTap - 0.5f)
                << what << ": " << a.path << " is " << size.x << "x" << size.y << ", too small to tap";
            EXPECT_TRUE(a.min.x >= safeMin.x - 0.5f && a.min.y >= safeMin.y - 0.5f && a.max.x <= safeMax.x + 0.5f &&
                        a.max.y <= safeMax.y + 0.5f)
                << what << ": " << a.path << " (" << a.min.x << "," << a.min.y << ")-(" << a.max.x << "," << a.max.y
                << ") leaves the safe area (" << safeMin.x << "," << safeMin.y << ")-(" << safeMax.x << ","
                << safeMax.y << ")";
            for (std::size_t j = i + 1; j < taps.size(); ++j) {
                if (tapOwners[i]->IsChildOf(tapOwners[j]) || tapOwners[j]->IsChildOf(tapOwners[i])) continue;
                EXPECT_LE(OverlapArea(a, taps[j]), 1.0f) << what << ": " << a.path << " overlaps " << taps[j].path;
            }
        }
    }

    void CheckText(const std::string& what, const Text& text) {
        RectTransform* rt = RectTransform::Of(text.gameObject());
        if (!rt) return;
        const Rect r = rt->rect();
        const float size = text.ResolvedFontSize(r);
        std::vector<Text::Line> lines;
        Text::BreakLines(text.font(), text.text, size, text.wrap ? r.width : 0.0f, lines);
        float widest = 0;
        for (const Text::Line& l : lines) widest = std::max(widest, l.width);
        const float height = text.font().LineHeight(size) * std::max(0.0f, text.lineSpacing) *
                             static_cast<float>(lines.size());
        const std::string path = PathOf(text.transform());
        EXPECT_LE(widest, r.width + 1.0f) << what << ": \"" << text.text << "\" is wider than its box " << path;
        EXPECT_LE(height, r.height * 1.15f + 1.0f) << what << ": \"" << text.text << "\" is taller than its box "
                                                   << path;
        // Its box inside the parent's, in screen pixels (parents are unrotated).
        RectTransform* parent = rt->parentRect();
        if (!parent || parent->gameObject()->GetComponent<Canvas>()) return;
        Box mine, theirs;
        if (!ScreenBox(rt, mine) || !ScreenBox(parent, theirs)) return;
        EXPECT_TRUE(mine.min.x >= theirs.min.x - 1 && mine.min.y >= theirs.min.y - 1 && mine.max.x <= theirs.max.x + 1 &&
                    mine.max.y <= theirs.max.y + 1)
            << what << ": the box of \"" << text.text << "\" (" << path << ") overflows its parent";
    }

    GameManager* hub = nullptr;
    Canvas* canvas = nullptr;
};

TEST_P(ScreenLayoutTest, TheHudWithEveryButtonItCanShow) {
    // Every badge, alert and button the HUD can show at once, the night's included.
    for (const char* p : {"HUD/BottomPanel/AlertSlot/TrollyAlert", "ManagerAlertSlot/ManagerAlert",
                          "ChefAlertSlot/ChefAlert", "UpgradeManager/ProfileBtn", "UpgradeManager/ProfileBtn/Alert",
                          "NightHud/NightBtn"})
        Show(p);
    Check("HUD", canvas->transform());
    // Off-screen arrows stick to the edge of the visible area: an arrow there must not land
    // on a HUD button.
    Box area;
    ASSERT_TRUE(ScreenBox(RectTransform::Of(At("VisibleArea")), area));
    const float half = 46.0f * canvas->scaleFactor();  // half an arrow
    area.min -= glm::vec2(half);
    area.max += glm::vec2(half);
    std::function<void(Transform*)> walk = [&](Transform* t) {
        if (!t->gameObject()->activeInHierarchy()) return;
        if (t->gameObject()->GetComponent<Selectable>()) {
            Box b;
            if (ScreenBox(RectTransform::Of(t->gameObject()), b)) {
                // Only a button the arrows' band crosses: inside the area grown by an arrow
                // but not inside the area itself shrunk by one.
                const Box inner{"", area.min + glm::vec2(2 * half), area.max - glm::vec2(2 * half)};
                const bool onBand = OverlapArea(area, b) > 1.0f && OverlapArea(inner, b) < OverlapArea(area, b);
                EXPECT_FALSE(onBand) << b.path << " lies where off-screen arrows stop";
            }
        }
        for (Transform* c : t->children()) walk(c);
    };
    walk(canvas->transform());
}

TEST_P(ScreenLayoutTest, TheNightPanelOverTheHud) {
    Show("NightHud/NightPanel");
    Show("NightHud/NightPanel/Tasks");
    for (const char* row : {"Racks", "Trash", "Machines"}) Show(std::string("NightHud/NightPanel/Tasks/") + row);
    Check("night panel", canvas->transform());
    // The night panel is not modal: the HUD's buttons must stay off its rows.
    Canvas::ForceUpdateCanvases();
    Box panel, upgrade;
    ASSERT_TRUE(ScreenBox(RectTransform::Of(At("NightHud/NightPanel")), panel));
    ASSERT_TRUE(ScreenBox(RectTransform::Of(At("UpgradeManager/ProfileBtn")), upgrade));
    EXPECT_LE(OverlapArea(panel, upgrade), 1.0f) << "the upgrade button covers the night chores";
}

TEST_P(ScreenLayoutTest, TheNightPanelShrinksToTheRowsItShows) {
    Show("NightHud/NightPanel");
    Show("NightHud/NightPanel/Tasks");
    Show("NightHud/NightPanel/Tasks/Racks", false);
    Show("NightHud/NightPanel/Tasks/Trash", true);
    Show("NightHud/NightPanel/Tasks/Machines", false);
    Canvas::ForceUpdateCanvases();
    Canvas::ForceUpdateCanvases();
    Box panel, header, row;
    ASSERT_TRUE(ScreenBox(RectTransform::Of(At("NightHud/NightPanel")), panel));
    ASSERT_TRUE(ScreenBox(RectTransform::Of(At("NightHud/NightPanel/Header")), header));
    ASSERT_TRUE(ScreenBox(RectTransform::Of(At("NightHud/NightPanel/Tasks/Trash")), row));
    const float unit = canvas->scaleFactor();
    EXPECT_LT((header.min.y - row.max.y) / unit, 30.0f) << "a gap where a switched-off row would be";
    EXPECT_LT((row.min.y - panel.min.y) / unit, 40.0f) << "empty space under the last row";
}

TEST_P(ScreenLayoutTest, TheUpgradePanelOnBothTabs) {
    UpgradeManager* m = hub->upgradeManager();
    ASSERT_NE(m, nullptr);
    for (UpgradeType tab : {UpgradeType::Manager, UpgradeType::Staff}) {
        m->currType = tab;
        m->profilePanel->gameObject()->SetActive(true);
        m->LoadUiOptions();
        Check(tab == UpgradeType::Manager ? "upgrade panel, manager tab" : "upgrade panel, staff tab",
              m->profilePanel.Get());
    }
}

TEST_P(ScreenLayoutTest, TheCafePanelOnBothTabs) {
    CafeUpgradeManager* m = hub->cafeUpgradeManager();
    ASSERT_NE(m, nullptr);
    for (UpgradeType tab : {UpgradeType::Chef, UpgradeType::Waiter}) {
        m->currType = tab;
        m->profilePanel->gameObject()->SetActive(true);
        m->LoadUiOptions();
        Check(tab == UpgradeType::Chef ? "cafe panel, chef tab" : "cafe panel, waiter tab", m->profilePanel.Get());
    }
}

TEST_P(ScreenLayoutTest, TheModalPanels) {
    for (const char* p : {"SettingBackgroundPanel", "LevelCompletePanel", "StorageTutPanel", "TrollyTutPanel",
                          "CafeTutPanel"}) {
        GameObject* panel = At(p);
        ASSERT_NE(panel, nullptr);
        panel->SetActive(true);
        Check(p, panel->transform());
        panel->SetActive(false);
    }
}

TEST_P(ScreenLayoutTest, TheDeveloperPanel) {
    Show("DevPanel");
    Check("developer panel", At("DevPanel")->transform());
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenLayoutTest, ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Shape, bool>>& i) {
                             std::string n = std::get<0>(i.param).name;
                             std::replace(n.begin(), n.end(), 'x', '_');
                             return "s" + n + (std::get<1>(i.param) ? "_largerText" : "");
                         });

}  // namespace
