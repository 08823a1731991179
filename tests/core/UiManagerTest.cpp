/*
 * Covers four duties of the UI manager: shortening amounts to text with a suffix, opening and
 * closing panels, playing the money burst, and sending the camera to the trolley ground. Panels
 * are animated over time and guarded by the static flag bIsUiOn, which blocks a second panel until
 * the first has closed. Panel tests therefore call open or close, run simulated time, then check
 * the flag, the scale, the dimmer and the HUD together.
 */
#include "core/UiManager.h"

#include <limits>
#include <vector>

#include "core/GameManager.h"
#include "physics/Collider.h"
#include "player/CameraController.h"
#include "shoppers/RandomGroundPosition.h"
#include "scene/GameObject.h"
#include "support/EngineFixture.h"

namespace {

struct ScoreCase {
    double amount;
    const char* text;
};

TEST(UiManagerScoreShow, MatchesTheMoneyTextTable) {
    // An amount is divided by 1000 until it is below 999, not 1000: 999999 becomes 999.999, is
    // divided once more and reads "1.0 M". A whole result drops its decimal, and the space stays
    // even when there is no suffix.
    const ScoreCase cases[] = {
        {0, "0 "},
        {250, "250 "},
        {998, "998 "},
        {998.5, "998.5 "},
        {999, "1.0 k"},  // 0.999 is not whole
        {1000, "1 k"},
        {1500, "1.5 k"},
        {12345, "12.3 k"},
        {999999, "1.0 M"},
        {2.5e6, "2.5 M"},
        {1e9, "1 B"},
        {1e12, "1 T"},
        {1e15, "1 aa"},
        {-1500, "-1500 "},  // negative values are never scaled
        {static_cast<double>(1e15f), "1.0 aa"},  // just below 10^15 in single precision
        {1150, "1.2 k"},  // the decimal is rounded as written, not as stored (1.1499...)
        {1250, "1.3 k"},  // halves round away from zero
        {0.04, "0.0 "},
        {1e18, "1 ab"},
    };
    for (const ScoreCase& c : cases) EXPECT_EQ(UiManager::ScoreShow(c.amount), c.text) << c.amount;
}

TEST(UiManagerScoreShow, TheLastSuffixIsBzAndLargerValuesStayOnIt) {
    // The index is the power of 1000, so 10^15 is index 5, "aa". Each first letter spans 26
    // entries: 5 to 30, then 31 to 56. An index past the end gives empty text.
    EXPECT_STREQ(UiManager::Suffix(5), "aa");
    EXPECT_STREQ(UiManager::Suffix(30), "az");
    EXPECT_STREQ(UiManager::Suffix(31), "ba");
    EXPECT_STREQ(UiManager::Suffix(56), "bz");
    EXPECT_STREQ(UiManager::Suffix(57), "");
    // The largest double is about 1.8 * 10^308, far past the last suffix at 10^168, so the number
    // in front stays very long and only the ending is compared.
    const std::string huge = UiManager::ScoreShow(std::numeric_limits<double>::max());
    EXPECT_EQ(huge.substr(huge.size() - 3), " bz");
}

class UiManagerPanelTest : public EngineTest {
protected:
    UiManager* ui = nullptr;
    GameObject* hud = nullptr;
    GameObject* background = nullptr;
    GameObject* panel = nullptr;
    Image* dim = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        // The flag is static and outlives each test's manager. Left true, it would make the next
        // OpenPanel refuse.
        UiManager::bIsUiOn = false;
        hud = scene().CreateObject("Hud");
        ui = scene().CreateObject("Ui")->AddComponent<UiManager>();
        ui->hudPanel = hud;
        ui->popUpDuraction = 0.25f;
        background = scene().CreateObject("Background");
        dim = scene().CreateObject("Dim", background->transform())->AddComponent<Image>();
        dim->color.a = 0.0f;
        // The dimmer and the panel are both children of the background, so switching the
        // background on or off shows or hides them together.
        panel = scene().CreateObject("Panel", background->transform());
        background->SetActive(false);
    }
    void TearDown() override {
        UiManager::bIsUiOn = false;
        EngineTest::TearDown();
    }
};

