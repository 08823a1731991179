/*
 * Tests the floor pads on which the player pays to open parts of the shop, from loading the
 * template to payment, saving, unlocking and pointing the arrow. A test builds rows and pads
 * between Begin and Finish, sets the wallet, then stands the player on a pad and runs fixed steps.
 * A listed cost of 100 becomes a price of 300, which at one second per pad drains about 6 money a
 * step. Entering the pad takes a step of its own and leaving it saves, so the order of standing,
 * stepping and walking away matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/UiManager.h"
#include "guidance/ArrowIndicator3D.h"
#include "player/CameraController.h"
#include "progress/ProgressFixture.h"
#include "render/MeshRenderer.h"
#include "scene/Reflection.h"
#include "scene/SceneCall.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace {

// A component whose operation scene data can call, counting the calls.
class UnlockProbe : public Component {
public:
    int unlocks = 0;
    void OnUnlock() { ++unlocks; }
};
// Registration ties the text "OnUnlock" to the method, which lets a SceneCall reach it by name.
REGISTER_COMPONENT(UnlockProbe, 0, [](auto& t) { t.Operation("OnUnlock", &UnlockProbe::OnUnlock); });

class BaseUnlockerTest : public ProgressTest {
protected:
    // One main row (and optionally a second) on fresh pads; the shop has run its first frame.
    void Shop(float cost, float secondCost = -1) {
        // Rows and levels must be filled in before Finish, and the first Step lets the pads take
        // their state from them.
        Begin();
        a = Pad("PadA", 0);
        std::vector<BaseUnlockerEntry> rows{Row(a, "Rack one", cost)};
        // A negative second cost means no second row and leaves b null; 0 would still make a row,
        // with a free pad.
        if (secondCost >= 0) {
            b = Pad("PadB", 6);
            rows.push_back(Row(b, "Rack two", secondCost));
        }
        unlocks->entries = rows;
        levels->levels = {Level(1, 100, 0)};
        Finish();
        Step();
    }
    // Stands on the pad and runs `steps` drain steps (the step of entering drains nothing).
    void Stand(BaseUnlocker* pad, int steps) {
        StandOn(pad);
        Step(1 + steps);
    }
    static Text* CostLabel(BaseUnlocker* p) { return p->baseUnlockCostText.Get(); }
    static float Fill(BaseUnlocker* p) { return p->filler->fillAmount; }

    BaseUnlocker* a = nullptr;
    BaseUnlocker* b = nullptr;
};

TEST_F(BaseUnlockerTest, TheUnlockPadTemplateLoadsWithEveryPartBound) {
    std::vector<std::string> errors;
    GameObject* tmpl = SceneLoader::Prefab("UnlockPad", &errors);
    ASSERT_NE(tmpl, nullptr);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
    auto* pad = tmpl->GetComponent<BaseUnlocker>();
    ASSERT_NE(pad, nullptr);
    // A reference the template failed to bind converts to false.
    for (bool bound : {static_cast<bool>(pad->baseTransform), static_cast<bool>(pad->filler),
                       static_cast<bool>(pad->baseImage), static_cast<bool>(pad->baseText),
                       static_cast<bool>(pad->baseUnlockCostText), static_cast<bool>(pad->basePlane),
                       static_cast<bool>(pad->lookedLevelPanel), static_cast<bool>(pad->lookedLevelText)})
        EXPECT_TRUE(bound);
    Collider* col = tmpl->GetComponent<Collider>();
    ASSERT_NE(col, nullptr);
    EXPECT_TRUE(col->isTrigger);
    auto* save = tmpl->GetComponent<SaveDataComponent>();
    ASSERT_NE(save, nullptr);
    // The save component must list the pad itself and nothing else, or a part payment would not be
    // what gets stored.
    ASSERT_EQ(save->componentEntries.size(), 1u);
    EXPECT_EQ(save->componentEntries[0].component.Get(), pad);
}

TEST_F(BaseUnlockerTest, PriceIsTheListedCostTimesThreeAndTheRingStartsEmpty) {
    Shop(100);
    EXPECT_FLOAT_EQ(a->baseUnlockCost, 300.0f);
    EXPECT_FLOAT_EQ(a->defaultUnlockCost, 300.0f);
    EXPECT_FLOAT_EQ(Fill(a), 0.0f);
    EXPECT_EQ(a->baseText->text, "RACK ONE");
    // The trailing space belongs to the label's format.
    EXPECT_EQ(CostLabel(a)->text, "300 ");
    EXPECT_EQ(a->baseImage->spriteName, "icon:cart");
    EXPECT_TRUE(a->bIsUnLockerActive);
    // Without a camera to fly there, the pad pops in where it is.
    RunFor(0.5f);
    EXPECT_TRUE(a->baseTransform->gameObject()->activeSelf());
    // lastScale is the full size that the pop-in animation ends at.
    EXPECT_NEAR(a->baseTransform->localScale().x, a->lastScale.x, 1e-5f);
}

TEST_F(BaseUnlockerTest, APadThatBecomesActiveAsksTheCameraToShowItAndPopsInOnArrival) {
    struct Request {
        Transform* target;
        float moveTime, stayTime;
        bool back;
        CameraController::Action done;
    };
    std::vector<Request> requests;
    // Plays the part of the camera: it records the request and keeps the completion callback
    // without running it. It must be added before Shop, because the request goes out while the
    // shop starts.
    const EventToken token = CameraController::OnMoveToTarget.Add(
        [&](Transform* t, float move, float stay, bool back, CameraController::Action done) {
            requests.push_back({t, move, stay, back, std::move(done)});
        });
    Shop(100);
    // The listener holds a reference to the local vector, so it has to go before the test ends;
    // removing it here comes ahead of any ASSERT that could return early.
    CameraController::OnMoveToTarget.Remove(token);

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, a->baseTransform.Get());
    EXPECT_FLOAT_EQ(requests[0].moveTime, 1.0f);
    EXPECT_FLOAT_EQ(requests[0].stayTime, 0.5f);
    EXPECT_TRUE(requests[0].back);
    RunFor(0.5f);
    // Without a camera listening, the same half second is enough for the pad to appear.
    EXPECT_FLOAT_EQ(a->baseTransform->localScale().x, 0.0f) << "it waits for the camera";
    requests[0].done();
    RunFor(0.5f);
    EXPECT_NEAR(a->baseTransform->localScale().x, a->lastScale.x, 1e-5f);
}

TEST_F(BaseUnlockerTest, DrainTakesTheRemainingCostPerSecondAndCarriesTheFraction) {
    struct Case {
        const char* name;
        float maxTime;
        float money;
        int steps;
    };
    // The steps take about 6, 3 and 12 money each, so the cases drain about 120, 111 and 156. All
    // stay below 300, which keeps the pad from unlocking halfway through the comparison.
    const Case cases[] = {
        {"one second pad, plenty of money", 1.0f, 1000, 20},
        {"two second pad", 2.0f, 1000, 37},
        {"half second pad", 0.5f, 1000, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new shop, since the pad of the last one is partly paid.
        FreshStart();
        Shop(100);
        // Set before the player enters, so that the drain runs at this case's rate.
        a->maxTime = c.maxTime;
        SetMoney(c.money);
        StandOn(a);
        Step();  // entering
        // The rate comes from the whole price, not from what is left, so it stays the same from
        // step to step.
        const double perStep = 300.0 / c.maxTime * static_cast<double>(kStep);
        for (int i = 1; i <= c.steps; ++i) {
            Step();
            const double taken = c.money - Money();
            // Whole money only; what is not yet taken waits in the remainder.
            EXPECT_EQ(taken, std::floor(taken));
            EXPECT_GE(a->moneyRemainder, 0.0);
            EXPECT_LT(a->moneyRemainder, 1.0);
            // Money taken plus the remainder equals the exact running total, so no fraction is
            // lost or charged twice.
            EXPECT_NEAR(taken + a->moneyRemainder, perStep * i, 1e-6);
            EXPECT_FLOAT_EQ(a->baseUnlockCost, static_cast<float>(300.0 - taken));
        }
        // The ring shows the paid share of the price.
        EXPECT_NEAR(Fill(a), (c.money - Money()) / 300.0, 1e-5);
        // The label rounds up, so it does not read 0 while a fraction is still owed.
        EXPECT_EQ(CostLabel(a)->text, UiManager::ScoreShow(std::ceil(a->baseUnlockCost)));
    }
}

TEST_F(BaseUnlockerTest, StandingStillWithEnoughMoneyUnlocksAfterAboutOneSecond) {
    Shop(100);
    SetMoney(1000);
    StandOn(a);
    const double start = Time::time();
    // Frames of kStep keep the drain at one step per frame, as in the step-counting tests.
    ASSERT_TRUE(RunUntil([&] { return a->bIsUnlock; }, 2.0f, kStep));
    EXPECT_NEAR(Time::time() - start, 1.0, 0.1);
    // The wallet loses the full price of 300 and no more.
    EXPECT_DOUBLE_EQ(Money(), 700.0);
    EXPECT_FALSE(a->gameObject()->activeSelf()) << "a pad that keeps nothing hides after its unlock";
}

TEST_F(BaseUnlockerTest, StandingWithTooLittleMoneyDrainsExactlyWhatThePlayerHas) {
    Shop(100);
    SetMoney(120);
    // About 20 steps empty the wallet; the rest show that nothing is taken below zero.
    Stand(a, 100);
    EXPECT_DOUBLE_EQ(Money(), 0.0);
    EXPECT_FLOAT_EQ(a->baseUnlockCost, 180.0f);
    // 120 of 300 paid is 0.4.
    EXPECT_NEAR(Fill(a), 0.4f, 1e-6f);
    EXPECT_EQ(CostLabel(a)->text, "180 ");
    EXPECT_FALSE(a->bIsUnlock);
}

TEST_F(BaseUnlockerTest, MovingOnThePadPausesTheDrainAndKeepsTheFraction) {
    Shop(100);
    a->maxTime = 3;  // 2 money a step, carried as a fraction because the step is not exact
    SetMoney(1000);
    Stand(a, 5);
    const double money = Money();
    const double carried = a->moneyRemainder;
    // With no fraction held, the check that it survives the pause would prove nothing.
    ASSERT_GT(carried, 0.0);
    SetMoving(true);
    Step(10);
    EXPECT_DOUBLE_EQ(Money(), money);
    EXPECT_DOUBLE_EQ(a->moneyRemainder, carried);
    SetMoving(false);
    Step(5);
    // The drain goes on once the player stops, without leaving and entering the pad again.
    EXPECT_LT(Money(), money);
}

TEST_F(BaseUnlockerTest, TheLastStepNeverChargesMoreThanIsOwed) {
    // The rate stays the one captured at the last refresh (the whole price per second), so
    // after a part payment a step could ask for more than is left to pay.
    Shop(100);
    // Leaves 300 - 297 = 3 to pay, less than the 6 or so that one step asks for.
    SetMoney(297);
    Stand(a, 80);
    ASSERT_FLOAT_EQ(a->baseUnlockCost, 3.0f);
    // The player leaves and comes back, so the final payment starts from a new visit.
    WalkAway();
    Step(2);
    SetMoney(1000);
    Stand(a, 5);
    EXPECT_TRUE(a->bIsUnlock);
    // Only the missing 3 is taken: 1000 - 3 = 997.
    EXPECT_DOUBLE_EQ(Money(), 997.0) << "300 paid in all, not a money unit more";
}

TEST_F(BaseUnlockerTest, AFractionOfMoneyLeftStillUnlocksAndAFreePadUnlocksAtOnce) {
    struct Case {
        const char* name;
        float cost;
        float money;
        double moneyAfter;
    };
    // A listed 0.2 makes a price of 0.6. Money is taken in whole units, so that costs 1 and leaves
    // 9 of 10.
    const Case cases[] = {
        {"0.6 left to pay costs one money unit", 0.2f, 10, 9},
        {"a free pad opens even for an empty wallet", 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshStart();
        Shop(c.cost);
        // For the free pad the paid share would be 0 / 0, which must not reach the ring as NaN.
        EXPECT_TRUE(std::isfinite(Fill(a)));
        SetMoney(c.money);
        // A one-second pad needs about 50 steps, so 60 leaves a margin.
        Stand(a, 60);
        EXPECT_TRUE(a->bIsUnlock);
        EXPECT_DOUBLE_EQ(Money(), c.moneyAfter);
        EXPECT_EQ(unlocks->currentUnlockLevel, 1) << "the sequence goes on";
    }
}

TEST_F(BaseUnlockerTest, APadThatIsNotShowingNeverCharges) {
    Shop(100, 100);
    SetMoney(1000);
    ASSERT_FALSE(b->bIsUnLockerActive);
    // 120 steps are more than twice what a showing pad needs, and the wallet could pay for it.
    Stand(b, 120);
    EXPECT_DOUBLE_EQ(Money(), 1000.0) << "the second row's turn has not come";
    EXPECT_FALSE(b->bIsUnlock);
    EXPECT_FALSE(b->HoldsMoneyRoutine()) << "no banknotes fly to a hidden pad";

    // Waiting for a required pad that is still locked: active, but not showing.
    WalkAway();
    Step();
    // The requirement is added to a running pad and must count at once, without building the shop
    // again.
    a->requiredUnlockers = {b};
    a->bIsAcceptRuleOfUnlock = true;
    EXPECT_FALSE(a->CanTakeMoney());
    Stand(a, 120);
    EXPECT_DOUBLE_EQ(Money(), 1000.0);
    EXPECT_FALSE(a->bIsUnlock);
}

TEST_F(BaseUnlockerTest, APartPaymentSurvivesARestart) {
    // Builds the same pad and row before and after the restart, and points a at the new pad.
    auto build = [&] {
        Begin();
        a = Pad("PadA", 0);
        unlocks->entries = {Row(a, "Rack one", 100)};
        levels->levels = {Level(1, 100, 0)};
        Finish();
        Step();
    };
    build();
    SetMoney(120);
    Stand(a, 100);
    WalkAway();
    Step(2);  // leaving saves the pad
    ASSERT_FLOAT_EQ(a->baseUnlockCost, 180.0f);

    Restart();
    build();
    // The amount still owed comes from the save, although the row lists the full cost again.
    EXPECT_FLOAT_EQ(a->baseUnlockCost, 180.0f);
    EXPECT_FLOAT_EQ(a->defaultUnlockCost, 300.0f) << "the price comes from the row again";
    EXPECT_NEAR(Fill(a), 0.4f, 1e-6f);
    EXPECT_EQ(CostLabel(a)->text, "180 ");
    EXPECT_TRUE(a->bIsUnLockerActive);
    EXPECT_DOUBLE_EQ(Money(), 0.0);

    SetMoney(500);
    // The player is put back on the pad each frame, so the visit lasts until the unlock.
    ASSERT_TRUE(RunUntil([&] {
        StandOn(a);
        return a->bIsUnlock;
    }, 2.0f, kStep));
    // 500 - 180 = 320: the 120 paid before the restart is not asked for again.
    EXPECT_DOUBLE_EQ(Money(), 320.0);
}

// A game killed while the player stands paying (no walking off, no pause) keeps what was
// paid: the money leaving the economy and arriving at the pad are saved in the same frame.
TEST_F(BaseUnlockerTest, APaymentInProgressIsSavedWithTheMoneyItTook) {
    auto build = [&] {
        Begin();
        a = Pad("PadA", 0);
        unlocks->entries = {Row(a, "Rack one", 100)};
        levels->levels = {Level(1, 100, 0)};
        Finish();
        Step();
    };
    build();
    SetMoney(120);
    Stand(a, 100);  // still standing: no walk-off save
    const float owed = a->baseUnlockCost;
    // Some money must have gone into the pad, or the restart would have no payment to preserve.
    ASSERT_LT(owed, 300.0f);
    const double money = Money();

    Restart();  // nothing else saved: as if the game had been killed here
    build();
    EXPECT_FLOAT_EQ(a->baseUnlockCost, owed);
    EXPECT_DOUBLE_EQ(Money(), money);
    // Catches a save that holds only one side of the payment: the wallet and the paid part must
    // still add up to the starting 120.
    EXPECT_DOUBLE_EQ(Money() + (300.0 - a->baseUnlockCost), 120.0) << "no money lost or made";
}

TEST_F(BaseUnlockerTest, BanknotesFlyWhileMoneyLastsAndGoWhenThePadUnlocks) {
    // A banknote template: an empty root with a mesh child, as the hub's moneyBreak is.
    Scene& assets = Engine::Get().assetScene();
    GameObject* tmpl = assets.CreateObject("Note");
    GameObject* mesh = assets.CreateObject("Mesh", tmpl->transform());
    mesh->AddComponent<MeshRenderer>()->materialName = "Banknote";
    Shop(100);
    // Set before the player steps on the pad, because the first banknote starts with the first
    // drain step.
    hub->moneyBreak = tmpl;

    SetMoney(60);  // about ten drain steps' worth
    Stand(a, 1);
    ASSERT_EQ(a->tempMoneyBreak.size(), 1u);
    // A Ref turns false once its object is destroyed, so it can tell a hidden banknote from a
    // destroyed one.
    Ref<GameObject> first = a->tempMoneyBreak.front();
    const glm::vec3 start = first->transform()->position();
    EXPECT_NEAR(glm::distance(start, a->transform()->position() + a->Tragetv), 0.0f, 1e-4f)
        << "banknotes start at the player plus the offset";
    Step(40);
    EXPECT_DOUBLE_EQ(Money(), 0.0);
    const std::size_t flown = a->tempMoneyBreak.size();
    // One banknote at the start and one per 0.08 s over 0.2 s makes about three; the range allows
    // one either way.
    EXPECT_GE(flown, 2u);
    EXPECT_LE(flown, 4u);  // one every 0.08 s while the money lasted, about 0.2 s
    RunFor(1.0f, kStep);
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->activeSelf()) << "a banknote hides when its flight ends";
    EXPECT_NEAR(glm::distance(first->transform()->position(), a->transform()->position()), 0.0f, 1e-4f);

    // Money arriving while the player still stands there is drained, but the banknotes that
    // ended on their own come back only after the player has left once.
    SetMoney(30);
    // 30 money lasts about 5 steps, so the wallet is empty well before the check.
    Step(20);
    EXPECT_DOUBLE_EQ(Money(), 0.0);
    EXPECT_EQ(a->tempMoneyBreak.size(), flown);
    WalkAway();
    Step(2);
    EXPECT_FALSE(a->HoldsMoneyRoutine());
    // 60 + 30 is paid, so 210 is still owed and this is plenty.
    SetMoney(1000);
    StandOn(a);
    ASSERT_TRUE(RunUntil([&] { return a->bIsUnlock; }, 2.0f, kStep));
    EXPECT_TRUE(a->tempMoneyBreak.empty()) << "every banknote goes when the pad unlocks";
    // Gives the destruction a frame to take effect before the reference is checked.
    Step();
    EXPECT_FALSE(first) << "destroyed, not only hidden";
}

TEST_F(BaseUnlockerTest, UnlockingRunsTheSceneReactionsAndSwapsTheLooks) {
    Begin();
    a = Pad("PadA", 0);
    // The price is 30, and the last argument is the 3 task points counted after the unlock.
    unlocks->entries = {Row(a, "Desk", 10, 3)};
    levels->levels = {Level(1, 100, 0)};
    GameObject* desk = shop().CreateObject("Desk");
    auto* probe = desk->AddComponent<UnlockProbe>();
    GameObject* sign = shop().CreateObject("Sign");
    sign->SetActive(false);
    GameObject* opened = shop().CreateObject("Opened");
    GameObject* plain = shop().CreateObject("Plain");
    GameObject* closed = shop().CreateObject("Closed");
    // One reaction calls a registered component operation, the other shows a game object that
    // starts hidden.
    a->OnUnlocked = {SceneCall{Ref<Object>(probe), "OnUnlock"}, SceneCall{Ref<Object>(sign), "Show"}};
    a->unlockedObjects = {opened};
    a->unlockedObjectsWithoutAnimation = {plain};
    a->lockedObjects = {closed};
    a->bIsNeedSaveData = true;
    Finish();
    Step();
    // Both objects were created active, so it is the locked pad that hid them during setup.
    EXPECT_FALSE(opened->activeSelf());
    EXPECT_FALSE(plain->activeSelf());
    EXPECT_TRUE(closed->activeSelf());

    SetMoney(100);
    // 30 money over one second takes about 50 steps.
    Stand(a, 60);
    ASSERT_TRUE(a->bIsUnlock);
    EXPECT_EQ(probe->unlocks, 1);
    EXPECT_TRUE(sign->activeSelf());
    EXPECT_TRUE(opened->activeSelf());
    EXPECT_TRUE(plain->activeSelf());
    EXPECT_FALSE(closed->activeSelf());
    EXPECT_EQ(levels->currentTaskCount, 3) << "the pad's task points (no star template: added at once)";
    // A pad that keeps its object loses only its floor marking and collider.
    EXPECT_TRUE(a->gameObject()->activeSelf());
    EXPECT_FALSE(a->basePlane->activeSelf());
    EXPECT_FALSE(a->GetComponent<Collider>()->enabled());
    Step(30);
    EXPECT_EQ(probe->unlocks, 1) << "the reactions run once";
}

TEST_F(BaseUnlockerTest, TheArrowPointsOnceAtAnActivePadThePlayerCanAfford) {
    Begin();
    // The arrow has to exist before Finish, while the shop is still being put together.
    auto* arrow = shop().CreateObject("Arrow")->AddComponent<ArrowIndicator3D>();
    a = Pad("PadA", 0);
    b = Pad("PadB", 6);
    unlocks->entries = {Row(a, "Rack", 100), Row(b, "Desk", 10)};
    levels->levels = {Level(1, 100, 0)};
    Finish();
    Step();
    // The arrow targets a child of the pad, so the parent is what identifies the pad. No target
    // gives null.
    auto pointedAt = [&]() -> Transform* {
        Transform* t = arrow->target.Get();
        return t ? t->parent() : nullptr;
    };

    // One short of the price of 300. No frame runs before the check, so the pad reacts to the
    // change of money itself.
    SetMoney(299);
    EXPECT_EQ(arrow->target.Get(), nullptr) << "not yet affordable";
    SetMoney(300);
    EXPECT_EQ(pointedAt(), a->transform());
    EXPECT_TRUE(a->TargetUpdated);
    EXPECT_FALSE(b->TargetUpdated) << "the second row's turn has not come";

    // Clears the arrow, so that a target seen after the next change of money could only be a new
    // one.
    arrow->RemoveTarget();
    SetMoney(400);
    EXPECT_EQ(arrow->target.Get(), nullptr) << "a pad is pointed at once per run";

    // Paying 300 of the 400 leaves 100, which covers the second pad's price of 30.
    StandOn(a);
    ASSERT_TRUE(RunUntil([&] { return a->bIsUnlock; }, 2.0f, kStep));
    RunFor(0.5f, kStep);  // the next pad pops in and checks the wallet
    EXPECT_EQ(pointedAt(), b->transform());
    // Unlocks the pad directly, without a payment, to look only at what happens to the arrow.
    b->OnUnlock();
    EXPECT_EQ(arrow->target.Get(), nullptr) << "an unlocked pad takes the arrow away";
}

}  // namespace
