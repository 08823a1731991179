// The goods templates, the catalogue and the carried-stack slot as the game loads them.
#include "items/ItemsFixture.h"
#include "physics/SpringJoint.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "scene/SceneLoader.h"
#include "ui/Sprite.h"
#include "ui/Sprites.h"

namespace {

// Forgets the loaded templates before and after each test. SetAllVelus writes into the templates
// themselves, so one kept from an earlier test could already carry the values that the next test
// expects to see filled in.
class ItemPrefabsTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        SceneLoader::ForgetPrefabs();
    }
    void TearDown() override {
        SceneLoader::ForgetPrefabs();
        ItemsTest::TearDown();
    }
};

// The order matters: the sprite test picks the apple as index 0 and the cabbage as index 3. Add
// new kinds at the end, or change those indices too.
const ItemType kGoods[] = {ItemType::Apple,  ItemType::Banana,  ItemType::WaterMelon,  ItemType::Cabbage,
                           ItemType::Pumpkin, ItemType::Cake,   ItemType::Chips,       ItemType::Toys,
                           ItemType::ProssesFood, ItemType::Soda, ItemType::Milk,      ItemType::Buger,
                           ItemType::Pizza,  ItemType::RawBuger, ItemType::RawPizza,   ItemType::Dish};

TEST_F(ItemPrefabsTest, CatalogueListsEveryGoodWithItsTemplate) {
    std::vector<std::string> errors;
    GameObject* data = SceneLoader::Prefab("ItemsData", &errors);
    ASSERT_NE(data, nullptr) << (errors.empty() ? "" : errors.front());
    EXPECT_TRUE(errors.empty());
    auto* catalogue = data->GetComponent<ItemsData>();
    ASSERT_NE(catalogue, nullptr);
    // Together with the lookups below, the equal count means one row per kind: a doubled or extra
    // row would make the list longer than kGoods.
    ASSERT_EQ(catalogue->entries.size(), std::size(kGoods));
    for (ItemType kind : kGoods) {
        GameObject* prefab = catalogue->GetItemPrefab(kind);
        ASSERT_NE(prefab, nullptr) << ItemTypeName(kind);
        EXPECT_EQ(prefab->name(), "Item_" + ItemTypeName(kind));
        EXPECT_FALSE(catalogue->GetItemSprite(kind).empty()) << ItemTypeName(kind);
    }
    EXPECT_GT(catalogue->GetItemPrice(ItemType::Apple), 0);
    // A kind without goods of its own costs 0. It is asked for before the log capture starts, so
    // the capture covers SetAllVelus alone.
    EXPECT_EQ(catalogue->GetItemPrice(ItemType::StinkItems), 0);
    Log::Capture log;
    catalogue->SetAllVelus();
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // SetAllVelus has to copy the catalogue's rows into the Items component of each template. The
    // price is a whole number in the catalogue and a float on the item, hence the cast.
    for (ItemType kind : kGoods) {
        Items* item = catalogue->GetItemPrefab(kind)->GetComponent<Items>();
        EXPECT_EQ(item->itemType, kind);
        EXPECT_EQ(item->price, static_cast<float>(catalogue->GetItemPrice(kind)));
        EXPECT_EQ(item->icon, catalogue->GetItemSprite(kind));
    }
}

// Share of opaque pixels and the mean colour of those in a sprite's region.
struct IconLook {
    float opaque = 0;
    glm::vec3 mean{0.0f};
};
// Walks the sprite's rectangle within its texture, where x and y are the corner and z and w the
// width and height. The end bounds are exclusive, so pixels of a neighbouring cell are not
// counted.
IconLook LookOf(const Sprite& s) {
    IconLook look;
    const auto& px = s.texture->pixels();
    const int w = s.texture->width();
    int count = 0, total = 0;
    for (int y = static_cast<int>(s.pixelRect.y); y < static_cast<int>(s.pixelRect.y + s.pixelRect.w); ++y)
        for (int x = static_cast<int>(s.pixelRect.x); x < static_cast<int>(s.pixelRect.x + s.pixelRect.z); ++x) {
            // Pixels are four bytes each, stored row by row. In a texture 64 wide, pixel (2, 1)
            // starts at byte (1 * 64 + 2) * 4 = 264.
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            ++total;
            // Pixels with alpha below 200 still count towards the total but not towards the
            // colour, so soft edges lower the opaque share without tinting the mean.
            if (p[3] < 200) continue;
            ++count;
            look.mean += glm::vec3(p[0], p[1], p[2]) / 255.0f;
        }
    look.opaque = static_cast<float>(count) / static_cast<float>(total);
    // With no opaque pixel the mean stays black instead of being divided by zero.
    if (count) look.mean /= static_cast<float>(count);
    return look;
}

