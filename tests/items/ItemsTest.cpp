/*
 * Tests the catalogue's lookups and stamping, and how a single good shows its looks. Catalogue
 * rows point to templates in the asset scene; stamping writes kind, price and icon into those
 * templates, and clones made afterwards carry them. A clone's appearance follows from its level,
 * batch and look type, which take effect when ShowObjects is called. Variants are instead picked
 * on the first frame, and the stink effect is switched by its own calls.
 */
#include "items/Items.h"

#include "items/ItemsFixture.h"
#include "render/Material.h"
#include "render/Materials.h"
#include "util/Random.h"

namespace {

using ItemCatalogueTest = ItemsTest;
using ItemLookTest = ItemsTest;

// Lookups stop at the first matching row, so Apple gives 5 and not 9. Stamping walks all rows in
// order and overwrites: "Red" first becomes an Apple at 5 and then a Banana at 3. A kind without a
// row yields null, 0 or an empty string.
TEST_F(ItemCatalogueTest, LookupsUseTheFirstRowAndStampingTheLast) {
    Items* red = ItemTemplate(ItemType::None, "Red");
    Items* other = ItemTemplate(ItemType::None, "Other");
    Catalogue({{ItemType::Apple, 5, "icon:star", red->gameObject()},
               {ItemType::Apple, 9, "icon:heart", other->gameObject()},
               {ItemType::Banana, 3, "icon:gift", red->gameObject()}});
    EXPECT_EQ(catalogue->GetItemPrefab(ItemType::Apple), red->gameObject());
    EXPECT_EQ(catalogue->GetItemPrice(ItemType::Apple), 5);
    EXPECT_EQ(catalogue->GetItemSprite(ItemType::Apple), "icon:star");
    EXPECT_EQ(catalogue->GetItemPrefab(ItemType::Milk), nullptr);
    EXPECT_EQ(catalogue->GetItemPrice(ItemType::Milk), 0);
    EXPECT_EQ(catalogue->GetItemSprite(ItemType::Milk), "");

    catalogue->SetAllVelus();
    // "Red" is listed twice: the later row wins.
    EXPECT_EQ(red->itemType, ItemType::Banana);
    EXPECT_EQ(red->price, 3.0f);
    EXPECT_EQ(red->icon, "icon:gift");
    EXPECT_EQ(other->itemType, ItemType::Apple);
    EXPECT_EQ(other->price, 9.0f);
    // Clones carry the stamped values.
    Items* clone = Instantiate(other);
    EXPECT_EQ(clone->itemType, ItemType::Apple);
    EXPECT_EQ(clone->price, 9.0f);
}

// Stamping ends at the first template that lacks an Items component, with one error naming the
// kind. Rows already stamped keep their values; nothing is rolled back.
TEST_F(ItemCatalogueTest, TemplateWithoutItemsStopsTheStamping) {
    Items* first = ItemTemplate(ItemType::None, "First");
    Items* last = ItemTemplate(ItemType::None, "Last");
    GameObject* bare = assets().CreateObject("Bare");
    Catalogue({{ItemType::Apple, 5, "", first->gameObject()},
               {ItemType::Milk, 4, "", bare},
               {ItemType::Soda, 6, "", last->gameObject()}});
    Log::Capture log;
    catalogue->SetAllVelus();
    EXPECT_EQ(first->itemType, ItemType::Apple);
    EXPECT_EQ(last->itemType, ItemType::None) << "rows after the broken one are not stamped";
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.ContainsSubstring("Milk"));
}

// Which looks of a two-level good are shown.
struct Shown {
    // The field order must match the braces in ShownOf and in the case table. The flags hold each
    // object's own switch, not whether it is visible through its parents.
    bool level0, crate0, single0, level1, crate1, single1;
    bool operator==(const Shown&) const = default;
};
// Needs an item with at least two levels and a batch in each, since the indices are not checked.
Shown ShownOf(Items* item) {
    auto on = [](const Ref<GameObject>& g) { return g->activeSelf(); };
    const Level& a = item->levels[0];
    const Level& b = item->levels[1];
    return {on(a.perentGameObj), on(a.Batches[0].batchObjects), on(a.Batches[0].nonBatchObjects),
            on(b.perentGameObj), on(b.Batches[0].batchObjects), on(b.Batches[0].nonBatchObjects)};
}