TEST_F(UiManagerPanelTest, OpenAndCloseAnimateAndGuardTheFlag) {
    ui->OpenPanel(background, dim, panel);
    EXPECT_TRUE(UiManager::bIsUiOn);
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_TRUE(background->activeSelf());
    // The scale is zero straight after the call, before any frame, so the panel cannot flash at
    // full size.
    EXPECT_EQ(panel->transform()->localScale(), glm::vec3(0.0f));
    RunFor(0.5f);
    EXPECT_EQ(panel->transform()->localScale(), glm::vec3(1.0f));
    EXPECT_FLOAT_EQ(dim->color.a, 0.9f) << "the dimmer fades in over twice the pop-up time";

    GameObject* other = scene().CreateObject("Other");
    // The flag is still set, so the call is refused. An accepted one would have set the scale to
    // zero, as it did for the first panel.
    ui->OpenPanel(nullptr, nullptr, other);
    EXPECT_EQ(other->transform()->localScale(), glm::vec3(1.0f)) << "a second panel does not open";

    ui->ClosePanel(background, dim, panel);
    EXPECT_TRUE(UiManager::bIsUiOn) << "cleared only when the panel has shrunk";
    RunFor(0.3f);
    EXPECT_FALSE(UiManager::bIsUiOn);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(background->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_FLOAT_EQ(dim->color.a, 0.0f);
}

TEST_F(UiManagerPanelTest, CloseWithoutAMainPanelLeavesTheHudHidden) {
    ui->OpenPanel(background, dim, panel);
    RunFor(0.5f);
    // The HUD and the flag are restored when the panel has finished shrinking. With no panel there
    // is no such moment, though the background is still switched off.
    ui->ClosePanel(background, dim, nullptr);
    RunFor(0.5f);
    EXPECT_FALSE(background->activeSelf());
    EXPECT_TRUE(UiManager::bIsUiOn);
    EXPECT_FALSE(hud->activeSelf());
}

TEST_F(UiManagerPanelTest, QuickCloseIsNotUndoneByTheOpeningFade) {
    ui->OpenPanel(background, dim, panel);
    // The opening fade lasts 0.5 seconds, so it is still running when the close begins. If it went
    // on, it would bring the dimmer back up to 0.9.
    RunFor(0.1f);
    ui->ClosePanel(background, dim, panel);
    RunFor(1.0f);
    EXPECT_FLOAT_EQ(dim->color.a, 0.0f);
    EXPECT_FALSE(background->activeSelf());
    EXPECT_FALSE(UiManager::bIsUiOn);
}

TEST_F(UiManagerPanelTest, MoneyBurstPlays) {
    auto* burst = scene().CreateObject("Burst")->AddComponent<UiBurst>();
    ui->moneyBrust_P = burst;
    // The argument may be null: the burst set on the manager plays without it, and at once.
    ui->PlayMoneyBrust(nullptr);
    EXPECT_TRUE(burst->isPlaying());
}

class UiManagerAlertTest : public EngineTest {};

TEST_F(UiManagerAlertTest, FliesTheCameraOverTheTrolleyGround) {
    scene().BeginBatch();
    scene().CreateObject("GameManager")->AddComponent<GameManager>();
    auto* ground = scene().CreateObject("TrollyGround")->AddComponent<RandomGroundPosition>();
    auto* ui = scene().CreateObject("Ui")->AddComponent<UiManager>();
    auto* alert = scene().CreateObject("TrollyAlart")->AddComponent<Button>();
    int stale = 0;
    // Added before the first frame, so that the manager's own setup of the button has a listener
    // to remove.
    alert->onClick.Add([&] { ++stale; });
    ui->trollyAlart = alert;
    scene().EndBatch();
    Frame();

    struct Request {
        Transform* target;
        float move, stay;
        bool back, hasAction;
    };
    std::vector<Request> requests;
    // Stands in for the camera and records each request. The event is static and the lambda refers
    // to a local vector, so it has to be removed before the test ends.
    EventToken t = CameraController::OnMoveToTarget.Add(
        [&](Transform* target, float move, float stay, bool back, CameraController::Action done) {
            requests.push_back({target, move, stay, back, static_cast<bool>(done)});
        });
    alert->onClick();
    CameraController::OnMoveToTarget.Remove(t);
    ASSERT_EQ(requests.size(), 1u);
    // The test never hands the ground to the manager, which has to find it in the scene by itself.
    EXPECT_EQ(requests[0].target, ground->transform());
    EXPECT_EQ(requests[0].move, 1.0f);
    EXPECT_EQ(requests[0].stay, 2.0f);
    EXPECT_TRUE(requests[0].back);
    EXPECT_FALSE(requests[0].hasAction);
    EXPECT_EQ(stale, 0) << "the button's other listeners are removed";
}

}  // namespace
