// The developer start in the late game (--unlock-all) on the real game scene: it records
// every lesson as done so nothing of the tutorial holds the game, a later ordinary start on
// that save agrees, and the autopilot then plays a late game that sells at every desk,
// serves the cafe's guests and gets through its nights.
//
// The same long runs sample the camera every frame: the near plane must never be inside a
// solid collider or a drawn object, nothing drawn may have a placement that is not a
// number (goods seated in such a slot drew as a screen-filling smear), and the player is
// never hidden for more than two seconds behind something that is not faded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "GameRun.h"
#include "physics/Collider.h"
#include "player/CameraOccluderFader.h"
#include "render/Material.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "tutorial/TutorialManager.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"
#include "ui/RectUtil.h"
#include "ui/UiRenderer.h"

namespace {

struct LessonState {
    bool allFlags = false;
    int step = -1, cafeStep = -1;
    std::vector<std::string> showing;  // hands, alerts and hint panels in sight
};

LessonState Lessons() {
    LessonState s;
    TutorialManager* t = TutorialManager::instance.Get();
    if (!t) return s;
    s.allFlags = t->IsStartTutorialComplete && t->IsTrollyTutorialComplete && t->IsManagerTutorialComplete &&
                 t->IsCafeTutorialComplete && t->IsChefTutorialComplete;
    s.step = KeyValueStore::Instance().GetInt(TutorialManager::kTutorialStepKey, -1);
    s.cafeStep = KeyValueStore::Instance().GetInt(TutorialManager::kCafeTutorialStepKey, -1);
    const std::pair<const char*, GameObject*> shown[] = {
        {"trolley hand", t->trollyAlartBtnHand.Get()},
        {"manager hand", t->managerAlartBtnHand.Get()},
        {"staff tab hand", t->workerSelectBtnHand.Get()},
        {"hire hand", t->workBuyBtnHand.Get()},
        {"chef hand", t->chefAlartBtnHand.Get()},
        {"chef hire hand", t->chefBuyBtnHand.Get()},
        {"trolley alert", t->trollyAlartBtn ? t->trollyAlartBtn->gameObject() : nullptr},
        {"manager alert", t->managerAlartBtn ? t->managerAlartBtn->gameObject() : nullptr},
        {"chef alert", t->chefAlartBtn ? t->chefAlartBtn->gameObject() : nullptr},
        {"storage hint", t->StorageTutPanel.Get()},
        {"trolley hint", t->TrollyTutPanel.Get()},
        {"cafe hint", t->CafeTutPanel.Get()},
    };
    for (auto [what, o] : shown)
        if (o && o->activeInHierarchy()) s.showing.push_back(what);
    return s;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : ", ") + s;
    return out;
}

TEST(LateGameTest, UnlockAllRecordsEveryLessonDoneAndALaterStartAgrees) {
    Log::Capture quiet;
    GameRun game;
    GameRun::FreshSave();
    Options o;
    o.headless = true;
    o.unlockAll = true;
    ASSERT_TRUE(game.Start(o, 7));
    game.Play(5.0);
    LessonState s = Lessons();
    EXPECT_TRUE(s.allFlags);
    EXPECT_EQ(s.step, static_cast<int>(TutorialManager::TutorialSteps::CashierBillingTutorialComplet));
    EXPECT_EQ(s.cafeStep, static_cast<int>(TutorialManager::CafeTutorialSteps::CashierBillingTutorialComplet));
    EXPECT_TRUE(s.showing.empty()) << Joined(s.showing);
    game.Quit();

    // An ordinary start on that save: still no lesson, nothing of the tutorial in sight.
    o.unlockAll = false;
    ASSERT_TRUE(game.Start(o, 8));
    game.Play(5.0);
    s = Lessons();
    EXPECT_TRUE(s.allFlags);
    EXPECT_TRUE(s.showing.empty()) << Joined(s.showing);
    const nlohmann::json saved = GameRun::SavedState();  // the loop must not range over a temporary's member
    EXPECT_EQ(saved["pads"].size(), Engine::Get().scene().FindAll<BaseUnlocker>(true).size());
    for (const auto& pad : saved["pads"]) EXPECT_TRUE(pad[1].get<bool>()) << pad[0];
    game.End();
}

// Samples the main camera each frame.
class CameraWatch {
public:
    int samples = 0;
    std::vector<std::string> faults;  // the first few, with time and what