TEST_F(ItemLookTest, ShowObjectsShowsExactlyTheChosenLook) {
    World(2);
    Items* item = NewItem(ItemType::Apple);
    struct Case {
        int level;
        ItemsLevelType type;
        // The cases run in order on one item, so each row includes what earlier rows left behind.
        // Level 1 starts with both looks on, untouched until the third case, while level 0 keeps
        // crate off and single on from the second case.
        Shown shown;
    } cases[] = {
        {0, ItemsLevelType::Batch, {true, true, false, false, true, true}},
        {0, ItemsLevelType::NonBatch, {true, false, true, false, true, true}},
        {1, ItemsLevelType::Batch, {false, false, true, true, true, false}},
        {1, ItemsLevelType::NonBatch, {false, false, true, true, false, true}},
    };
    for (const Case& c : cases) {
        item->visibilityLevel = c.level;
        item->itemsLevelType = c.type;
        item->ShowObjects();
        EXPECT_EQ(ShownOf(item), c.shown) << "level " << c.level << " type " << static_cast<int>(c.type);
    }
    // The hidden parent of a level keeps the looks inside it out of sight.
    EXPECT_FALSE(item->levels[0].Batches[0].nonBatchObjects->activeInHierarchy());
}

// Both bad calls ask for the crate while the single look is showing, so a call that ignored the
// bounds would flip the recorded flags. With one level and one batch, only index 0 is valid for
// either.
TEST_F(ItemLookTest, InvalidLevelOrBatchWarnsAndKeepsTheLook) {
    World(1);
    Items* item = NewItem(ItemType::Apple);
    item->itemsLevelType = ItemsLevelType::NonBatch;
    item->ShowObjects();
    const bool single = item->levels[0].Batches[0].nonBatchObjects->activeSelf();
    const bool crate = item->levels[0].Batches[0].batchObjects->activeSelf();
    Log::Capture log;
    item->visibilityLevel = 1;
    item->itemsLevelType = ItemsLevelType::Batch;
    item->ShowObjects();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Invalid visibilityLevel: 1"));
    item->visibilityLevel = 0;
    item->currentBatch = 3;
    item->ShowObjects();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Invalid currentBatch: 3"));
    EXPECT_EQ(item->levels[0].Batches[0].nonBatchObjects->activeSelf(), single);
    EXPECT_EQ(item->levels[0].Batches[0].batchObjects->activeSelf(), crate);
}

