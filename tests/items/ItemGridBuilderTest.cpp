/*
 * Checks how a grid builder turns its pattern type, spacing and parent transform into a list of
 * slot transforms. Each test sets fields on a builder sitting on a fresh rack object, calls
 * BuildSelectedPattern, then reads the slots back from gridData.transforms, mostly as world
 * positions. The order of that list is checked as well as its contents, so reordering the
 * builder's loops breaks tests here even when the same places are filled. The last test covers the
 * refusals, where an error is logged and the earlier slots stay.
 */
#include "items/ItemGridBuilder.h"

#include "support/EngineFixture.h"

namespace {

class ItemGridBuilderTest : public EngineTest {
protected:
    ItemGridBuilder* builder = nullptr;
    GameObject* parent = nullptr;
    // The base set-up has to come first, because the rack is created in its scene. The rack is
    // both the builder's owner and the slots' parent, with nothing else below it, so its child
    // count equals the number of slots.
    void SetUp() override {
        EngineTest::SetUp();
        parent = scene().CreateObject("Rack");
        builder = parent->AddComponent<ItemGridBuilder>();
        builder->parentTransform = parent->transform();
        builder->gridData.scale = {1, 1, 1};
    }
    // These are world positions. With the rack left at the origin and unrotated they equal the
    // grid's local offsets, which lets the tests compare against plain multiples of the spacing.
    std::vector<glm::vec3> Positions() {
        std::vector<glm::vec3> out;
        for (auto& t : builder->gridData.transforms) out.push_back(t->position());
        return out;
    }
};

TEST_F(ItemGridBuilderTest, EveryPatternHasItsSlotCount) {
    const std::pair<GridPatternType, std::size_t> cases[] = {
        {GridPatternType::Cube, 27},          {GridPatternType::Cube_2, 12},
        {GridPatternType::Pyramid3D, 7},      {GridPatternType::Doubleline, 6},
        {GridPatternType::VerticalSingleLine, 4}, {GridPatternType::Square, 4},
        {GridPatternType::HorizontalSingleLine, 4}, {GridPatternType::SixSingleLine, 6},
        {GridPatternType::FiveSingleLine, 5}, {GridPatternType::Single, 1},
        {GridPatternType::Cross, 3},          {GridPatternType::Wedge, 25},
        {GridPatternType::MoneyBoxPair, 75},
    };
    // One builder goes through the whole table without being reset, so each pass also tests the
    // clean-up of the one before. If Cube's 27 slots were still attached when Cube_2 adds its 12,
    // the child count would read 39.
    for (auto [type, count] : cases) {
        builder->gridData.selectedPatternType = type;
        builder->BuildSelectedPattern();
        EXPECT_EQ(builder->gridData.transforms.size(), count) << GridPatternTypeName(type);
        EXPECT_EQ(parent->transform()->childCount(), count) << "a rebuild replaces the slots";
    }
}

TEST_F(ItemGridBuilderTest, PyramidSlotsFollowLayerRowColumnOrder) {
    builder->gridData.selectedPatternType = GridPatternType::Pyramid3D;
    builder->BuildSelectedPattern();
    // Columns are 1.5 apart on x and layers 2 apart on y. The layers hold 4, 2 and 1 slots, which
    // makes the 7 of the count table.
    const std::vector<glm::vec3> expected = {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}, {4.5f, 0, 0},
                                             {1.5f, 2, 0}, {3, 2, 0}, {3, 4, 0}};
    EXPECT_EQ(Positions(), expected);
}

TEST_F(ItemGridBuilderTest, CopiesLaidForwardComeAfterTheFirst) {
    builder->gridData.forwardLayerCount = 2;
    builder->BuildSelectedPattern();
    auto pos = Positions();
    // Stops the test here on a short list, since the loop below reads up to index 53.
    ASSERT_EQ(pos.size(), 54u);
    for (std::size_t i = 0; i < 27; ++i) EXPECT_EQ(pos[i + 27], pos[i] + glm::vec3(0, 0, 3)) << i;
    // Rows run along z: the second slot of the first row is one column over on x.
    EXPECT_EQ(pos[1], glm::vec3(1.5f, 0, 0));
    EXPECT_EQ(pos[3], glm::vec3(0, 0, 1.5f));
}