    void Sample() {
        Camera* cam = Camera::main();
        if (!cam) return;
        ++samples;
        if (Time::frameCount() % 60 == 0 || colliders_.empty()) Refresh();
        const float n = cam->nearClipPlane;
        const glm::vec3 points[] = {cam->ViewportToWorldPoint({0.5f, 0.5f, n}), cam->ViewportToWorldPoint({0, 0, n}),
                                    cam->ViewportToWorldPoint({1, 0, n}), cam->ViewportToWorldPoint({0, 1, n}),
                                    cam->ViewportToWorldPoint({1, 1, n})};
        for (const glm::vec3& p : points)
            if (!Finite(p)) return Fault("the camera's placement is not a number", cam->transform());
        for (MeshRenderer* r : MeshRenderer::all()) {
            if (!r->gameObject()->activeInHierarchy()) continue;
            const Bounds b = r->bounds();
            if (!Finite(b.center) || !Finite(b.extents)) {
                Fault("a drawn object's placement is not a number", r->transform());
                continue;
            }
            for (const glm::vec3& p : points)
                if (b.Contains(p)) {
                    Fault("the near plane is inside a drawn object", r->transform());
                    break;
                }
        }
        CheckPlayerInSight(cam);
        for (const Ref<Collider>& ref : colliders_) {
            Collider* c = ref.Get();
            if (!c || !c->isActiveAndEnabled() || c->isTrigger) continue;
            const Bounds b = c->bounds();
            for (const glm::vec3& p : points)
                if (b.Contains(p)) {
                    Fault("the near plane is inside a collider", c->transform());
                    break;
                }
        }
    }

private:
    // The player must not stay hidden behind something solid for more than two seconds.
    void CheckPlayerInSight(Camera* cam) {
        GameManager* hub = GameManager::Instance.Get();
        PlayerController* player = hub ? hub->playerController() : nullptr;
        if (!player) return;
        const CameraOccluderFader* fader = player->GetComponentInChildren<CameraOccluderFader>();
        const float minSize = fader ? fader->minSize : 0.5f;
        const glm::vec3 chest = player->transform()->position() + glm::vec3(0, fader ? fader->chestHeight : 1.0f, 0);
        CameraOccluderFader::Occluders(cam->transform()->position(), chest, minSize, occluders_);
        MeshRenderer* solid = nullptr;
        for (MeshRenderer* r : occluders_) {
            bool mine = false;
            for (Transform* t = r->transform(); t && !mine; t = t->parent()) mine = t == player->transform();
            const std::shared_ptr<Material> m = r->sharedMaterial();
            if (!mine && m && m->drawAlpha() > 0.5f) {
                solid = r;
                break;
            }
        }
        if (!solid) {
            hiddenSince_ = -1;
            return;
        }
        if (hiddenSince_ < 0) hiddenSince_ = Time::time();
        if (Time::time() - hiddenSince_ > 2.0) Fault("the player is hidden for over 2 s behind", solid->transform());
    }
    static bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
    void Refresh() {
        colliders_.clear();
        for (Collider* c : Engine::Get().scene().FindAll<Collider>()) colliders_.emplace_back(c);
    }
    void Fault(const char* what, Transform* t) {
        const std::string key = std::string(what) + " " + t->Path();
        for (const std::string& k : seen_)
            if (k == key) return;
        seen_.push_back(key);
        if (faults.size() < 12) {
            char at[32];
            std::snprintf(at, sizeof at, "%.1f s: ", Time::time());
            faults.push_back(at + key);
        }
    }
    std::vector<Ref<Collider>> colliders_;
    std::vector<std::string> seen_;
    std::vector<MeshRenderer*> occluders_;
    double hiddenSince_ = -1;
};

struct Played {
    nlohmann::json report;
    std::vector<std::string> errors;
    CameraWatch camera;
};

Played Play(bool unlockAll, std::uint64_t seed, double minutes) {
    Played out;
    Log::Capture log;
    GameRun game;
    GameRun::FreshSave();
    Options o;
    o.headless = true;
    o.autoplay = true;
    o.unlockAll = unlockAll;
    if (!game.Start(o, seed)) {
        out.errors.push_back("the game scene does not load");
        return out;
    }
    game.Play(minutes * 60.0, [&] {
        out.camera.Sample();
        return true;
    });
    out.report = game.Report();
    game.End();
    for (const LogLine& l : log.Lines())
        if (l.level == LogLevel::Error) out.errors.push_back(l.text);
    return out;
}