// Price tags, pads and order bubbles show the catalogue's sprite: each kind's own model.
TEST_F(ItemPrefabsTest, CatalogueSpritesShowEachGoodsOwnModel) {
    std::vector<std::string> errors;
    GameObject* data = SceneLoader::Prefab("ItemsData", &errors);
    ASSERT_NE(data, nullptr) << (errors.empty() ? "" : errors.front());
    auto* catalogue = data->GetComponent<ItemsData>();
    ASSERT_NE(catalogue, nullptr);
    catalogue->SetAllVelus();
    std::vector<glm::vec3> means;
    for (ItemType kind : kGoods) {
        const std::string name = catalogue->GetItemSprite(kind);
        EXPECT_EQ(name, "item:" + ItemTypeName(kind));
        std::shared_ptr<Sprite> s = Sprites::ByName(name);
        ASSERT_NE(s, nullptr) << name;
        ASSERT_NE(s->texture, nullptr) << name;
        const IconLook look = LookOf(*s);
        EXPECT_GT(look.opaque, 0.15f) << name << " is (nearly) blank";
        EXPECT_LT(look.opaque, 0.95f) << name << " fills its whole cell";
        // Pushed once per kind in kGoods order. The assertions above leave the test instead of
        // skipping a kind, so the indices used after the loop stay right.
        means.push_back(look.mean);
    }
    // The apple is red, the cabbage green: colours come from the model's materials.
    const glm::vec3 apple = means[0], cabbage = means[3];
    // Channels run from 0 to 1, so the margin of 0.1 is about 25 steps of a byte. A grey or white
    // picture fails it.
    EXPECT_GT(apple.r, apple.g + 0.1f);
    EXPECT_GT(cabbage.g, cabbage.r);
    // Asking again gives the same picture, not a new drawing.
    EXPECT_EQ(Sprites::ByName("item:Apple"), Sprites::ByName("item:Apple"));
}

TEST_F(ItemPrefabsTest, EveryGoodHasItsLooksAndShowsEachOne) {
    for (ItemType kind : kGoods) {
        const std::string name = "Item_" + ItemTypeName(kind);
        std::vector<std::string> errors;
        GameObject* prefab = SceneLoader::Prefab(name, &errors);
        ASSERT_NE(prefab, nullptr) << name << ": " << (errors.empty() ? "" : errors.front());
        EXPECT_TRUE(errors.empty()) << name;
        Items* tmpl = prefab->GetComponent<Items>();
        ASSERT_NE(tmpl, nullptr) << name;
        ASSERT_GE(tmpl->levels.size(), 5u) << name << ": levels up to the first tinted one";
        EXPECT_TRUE(tmpl->stinkParticaleSystem) << name;
        // Fails only for an apple without variants; the other kinds pass whether their list is
        // empty or not.
        EXPECT_FALSE(tmpl->objectsVisible.empty() && kind == ItemType::Apple) << "apples come in variants";

        // The looks are switched on a clone, which leaves the template as loaded. The same clone
        // then goes through each level and both looks, so every ShowObjects call must also hide
        // what the call before it showed.
        Items* item = Instantiate(tmpl);
        ASSERT_NE(item, nullptr);
        EXPECT_FALSE(item->stinkParticaleSystem->isPlaying()) << name << ": stink waits for the night";
        for (std::size_t l = 0; l < item->levels.size(); ++l) {
            const Level& level = item->levels[l];
            ASSERT_TRUE(level.perentGameObj) << name << " level " << l;
            ASSERT_EQ(level.Batches.size(), 1u) << name << " level " << l;
            const Batches& b = level.Batches[0];
            ASSERT_TRUE(b.batchObjects && b.nonBatchObjects) << name << " level " << l;
            // The clone's references must point into its own hierarchy. If they still pointed at
            // the template, ShowObjects would switch the template's objects and leave the clone
            // unchanged.
            EXPECT_TRUE(b.batchObjects->transform()->IsChildOf(item->transform())) << name << ": the clone's own looks";
            for (ItemsLevelType type : {ItemsLevelType::Batch, ItemsLevelType::NonBatch}) {
                // Both fields choose the look, so they are set before ShowObjects applies them.
                item->visibilityLevel = static_cast<int>(l);
                item->itemsLevelType = type;
                item->ShowObjects();
                GameObject* shown = type == ItemsLevelType::Batch ? b.batchObjects.Get() : b.nonBatchObjects.Get();
                GameObject* hidden = type == ItemsLevelType::Batch ? b.nonBatchObjects.Get() : b.batchObjects.Get();
                // Being active in the hierarchy needs the level's parent object to be on as well,
                // so this covers the parent and the look in one check.
                EXPECT_TRUE(shown->activeInHierarchy()) << name << " level " << l;
                EXPECT_FALSE(hidden->activeInHierarchy()) << name << " level " << l;
                EXPECT_FALSE(shown->GetComponentsInChildren<MeshRenderer>().empty()) << name << " level " << l;
                for (std::size_t o = 0; o < item->levels.size(); ++o) {
                    if (o == l) continue;
                    // Asks for the level object's own switch, so that a level counts as hidden
                    // only when it was itself turned off.
                    EXPECT_FALSE(item->levels[o].perentGameObj->activeSelf()) << name;
                }
                if (static_cast<int>(l) >= Items::kFirstTintedLevel) {
                    // Looks for the renderer on the look object itself, while the check above also
                    // accepts one on a child. Its material must have the item's own colour once
                    // ShowObjects has run.
                    auto* r = shown->GetComponent<MeshRenderer>();
                    ASSERT_NE(r, nullptr) << name << ": a tinted look draws itself";
                    EXPECT_EQ(r->sharedMaterial()->GetColor("_BaseColor"), item->materialColor) << name;
                }
            }
        }
    }
}

// The slot must be free to move for its spring to pull it along: a kinematic body does not answer
// to forces, and gravity would make the carried column sag.
TEST_F(ItemPrefabsTest, CarrySlotIsASpringBody) {
    std::vector<std::string> errors;
    GameObject* slot = SceneLoader::Prefab("CarrySlot", &errors);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(errors.empty());
    auto* rb = slot->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_FALSE(rb->isKinematic);
    EXPECT_NE(slot->GetComponent<SpringJoint>(), nullptr);
}

}  // namespace
