// Trolley bays: the slots built from the grid and filled with fresh trolleys, the front
// trolley handed out, a returned trolley parked at the front while the others move back,
// the saved unlock state, the failures of a badly set-up bay, and the hub's choice of bay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/TrollyFixture.h"
#include "log/Log.h"

namespace {

class TrollyAreaTest : public TrollyTest {
protected:
    GameManager* hub = nullptr;

    // A hub and one bay built together; the bay wakes with them.
    TrollyArea* HubAndArea(int capacity = kSlots, int slots = kSlots, bool unlocked = false) {
        // Nothing wakes until EndBatch, so the unlock flag and the hub's list are in place before
        // the bay reads its state.
        scene().BeginBatch();
        hub = scene().CreateObject("GameManager")->AddComponent<GameManager>();
        TrollyArea* area = AddArea("TrollyArea", {0, 0, 0}, capacity, slots);
        area->bIsUnlocked = unlocked;
        hub->trollyAreas.emplace_back(area);
        scene().EndBatch();
        return area;
    }
};

TEST_F(TrollyAreaTest, UnlockingBuildsTheSlotsAndParksAFullRow) {
    TrollyArea* area = HubAndArea();
    Frame();
    EXPECT_FALSE(area->gameObject()->activeSelf()) << "a locked bay hides itself";
    EXPECT_EQ(area->parkedCount(), 0);

    area->OnUnlock();
    EXPECT_TRUE(area->gameObject()->activeSelf());
    // Ten slots come from AddArea's two layers of the five-in-a-line pattern, 2 x 5.
    ASSERT_EQ(area->trollySlots.size(), 10u);
    EXPECT_EQ(area->parkedCount(), 10);
    // SlotIndices walks the trolleys in list order and gives -1 for one outside the slots, so this
    // checks both that all are seated and that list order equals slot order.
    EXPECT_EQ(SlotIndices(area), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (const auto& t : area->currentTrollys) {
        EXPECT_TRUE(t->bInArea);
        EXPECT_FALSE(t->bHasColletedByCustomer);
        EXPECT_FALSE(t->bHasColletedByPlayer);
        // A trolley is a child of its slot, so a zero local position means it stands exactly on
        // it.
        EXPECT_EQ(t->transform()->localPosition(), glm::vec3(0.0f));
    }
    EXPECT_NE(area->transform()->Find("EmptyTrollySlot"), nullptr) << "the slot template";
    EXPECT_FALSE(area->CanReceive());
    EXPECT_TRUE(area->CanGive());
    EXPECT_EQ(area->GetFirstEmptySlot(), nullptr);
    EXPECT_EQ(area->GetLastEmptySlot(), nullptr);
}

TEST_F(TrollyAreaTest, ASecondUnlockKeepsTheRowItHas) {
    TrollyArea* area = HubAndArea();
    Frame();
    area->OnUnlock();
    // A copy of the references, so the later comparison is by identity: a row rebuilt with ten new
    // trolleys would fail even though the count matches.
    const auto before = area->currentTrollys;
    area->OnUnlock();
    Frame();
    EXPECT_EQ(area->currentTrollys, before);
    EXPECT_EQ(TrollysInScene(), 10);
}

TEST_F(TrollyAreaTest, TheUnlockIsSavedAndAnUnlockedBayRefillsAtEveryStart) {
    TrollyArea* area = HubAndArea();
    Frame();
    area->OnUnlock();
    // Shoppers take some; the number parked is not kept.
    area->GiveTrolly();
    // Eight trolleys are left here, so the ten found after the restart must come from a refill and
    // not from a saved count.
    area->GiveTrolly();

    // Reset discards the first scene, so area and hub must not be used below. The key-value store
    // is a separate singleton and carries the unlock over; SetUp and TearDown empty it between
    // tests.
    Engine::Get().Reset();
    Engine::Get().NewScene("Restart");
    TrollyWorld fresh;  // the templates went with the old engine
    scene().BeginBatch();
    // Nothing here sets bIsUnlocked on the new bay; the saved value has to open it.
    TrollyArea* again = fresh.AddArea("TrollyArea", {0, 0, 0});
    scene().EndBatch();
    Frame();
    EXPECT_TRUE(again->bIsUnlocked);
    EXPECT_TRUE(again->gameObject()->activeSelf());
    EXPECT_EQ(again->parkedCount(), 10);
}

TEST_F(TrollyAreaTest, ShoppersGetTheFrontTrolleyAndTheOthersStayPut) {
    TrollyArea* area = HubAndArea(kSlots, kSlots, true);
    Frame();
    ASSERT_EQ(area->parkedCount(), 10);
    const glm::vec3 frontPlace = area->trollySlots[0]->position();
    // Copied before the first handout, because GiveTrolly shortens currentTrollys and its indices
    // then no longer match the original row.
    const auto row = area->currentTrollys;

    TrollyController* first = area->GiveTrolly();
    EXPECT_EQ(first, row[0].Get());
    EXPECT_EQ(first->transform()->parent(), nullptr) << "out of the row";
    EXPECT_EQ(first->transform()->position(), frontPlace) << "where it stood";
    EXPECT_TRUE(first->bHasColletedByPlayer);
    TrollyController* second = area->GiveTrolly();
    EXPECT_EQ(second, row[1].Get());
    // The list closes up but the trolleys do not move: entry 0 now sits in slot 2. Slots 0 and 1
    // are free, which makes them the first and last empty ones.
    EXPECT_EQ(SlotIndices(area), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(area->GetFirstEmptySlot(), area->trollySlots[0].Get());
    EXPECT_EQ(area->GetLastEmptySlot(), area->trollySlots[1].Get());
}

TEST_F(TrollyAreaTest, AReturnedTrolleyIsParkedFreshAtTheFrontAndTheRowMovesBack) {
    TrollyArea* area = HubAndArea(kSlots, kSlots, true);
    Frame();
    area->GiveTrolly();
    area->GiveTrolly();
    const auto eight = area->currentTrollys;

    area->AddTrolly();
    ASSERT_EQ(area->parkedCount(), 9);
    // Seating follows the list index. The new trolley takes slot 0, eight[0] goes from slot 2 to
    // slot 1 and eight[7] from slot 9 to slot 8, so slot 9 is the single free one.
    EXPECT_EQ(SlotIndices(area), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    for (std::size_t k = 0; k < eight.size(); ++k) EXPECT_EQ(area->currentTrollys[k + 1], eight[k]);
    EXPECT_TRUE(area->currentTrollys[0]->bInArea);
    EXPECT_EQ(area->GetLastEmptySlot(), area->trollySlots[9].Get());

    area->AddTrolly();
    area->AddTrolly();  // full: nothing more is parked or left lying around
    Frame();
    EXPECT_EQ(area->parkedCount(), 10);
    // The count covers hidden trolleys too, so a surplus one that was merely switched off would
    // show up as a thirteenth.
    EXPECT_EQ(TrollysInScene(), 12) << "ten parked and the two given out";
}

TEST_F(TrollyAreaTest, WithFewerSlotsThanRoomTheLastTrolleyFallsOffTheRow) {
    TrollyArea* area = HubAndArea(4, 3, true);
    // Opened after the batch has ended, so the warning must come from the frame that starts the
    // bay, not from its waking.
    Log::Capture log;
    Frame();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "TrollyArea: Not enough slots (3) for max capacity (4)"));
    EXPECT_EQ(area->parkedCount(), 3);
    Frame();
    EXPECT_EQ(TrollysInScene(), 3) << "a trolley with no slot is not left standing";

    const auto row = area->currentTrollys;
    // Three parked is below the capacity of four, so the bay still accepts one. The newcomer takes
    // slot 0, row[0] and row[1] shift to slots 1 and 2, and row[2] would need a fourth slot that
    // does not exist.
    area->AddTrolly();
    Frame();
    EXPECT_EQ(area->parkedCount(), 3);
    EXPECT_EQ(area->currentTrollys[1], row[0]);
    EXPECT_EQ(area->currentTrollys[2], row[1]);
    // A reference tests false once its object is destroyed; the frame above lets that destruction
    // finish.
    EXPECT_FALSE(row[2]) << "pushed off the end";
    EXPECT_EQ(TrollysInScene(), 3);
}

TEST_F(TrollyAreaTest, ABadlySetUpBayNamesWhatIsMissing) {
    struct Case {
        const char* what;
        bool withTemplate, withGrid;
        LogLevel level;
        const char* message;
    };
    const Case cases[] = {
        {"no grid builder", true, false, LogLevel::Error, "TrollyArea: ItemGridBuilder component not found!"},
        {"no template", false, true, LogLevel::Error, "TrollyArea: Trolly prefab is not assigned!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::Get().Reset();
        Engine::Get().NewScene("Case");
        // A new TrollyWorld for each case, because it caches its template and the pointer would
        // not survive the next Reset.
        TrollyWorld world;
        scene().BeginBatch();
        TrollyArea* area = world.AddArea("TrollyArea", {0, 0, 0}, 10, 10, c.withTemplate, c.withGrid);
        area->bIsUnlocked = true;
        scene().EndBatch();
        // The capture must be open before the frame, since the bay reports its set-up errors while
        // starting.
        Log::Capture log;
        Frame();
        EXPECT_TRUE(log.Contains(c.level, c.message));
        EXPECT_EQ(area->parkedCount(), 0);
    }
    Log::Capture log;
    // The fixture's own template is first built here, in the engine left by the last case.
    // Building it before the loop would leave the cached pointer referring to an engine that has
    // been reset.
    TrollyArea* area = AddArea("Other", {5, 0, 0});
    area->PositionTrolly(Abandoned({5, 0, 0})->gameObject(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "TrollyArea: Attempted to position trolly in null slot!"));
}

TEST_F(TrollyAreaTest, TheHubHandsOutFromTheLastBayThatHasOne) {
    scene().BeginBatch();
    hub = scene().CreateObject("GameManager")->AddComponent<GameManager>();
    TrollyArea* first = AddArea("AreaA", {0, 0, 0});
    TrollyArea* second = AddArea("AreaB", {6, 0, 0}, 2, 2);
    first->bIsUnlocked = second->bIsUnlocked = true;
    // The order of this list decides who gives: the hub searches from the end, so AreaB with its
    // two trolleys is emptied before AreaA is touched.
    hub->trollyAreas = {Ref<TrollyArea>(first), Ref<TrollyArea>(second)};
    scene().EndBatch();
    Frame();

    const auto fromSecond = second->currentTrollys;
    const auto fromFirst = first->currentTrollys;
    EXPECT_EQ(hub->GetTrollyController(), fromSecond[0].Get());
    EXPECT_EQ(hub->GetTrollyController(), fromSecond[1].Get());
    EXPECT_EQ(first->parkedCount(), 10);
    EXPECT_EQ(hub->GetTrollyController(), fromFirst[0].Get()) << "the bay in front gives once the last is empty";
}

TEST_F(TrollyAreaTest, TheHubWarnsWhenNoBayCanGive) {
    scene().BeginBatch();
    hub = scene().CreateObject("GameManager")->AddComponent<GameManager>();
    // The bay is in the scene but not in the hub's list, and the hub still reports that it has
    // none: it does not collect bays by itself.
    TrollyArea* locked = AddArea("AreaA", {0, 0, 0});
    scene().EndBatch();
    Frame();
    {
        Log::Capture log;
        EXPECT_EQ(hub->GetTrollyController(), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "No TrollyAreas available in GameManager."));
    }
    // A listed bay with nothing parked and an empty reference: both must be passed over, and the
    // warning differs from the one for an empty list.
    hub->trollyAreas = {Ref<TrollyArea>(locked), Ref<TrollyArea>()};
    Log::Capture log;
    EXPECT_EQ(hub->GetTrollyController(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "No available trolleys found in any TrollyArea."));
}

}  // namespace