TEST_F(ItemGridBuilderTest, WedgeBottomIsOneSlotAtColumnFour) {
    builder->gridData.selectedPatternType = GridPatternType::Wedge;
    builder->BuildSelectedPattern();
    auto pos = Positions();
    // Column 4 at a spacing of 1.5 gives x = 6. The next slot is already at y = 2, so the bottom
    // layer holds just this one.
    EXPECT_EQ(pos[0], glm::vec3(6, 0, 0));
    EXPECT_EQ(pos[1].y, 2.0f);
    std::size_t top = 0;
    // The comparison adds 0 or 1. Height 8 is layer 4 at a spacing of 2, and its 9 slots plus the
    // single bottom one leave 15 of the 25 for the layers between.
    for (auto& p : pos) top += p.y == 8.0f;
    EXPECT_EQ(top, 9u);
}

TEST_F(ItemGridBuilderTest, SlotsFollowParentPlacementAndTemplate) {
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    GameObject* tmpl = Engine::Get().assetScene().CreateObject("EmptyObject");
    builder->blockPrefab = tmpl;
    builder->gridData.selectedPatternType = GridPatternType::HorizontalSingleLine;
    builder->gridData.scale = {0.5f, 0.5f, 0.5f};
    builder->BuildSelectedPattern();
    Transform* second = builder->gridData.transforms[1].Get();
    // The second slot is 1.5 along the row, so 10 + 1.5 = 11.5. The slot scale of 0.5 changes the
    // slot's size but not the spacing, which would otherwise give 10.75.
    EXPECT_NEAR(second->position().x, 11.5f, 1e-5f) << "rows run along the parent's local z, now world x";
    EXPECT_EQ(second->parent(), parent->transform());
    EXPECT_EQ(second->name(), "EmptyObject");
    EXPECT_NEAR(second->lossyScale().x, 0.5f, 1e-6f);
}

// A stack's slots are built when it first starts, which for a stack behind an unlock pad is
// while its object grows in from a zero scale: the slots must land at their places once it
// has grown, not at NaN (goods seated there drew as a screen-filling smear).
TEST_F(ItemGridBuilderTest, SlotsBuiltWhileTheParentIsScaledToZeroLandInPlace) {
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    builder->gridData.selectedPatternType = GridPatternType::HorizontalSingleLine;
    builder->BuildSelectedPattern();
    // Taken as values before the rebuild below replaces these slots, to serve as the reference.
    const std::vector<glm::vec3> atRest = Positions();
    parent->transform()->SetLocalScale({0, 0, 0});
    builder->BuildSelectedPattern();
    parent->transform()->SetLocalScale({1, 1, 1});
    const std::vector<glm::vec3> grown = Positions();
    ASSERT_EQ(grown.size(), atRest.size());
    for (std::size_t i = 0; i < grown.size(); ++i)
        EXPECT_LT(glm::distance(grown[i], atRest[i]), 1e-4f) << "slot " << i << " at " << grown[i].x << "," << grown[i].y << "," << grown[i].z;
}

TEST_F(ItemGridBuilderTest, MissingParentOrPatternLogsAndBuildsNothing) {
    builder->BuildSelectedPattern();
    ASSERT_EQ(builder->gridData.transforms.size(), 27u);
    Log::Capture cap;
    builder->gridData.selectedPatternType = static_cast<GridPatternType>(42);
    builder->BuildSelectedPattern();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Pattern not found: 42"));
    EXPECT_EQ(builder->gridData.transforms.size(), 27u) << "nothing destroyed either";
    // The pattern is still the unknown 42 here, so the missing parent has to be reported even when
    // the pattern is bad too.
    builder->parentTransform = nullptr;
    builder->BuildSelectedPattern();
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "Parent transform not assigned."));
}

}  // namespace