TEST_F(ItemLookTest, LevelsFromFourAreTintedWithFreshCopiesAndAtlasStaysShared) {
    Items* fruit = ItemTemplate(ItemType::Apple, "Fruit", 5, "AppleRed");
    Items* atlas = ItemTemplate(ItemType::Soda, "Can", 5, "ItemsAtlas");
    Catalogue({{ItemType::Apple, 5, "", fruit->gameObject()}, {ItemType::Soda, 5, "", atlas->gameObject()}});
    Hub();
    const Color gold(1.0f, 0.8f, 0.1f, 1.0f);
    // Saved before any tinting, so that a write to the shared library material would show up as a
    // difference.
    const Color libraryRed = Materials::Get("AppleRed")->color();

    Items* item = NewItem(ItemType::Apple);
    item->materialColor = gold;
    item->itemsLevelType = ItemsLevelType::NonBatch;
    item->visibilityLevel = 3;
    item->ShowObjects();
    auto* r3 = item->levels[3].Batches[0].nonBatchObjects->GetComponent<MeshRenderer>();
    EXPECT_EQ(r3->sharedMaterial(), Materials::Get("AppleRed")) << "level 3 keeps its own material";

    item->visibilityLevel = 4;
    item->ShowObjects();
    auto* r4 = item->levels[4].Batches[0].nonBatchObjects->GetComponent<MeshRenderer>();
    // Holding this pointer keeps the first copy alive. Otherwise the next copy could be allocated
    // at the same address and the comparison below would fail by chance.
    std::shared_ptr<Material> first = r4->sharedMaterial();
    EXPECT_NE(first, Materials::Get("AppleRed"));
    EXPECT_EQ(first->GetColor("_BaseColor"), gold);
    EXPECT_EQ(Materials::Get("AppleRed")->color(), libraryRed) << "the shared material is untouched";
    item->ShowObjects();
    EXPECT_NE(r4->sharedMaterial(), first) << "every call makes a fresh copy";
    // The second copy is made from an already tinted one, so a suffix added on each call would
    // make the name grow.
    EXPECT_EQ(r4->sharedMaterial()->name(), first->name()) << "copies of copies keep one name";

    Items* can = NewItem(ItemType::Soda);
    can->materialColor = gold;
    can->visibilityLevel = 4;
    can->ShowObjects();
    // A look that uses ItemsAtlas keeps the library material even at level 4, so the gold set
    // above has no effect.
    EXPECT_EQ(can->levels[4].Batches[0].batchObjects->GetComponent<MeshRenderer>()->sharedMaterial(),
              Materials::Get("ItemsAtlas"));
    EXPECT_EQ(Materials::Get("ItemsAtlas")->color(), Color::White());
}

TEST_F(ItemLookTest, TintWithoutRendererWarns) {
    World(5);
    Items* item = NewItem(ItemType::Apple);
    item->visibilityLevel = 4;
    // The renderer must be gone before ShowObjects runs in this same frame, hence the immediate
    // destroy. Five levels are needed because lower ones never look for a renderer to tint.
    scene().DestroyImmediate(item->levels[4].Batches[0].batchObjects->GetComponent<MeshRenderer>());
    Log::Capture log;
    item->ShowObjects();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "MeshRenderer not found."));
    EXPECT_TRUE(item->levels[4].Batches[0].batchObjects->activeSelf()) << "the look is still shown, untinted";
}

TEST_F(ItemLookTest, EachGoodShowsOneRandomVariantOnItsFirstFrame) {
    World(1);
    Items* tmpl = catalogue->GetItemPrefab(ItemType::Apple)->GetComponent<Items>();
    for (int v = 0; v < 3; ++v)
        tmpl->objectsVisible.emplace_back(assets().CreateObject("Variant" + std::to_string(v), tmpl->transform()));
    std::vector<int> seen(3, 0);
    // A fixed seed makes the run repeatable. If the three variants are equally likely, 30 goods
    // miss one of them with a chance of about 3 * (2/3)^30, or 0.00002.
    Random::Seed(7);
    for (int n = 0; n < 30; ++n) {
        Items* item = NewItem(ItemType::Apple);
        // The variant is chosen on the good's first frame, so reading the flags before this would
        // be too early.
        Frame();
        int shown = 0;
        for (int v = 0; v < 3; ++v)
            if (item->objectsVisible[static_cast<std::size_t>(v)]->activeSelf()) {
                ++shown;
                ++seen[static_cast<std::size_t>(v)];
            }
        EXPECT_EQ(shown, 1);
    }
    for (int v = 0; v < 3; ++v) EXPECT_GT(seen[static_cast<std::size_t>(v)], 0) << "variant " << v;
}

TEST_F(ItemLookTest, StinkEffectPlaysAndStops) {
    World(1);
    Items* item = NewItem(ItemType::Apple);
    auto* smoke = scene().CreateObject("Smoke", item->transform())->AddComponent<ParticleSystem>();
    // With automatic start off, the effect can only be playing because of the call below.
    smoke->playOnAwake = false;
    item->stinkParticaleSystem = smoke;
    item->StinkParticleSystemPlay();
    EXPECT_TRUE(smoke->isPlaying());
    item->StinkParticleSystemStop();
    // Checks emission only, so particles already in the air do not matter.
    EXPECT_FALSE(smoke->isEmitting());
}

}  // namespace