TEST(LateGameTest, LongUnlockAllPlaysOnThreeSeedsWithTheCameraAlwaysClear) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Played run = Play(true, seed, 30.0);
        ASSERT_TRUE(run.report.is_object()) << Joined(run.errors);
        const nlohmann::json& r = run.report;
        std::printf("[ late game seed %d ] %s\n", static_cast<int>(seed), r.dump().c_str());
        EXPECT_TRUE(run.errors.empty()) << Joined(run.errors);
        for (const nlohmann::json& desk : r["desks"]) {
            const std::string name = desk["name"];
            EXPECT_TRUE(desk["unlocked"].get<bool>()) << name;
            // The cafe's reception checks guests in; what it sells is counted as meals.
            if (name != "Reception") EXPECT_GT(desk["items_sold"].get<int>(), 0) << "desk " << name << " sells";
        }
        EXPECT_GT(r["cafe"]["meals_paid"].get<int>(), 0) << "the cafe serves its guests";
        const int fallen = r["nights"]["fallen"].get<int>(), ended = r["nights"]["ended"].get<int>();
        EXPECT_GE(fallen, 3) << "nights fall";
        EXPECT_GE(ended, fallen - 1) << "every night but one still under way at the end is over";
        EXPECT_GT(run.camera.samples, 0);
        EXPECT_TRUE(run.camera.faults.empty()) << Joined(run.camera.faults);
    }
}

// From a fresh save, past the cafe's kitchen opening: its stacks built their slots while
// growing in from a zero scale, and the goods seated there once filled the screen.
TEST(LateGameTest, LongFreshGameCameraStaysClearThroughTheKitchenOpening) {
    const Played run = Play(false, 1, 35.0);
    ASSERT_TRUE(run.report.is_object()) << Joined(run.errors);
    EXPECT_GT(run.camera.samples, 0);
    EXPECT_TRUE(run.camera.faults.empty()) << Joined(run.camera.faults);
}

}  // namespace

namespace {

// Every shown button on a screen-space canvas, with its screen rectangle.
std::vector<std::pair<std::string, Rect>> HudButtons() {
    std::vector<std::pair<std::string, Rect>> out;
    auto add = [&out](Scene& s) {
        for (Button* b : s.FindAll<Button>()) {
            const RectTransform* rt = RectTransform::Of(b->gameObject());
            Canvas* canvas = rt ? rt->canvas() : nullptr;
            if (!canvas || canvas->effectiveRenderMode() == CanvasRenderMode::WorldSpace) continue;
            if (CanvasGroup::AlphaAt(b->gameObject()) <= 0.0f) continue;
            glm::vec2 c[4];
            if (!RectUtil::ScreenCornersOf(rt, rt->cachedRect(), c)) continue;
            out.push_back({b->transform()->Path(), Rect::MinMax(glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3])),
                                                              glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3])))});
        }
    };
    add(Engine::Get().scene());
    add(Engine::Get().persistentScene());
    return out;
}

bool Overlap(const Rect& a, const Rect& b) { return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax(); }

}  // namespace

// The late game at 720x1280: price tags, counters and icons over racks never draw over a
// HUD button (nor over the top band).
TEST(LateGameTest, NoWorldLabelOverlapsAHudButtonAt720x1280) {
    Log::Capture quiet;
    GameRun game;
    GameRun::FreshSave();
    Options o;
    o.headless = true;
    o.autoplay = true;
    o.unlockAll = true;
    ASSERT_TRUE(game.Start(o, 2));
    Screen::SetSize(720, 1280);
    std::vector<std::string> faults;
    int looks = 0, labels = 0;
    game.Play(4 * 60.0, [&] {
        if (Time::frameCount() % 30) return true;
        UiRenderer& ui = UiRenderer::Instance();
        ui.Build();
        ++looks;
        const auto buttons = HudButtons();
        for (const auto& drawn : ui.drawnWorldCanvases()) {
            ++labels;
            for (const auto& [name, rect] : buttons)
                if (Overlap(drawn.screenRect, rect) && faults.size() < 10)
                    faults.push_back(drawn.canvas->transform()->Path() + " over " + name);
        }
        return true;
    });
    game.End();
    EXPECT_GT(looks, 0);
    EXPECT_GT(labels, 0) << "world labels were drawn at all";
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}
