// The shop furniture templates as the game scene uses them: every one loads cleanly with its
// references resolved; a shop rack and a storage shelf whose kind is set once on the
// instance take and give goods through their zones and save under the instance's name; the
// delivery driver walking behind a storage shelf fills it; a desk bills a shopper into its
// own money pile; a money pile placed alone keeps the amount the scene gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "items/ItemsFixture.h"
#include "nav/NavMeshObstacle.h"
#include "scene/SceneLoader.h"
#include "shoppers/ShopperTestScene.h"
#include "staff/TruckWorld.h"

namespace {

const char* const kTemplates[] = {"ShopRack", "StorageShelf", "CashDesk", "MoneyPile",
                                  "Plant",    "Fridge",       "Sign",     "Bench"};

// Loads a scene file made of `objects` (a JSON list) into the active scene, as the game
// scene is loaded; the errors of the load, if any, are returned.
std::vector<std::string> LoadObjects(const std::string& objects) {
    // ctest runs tests side by side in separate processes: one file per process.
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / ("furniture_scene_" + std::to_string(::getpid()) + ".json");
    {
        // The inner scope closes the stream, which flushes the text to disk before the loader
        // opens the file.
        std::ofstream out(file);
        out << "{\"objects\": " << objects << "}";
    }
    std::vector<std::string> errors;
    // Callers compare the returned list with an empty one, so a load that fails without giving a
    // reason must still add an entry or it would pass as a success.
    if (!SceneLoader::LoadSceneFile(file, Engine::Get().scene(), &errors) && errors.empty())
        errors.push_back("the scene did not load");
    std::filesystem::remove(file);
    return errors;
}

// Returns the shared template itself, not an instance. Load errors are reported without stopping,
// so the result can be null and callers check it before use.
GameObject* Template(const std::string& name) {
    std::vector<std::string> errors;
    GameObject* t = SceneLoader::Prefab(name, &errors);
    EXPECT_TRUE(errors.empty()) << name << ": " << (errors.empty() ? "" : errors.front());
    return t;
}

// Empty references count as not shown, so a pile with missing bricks gives a lower number instead
// of crashing.
int ShownBricks(const MoneyBox* pile) {
    return static_cast<int>(std::count_if(pile->bricks.begin(), pile->bricks.end(),
                                          [](const Ref<GameObject>& b) { return b && b->activeSelf(); }));
}

// Matches on the component's identity, so an entry for another component of the same object is not
// accepted. Null means there is no save component or no such entry, and Saves treats that as
// false.
const SaveDataComponent::ComponentDataEntry* SavedEntry(const GameObject* go, const Component* of) {
    const auto* save = go->GetComponent<SaveDataComponent>();
    if (!save) return nullptr;
    for (const auto& e : save->componentEntries)
        if (e.component.Get() == of) return &e;
    return nullptr;
}

// The entry must be switched on and contain every listed field. Extra saved fields are allowed, so
// a template can save more without failing here.
bool Saves(const SaveDataComponent::ComponentDataEntry* e, const std::vector<std::string>& fields) {
    if (!e || !e->saveComponent) return false;
    for (const auto& f : fields)
        if (std::find(e->saveableFields.begin(), e->saveableFields.end(), f) == e->saveableFields.end()) return false;
    return true;
}

// Looks at the colliders on this object only; a trigger on a child does not count.
bool TriggerOnRoot(const GameObject* go) {
    for (const Collider* c : go->GetComponents<Collider>())
        if (c->isTrigger) return true;
    return false;
}

// ---- loading --------------------------------------------------------------------------------

class FurniturePrefabsTest : public ItemsTest {
protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // Templates are dropped before and after a test, so one loaded for an earlier scene is not
        // handed out in the next.
        SceneLoader::ForgetPrefabs();
    }
    void TearDown() override {
        SceneLoader::ForgetPrefabs();
        ItemsTest::TearDown();
    }
    // The active scene, which a restart replaces.
    Scene& scene() { return Engine::Get().scene(); }
    // Plays the part of closing and reopening the game: the engine and its scene are replaced
    // while the fixture's store keeps the saves. Object pointers taken earlier, including
    // catalogue and hub, must be fetched again, which is why RealWorld is called once more
    // afterwards.
    void Restart() {
        Engine::Get().Reset();
        Engine::Get().NewScene("Restart");
    }
    // The game's own catalogue and a hub that hands it out.
    void RealWorld() {
        GameObject* data = Template("ItemsData");
        // A fatal assertion in a helper leaves only the helper, so after a failure here the
        // calling test still runs on, without a hub.
        ASSERT_NE(data, nullptr);
        catalogue = data->GetComponent<ItemsData>();
        // The batch delays waking until itemData is set, so the hub does not wake without its
        // catalogue.
        scene().BeginBatch();
        hub = scene().CreateObject("GameManager")->AddComponent<GameManager>();
        hub->itemData = catalogue;
        scene().EndBatch();
    }
    // A player whose carried-stack volume is centred on `local`, a point in `frame`'s space.
    void PutCarryVolumeAt(Player& p, const Transform* frame, const glm::vec3& local) {
        // TransformPoint applies the frame's turn, so `local` can be given in rack space. For a
        // rack at (3, 0, 2) turned 90 degrees, local (0, 1, -1.4) is world (1.6, 1, 2), and the
        // player goes to (1.6, 0, 1.5). The offset is taken along world axes, so it fits a player
        // facing +z.
        const glm::vec3 volume = frame->TransformPoint(local);
        MoveTo(p, volume - glm::vec3(0, 1, 0.5f));  // the fixture's volume sits 1 up and 0.5 ahead
    }
};

TEST_F(FurniturePrefabsTest, EveryTemplateLoadsWithoutErrors) {
    for (const char* name : kTemplates) {
        std::vector<std::string> errors;
        GameObject* t = SceneLoader::Prefab(name, &errors);
        EXPECT_NE(t, nullptr) << name;
        EXPECT_TRUE(errors.empty()) << name << ": " << (errors.empty() ? "" : errors.front());
        if (t) {
            EXPECT_NEAR(t->transform()->position().y, 0.0f, 1e-6f) << name << " stands on the floor";
        }
    }
}

TEST_F(FurniturePrefabsTest, ShopRackIsWiredForTheScene) {
    GameObject* t = Template("ShopRack");
    ASSERT_NE(t, nullptr);
    auto* rack = t->GetComponent<PublicRack>();
    ASSERT_NE(rack, nullptr) << "the rack sits on the root, so the save key is the instance name";
    EXPECT_EQ(t->tag(), "ItemBatchStacker");
    EXPECT_TRUE(TriggerOnRoot(t)) << "the player's zone is the rack's own volume";
    EXPECT_EQ(rack->stackerType, BatchStackerType::Receiver);
    EXPECT_EQ(rack->levelType, ItemsLevelType::NonBatch) << "restored goods look like delivered ones";
    EXPECT_FALSE(rack->bIsUnlocked) << "a pad opens it";
    EXPECT_TRUE(Saves(SavedEntry(t, rack), {"ItemLevel", "totalItemAtLast", "bIsUnlocked"}));
    EXPECT_NE(t->GetComponentInChildren<ItemGridBuilder>(true), nullptr);
    EXPECT_TRUE(rack->registerPos.transform) << "where a stock worker stands";

    ASSERT_EQ(rack->registerPoses.size(), 2u);
    for (const RegisterPos& spot : rack->registerPoses) {
        ASSERT_TRUE(spot.transform);
        const glm::vec3 at = t->transform()->InverseTransformPoint(spot.transform->position());
        // Shoppers stand on the -z side. The front face is at about z = -0.5, and 1.2 m further
        // out gives -1.7; facing +z from there looks back at the rack.
        EXPECT_NEAR(at.z, -1.7f, 0.05f) << "1.2 m in front of the rack's front face";
        EXPECT_GT(spot.transform->forward().z, 0.99f) << "a shopper there faces the rack";
    }
    ASSERT_TRUE(rack->BillGameObject);
    // Each missing reference becomes a null entry, so the assertion in the loop reports it instead
    // of the list itself dereferencing nothing.
    for (Transform* part : {rack->billBoardImage ? rack->billBoardImage->transform() : nullptr,
                            rack->itemPriceText ? rack->itemPriceText->transform() : nullptr,
                            rack->liveCountText ? rack->liveCountText->transform() : nullptr,
                            rack->fullIndicatorCanvas ? rack->fullIndicatorCanvas->transform() : nullptr}) {
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->IsChildOf(rack->BillGameObject->transform())) << part->Path() << " hides with the billboard";
    }
}

// ---- a shop rack's zone ----------------------------------------------------------------------

struct ZoneCase {
    const char* name;
    glm::vec3 local;  // where the player's carried stack is, in the rack's space
    bool unlocked;
    // Three means every banana the player carries, not a limit of the rack, which holds 18.
    int expected;     // goods the rack takes
};

// Gives GoogleTest a readable name for a case in place of its raw bytes. It is found through the
// argument's type, so it has to stay in the same namespace as ZoneCase.
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

class FurnitureRackZoneTest : public FurniturePrefabsTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(FurnitureRackZoneTest, PlayerDropsOnlyTheRacksKindWhileInItsZone) {
    const ZoneCase& c = GetParam();
    RealWorld();
    // Placed turned, as the scene may place it, with its kind set once on the root.
    ASSERT_EQ(LoadObjects(R"([{"prefab": "ShopRack", "name": "RackBanana", "position": [3, 0, 2],
                               "rotation": [0, 90, 0],
                               "components": [{"type": "PublicRack", "itemType": "Banana"}]}])"),
              std::vector<std::string>{});
    auto* rack = scene().Find("RackBanana")->GetComponent<PublicRack>();
    // One frame lets the loaded objects finish starting before the capacity is read and the rack
    // is unlocked.
    Frame();
    EXPECT_EQ(rack->maxCapacity, 18);
    // Unlocking goes through OnUnlock rather than the flag, because the call also has to show the
    // billboard, as the next check requires.
    if (c.unlocked) rack->OnUnlock();
    EXPECT_EQ(rack->BillGameObject->activeSelf(), c.unlocked);

    Player p = MakePlayer(6, 5);
    // The apple is there to be refused. It lies among goods the rack accepts, so a rack that
    // ignored the kind would take four.
    Carry(p, {ItemType::Apple, ItemType::Banana, ItemType::Banana, ItemType::Banana});
    PutCarryVolumeAt(p, rack->transform(), c.local);
    RunFor(3.0f);
    EXPECT_EQ(Count(rack), c.expected);
    // Goods are only moved, not lost or copied: 3 on the rack leaves the apple in the stack, and 0
    // leaves all four.
    EXPECT_EQ(Count(p.stack), 4 - c.expected);
    for (const auto& item : rack->currentItems) EXPECT_EQ(item->itemType, ItemType::Banana);
    if (c.unlocked) {
        EXPECT_EQ(rack->liveCountText->text, std::to_string(c.expected) + "/18");
        EXPECT_EQ(rack->itemPriceText->text, std::to_string(catalogue->GetItemPrice(ItemType::Banana)) + "$");
        EXPECT_EQ(rack->billBoardImage->spriteName, catalogue->GetItemSprite(ItemType::Banana));
    }
}

// The long side runs along x, and both ends must work as well as the middle. In front, a stack
// centred at z = -1.4 is within reach and one at -2.3 is not. The last argument turns case names
// into test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Furniture, FurnitureRackZoneTest,
                         ::testing::Values(ZoneCase{"Front", {0, 1, -1.4f}, true, 3},
                                           ZoneCase{"LeftEnd", {-2.4f, 1, -0.2f}, true, 3},
                                           ZoneCase{"RightEnd", {2.4f, 1, -0.2f}, true, 3},
                                           ZoneCase{"TooFarInFront", {0, 1, -2.3f}, true, 0},
                                           ZoneCase{"Locked", {0, 1, -1.4f}, false, 0}),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) { return std::string(info.param.name); });

TEST_F(FurniturePrefabsTest, ShopRackSavesUnderItsInstanceNameAndComesBackFilled) {
    // The same text is loaded before and after the restart. The save key is built from the
    // instance name, so both loads have to use "RackMilk" to meet the same record.
    const std::string rackScene = R"([{"prefab": "ShopRack", "name": "RackMilk", "position": [0, 0, 0],
                                       "components": [{"type": "PublicRack", "itemType": "Milk"}]}])";
    RealWorld();
    ASSERT_EQ(LoadObjects(rackScene), std::vector<std::string>{});
    auto* rack = scene().Find("RackMilk")->GetComponent<PublicRack>();
    Frame();
    rack->OnUnlock();
    Fill(rack, 5, ItemType::Milk);
    // Taking a good has to update the record as well as adding one. If only deliveries were saved,
    // the rack would come back with 5 instead of 5 - 1 = 4.
    rack->GiveItemOfType(ItemType::Milk);  // a shopper takes one
    EXPECT_TRUE(store.HasKey("Save_RackMilk"));

    Restart();
    // The catalogue and hub went away with the old engine state, so they are rebuilt before the
    // rack is loaded again, in the same order as the first time.
    RealWorld();
    ASSERT_EQ(LoadObjects(rackScene), std::vector<std::string>{});
    rack = scene().Find("RackMilk")->GetComponent<PublicRack>();
    Frame();
    EXPECT_TRUE(rack->bIsUnlocked);
    EXPECT_EQ(Count(rack), 4);
    EXPECT_EQ(rack->liveCountText->text, "4/18") << "the label shows the restored count at once";
    EXPECT_TRUE(rack->BillGameObject->activeSelf());
    for (const auto& item : rack->currentItems) EXPECT_EQ(item->itemType, ItemType::Milk);
}

// ---- a storage shelf -------------------------------------------------------------------------

TEST_F(FurniturePrefabsTest, StorageShelfStartsFullOnUnlockAndGivesToThePlayer) {
    RealWorld();
    ASSERT_EQ(LoadObjects(R"([{"prefab": "StorageShelf", "name": "ShelfSoda", "position": [-4, 0, 3],
                               "components": [{"type": "StoreRack", "itemType": "Soda"}]}])"),
              std::vector<std::string>{});
    GameObject* root = scene().Find("ShelfSoda");
    auto* shelf = root->GetComponent<StoreRack>();
    ASSERT_NE(shelf, nullptr);
    EXPECT_EQ(root->tag(), "ItemBatchStacker");
    EXPECT_TRUE(TriggerOnRoot(root));
    EXPECT_EQ(shelf->stackerType, BatchStackerType::Giver);
    EXPECT_TRUE(Saves(SavedEntry(root, shelf), {"ItemLevel", "totalItemAtLast"}));
    EXPECT_TRUE(shelf->registerPos.transform && shelf->ItemFillerPos.transform);
    Frame();
    shelf->OnUnlock();  // what unlocking its shop rack does
    EXPECT_EQ(shelf->maxCapacity, 24);
    EXPECT_EQ(Count(shelf), 24);
    // A full shelf shows a word and its indicator instead of a count. Once the player has taken 5,
    // the same label must switch to 24 - 5 = 19, "19/24", and the indicator must go out.
    EXPECT_EQ(shelf->liveCountText->text, "MAX");
    EXPECT_TRUE(shelf->fullIndicatorCanvas->activeSelf());
    EXPECT_TRUE(store.HasKey("Save_ShelfSoda"));

    Player p = MakePlayer(6, 5);
    PutCarryVolumeAt(p, shelf->transform(), {0, 1, -1.5f});  // on the shop side
    RunFor(4.0f);
    EXPECT_EQ(Count(p.stack), 5);
    EXPECT_EQ(Count(shelf), 19);
    EXPECT_EQ(shelf->liveCountText->text, "19/24");
    EXPECT_FALSE(shelf->fullIndicatorCanvas->activeSelf());
}

// Adds nothing to TruckTest; it only gives these tests a suite name of their own while keeping
// that fixture's set-up.
class FurnitureTruckTest : public TruckTest {};

TEST_F(FurnitureTruckTest, DriverWalkingBehindAShelfRefillsMostOfItInOneTrip) {
    fromTemplates = true;  // the game's truck and driver, at the driver's own walking speed
    Begin();
    // The walk runs along x at z = 0; the shelf's back (+z) faces it 1.1 m away.
    GameObject* shelfTemplate = SceneLoader::Prefab("StorageShelf");
    ASSERT_NE(shelfTemplate, nullptr);
    // glm::quat takes w first, so this is no rotation and the shelf's +z back stays towards the
    // walk. Half the walk's length puts the shelf in the middle of the route, where the driver
    // passes it going out and coming back.
    GameObject* go = Instantiate(shelfTemplate, glm::vec3(kWalkLength / 2, 0, -1.1f), glm::quat(1, 0, 0, 0),
                                 storage->transform());
    auto* shelf = go->GetComponent<StoreRack>();
    shelf->itemType = ItemType::Banana;
    // The kind and the registration are set before Finish, because by the time it returns the
    // shelf must already hold its 24 goods.
    storage->rackers.push_back(shelf);
    Finish();
    ASSERT_EQ(Count(shelf), 24);
    // Leaves 24 - 20 = 4 goods, so there is room for 20 and the trip is not cut short by a full
    // shelf.
    Take(shelf, 20);

    ASSERT_TRUE(RunOneTrip());
    // A lower bound of 16 is used, not an exact count, because the number delivered depends on how
    // long the driver stays inside the zone.
    EXPECT_GE(Count(shelf), 4 + 12) << "about 0.3 s a good, out and back through a 5.5 m zone";
    ExpectTidy(shelf);
}

// ---- a cashier desk --------------------------------------------------------------------------

TEST_F(FurniturePrefabsTest, CashDeskIsWiredForTheScene) {
    GameObject* t = Template("CashDesk");
    ASSERT_NE(t, nullptr);
    auto* desk = t->GetComponent<Casher>();
    ASSERT_NE(desk, nullptr);
    EXPECT_TRUE(desk->bShouldToAddIntoList);
    EXPECT_FALSE(desk->isUnlocked);
    EXPECT_TRUE(Saves(SavedEntry(t, desk), {"isUnlocked"}));
    Transform* root = t->transform();
    // Positions are measured in the desk's own space, so the expected offsets do not depend on
    // where the template's root lies.
    auto local = [root](const Transform* x) { return root->InverseTransformPoint(x->position()); };

    ASSERT_TRUE(desk->itemBillingPos);
    EXPECT_NEAR(local(desk->itemBillingPos.Get()).y, 0.98f, 0.05f) << "the bag waits on the counter";

    ASSERT_TRUE(desk->waitingQueue);
    const auto& places = desk->waitingQueue->queuePositions;
    ASSERT_EQ(places.size(), 4u);
    for (std::size_t i = 0; i < places.size(); ++i) {
        ASSERT_TRUE(places[i]);
        // The line leads away from the counter in steps of 1.2 m: z = -1.5, -2.7, -3.9 and -5.1.
        // Index 0 is the place nearest the desk, so the order of the list matters.
        EXPECT_NEAR(local(places[i].Get()).z, -1.5f - 1.2f * static_cast<float>(i), 1e-4f) << "place " << i;
        EXPECT_GT(places[i]->forward().z, 0.99f) << "shoppers in line face the desk";
    }

    ASSERT_TRUE(desk->onTrigger);
    EXPECT_FALSE(desk->onTrigger->gameObject()->activeSelf()) << "a locked desk takes nobody into its spot";
    // The player's spot is on the +z side and the line on the -z side, so the two must face in
    // opposite directions across the counter.
    EXPECT_GT(local(desk->onTrigger->transform()).z, 0.8f) << "the player serves from behind the counter";
    EXPECT_LT(desk->onTrigger->transform()->forward().z, -0.99f) << "facing the counter and the line";
    EXPECT_TRUE(desk->onTrigger->fillerImage);
    EXPECT_TRUE(TriggerOnRoot(desk->onTrigger->gameObject()));

    ASSERT_TRUE(desk->casherBot);
    GameObject* cashier = desk->casherBot->gameObject();
    EXPECT_FALSE(cashier->activeSelf()) << "hidden until hired";
    EXPECT_TRUE(cashier->transform()->IsChildOf(root)) << "finds its desk among its parents";
    EXPECT_TRUE(Saves(SavedEntry(cashier, desk->casherBot.Get()), {"IsUnlocked"}));

    ASSERT_TRUE(desk->moneyBox);
    const MoneyBox* pile = desk->moneyBox.Get();
    EXPECT_NEAR(local(pile->transform()).x, 1.9f, 0.2f) << "beside the desk";
    EXPECT_TRUE(pile->transform()->IsChildOf(root));
}

class FurnitureDeskTest : public ShopperTest {
protected:
    // This fixture does not derive from FurniturePrefabsTest, so it has to drop the loaded
    // templates itself.
    void SetUp() override {
        ShopperTest::SetUp();
        SceneLoader::ForgetPrefabs();
    }
    void TearDown() override {
        SceneLoader::ForgetPrefabs();
        ShopperTest::TearDown();
    }
};

TEST_F(FurnitureDeskTest, AHiredCashierBillsAShopperIntoTheDesksOwnPile) {
    Build([&] {
        AddFloor();
        AddHub();
        AddDeskManager();
        AddPool({-12, 0, -12}, 0);
    });
    // The scene renames the desk's saving children per instance, so two desks never share a
    // save record.
    ASSERT_EQ(LoadObjects(R"([{"prefab": "CashDesk", "name": "Desk1", "position": [0, 0, 4],
                               "modify": {"Pile": {"name": "Desk1Pile"}, "Cashier": {"name": "Desk1Cashier"}}}])"),
              std::vector<std::string>{});
    Frame();
    auto* desk = scene().Find("Desk1")->GetComponent<Casher>();
    ASSERT_EQ(desk->moneyBox->name(), "Desk1Pile");
    desk->OnUnlock();  // the desk's pad
    EXPECT_TRUE(desk->onTrigger->gameObject()->activeSelf()) << "an open desk without a cashier waits for the player";
    CasherBot* cashier = desk->casherBot.Get();
    // The cashier object is still inactive at this point, so hiring has to work on a hidden object
    // before it is shown.
    cashier->OnUnlock();  // the cashier's pad hires it, then shows it
    cashier->gameObject()->SetActive(true);
    EXPECT_FALSE(desk->onTrigger->gameObject()->activeSelf()) << "a hired cashier serves instead of the player";

    Customer* shopper = AddShopper("Shopper", {0.5f, 0, -5});
    shopper->ReceiveItem(AddGood(12));
    desk->AddIntoQueue(shopper);
    // Waits for the payment instead of a fixed time, since the walk through the line takes a
    // while. The half second that follows gives the bricks time to catch up with the total: 12 / 3
    // = 4.
    ASSERT_TRUE(RunUntil([&] { return desk->moneyBox->totalMoney == 12; }, 20.0f)) << "walked up the line and paid";
    RunFor(0.5f);
    EXPECT_EQ(ShownBricks(desk->moneyBox.Get()), 4) << "one brick per 3";
    for (const char* key : {"Save_Desk1", "Save_Desk1Cashier", "Save_Desk1Pile"})
        EXPECT_TRUE(KeyValueStore::Instance().HasKey(key)) << key;
}

// ---- a money pile ----------------------------------------------------------------------------

TEST_F(FurniturePrefabsTest, MoneyPileShowsItsBricksAndKeepsTheAmountTheSceneGivesIt) {
    // The total and the brick index are given together. At one brick per 3, an amount of 300 would
    // need 100 bricks, but the pile has only 40, so 40 is the full display. The second pile gets
    // no values and shows that an instance starts empty.
    ASSERT_EQ(LoadObjects(R"([{"prefab": "MoneyPile", "name": "StartMoney", "position": [0, 0, 0],
                               "components": [{"type": "MoneyBox", "totalMoney": 300, "currentIndex": 40}]},
                              {"prefab": "MoneyPile", "name": "DeskPile", "position": [6, 0, 0]}])"),
              std::vector<std::string>{});
    auto* start = scene().Find("StartMoney")->GetComponent<MoneyBox>();
    auto* pile = scene().Find("DeskPile")->GetComponent<MoneyBox>();
    EXPECT_TRUE(TriggerOnRoot(start->gameObject()));
    EXPECT_TRUE(Saves(SavedEntry(start->gameObject(), start), {"currentIndex", "totalMoney"}));
    ASSERT_EQ(pile->bricks.size(), 40u);
    // A set drops exact duplicates, so 40 entries for 40 bricks means that every position differs.
    std::set<std::tuple<float, float, float>> spots;
    // Starting below zero lets a first brick at height 0 pass. Equal heights are accepted because
    // bricks of one layer lie side by side; only a step down breaks the bottom-up order in which
    // they are shown.
    float lastHeight = -1;
    for (const auto& brick : pile->bricks) {
        ASSERT_TRUE(brick);
        EXPECT_TRUE(brick->transform()->IsChildOf(pile->bricksPerect->transform()));
        const glm::vec3 at = brick->transform()->localPosition();
        spots.insert({at.x, at.y, at.z});
        EXPECT_GE(at.y, lastHeight) << "the pile grows from the bottom";
        lastHeight = at.y;
    }
    EXPECT_EQ(spots.size(), 40u) << "no two bricks in one place";

    Frame();
    EXPECT_EQ(start->totalMoney, 300) << "nothing saved yet: the scene's amount stands";
    EXPECT_EQ(ShownBricks(start), 40);
    EXPECT_EQ(ShownBricks(pile), 0);
    // At one brick per 3, 30 shows 10 bricks. They are counted after half a second, so they need
    // not all appear in the same frame as the money.
    pile->AddMoney(30);
    RunFor(0.5f);
    EXPECT_EQ(ShownBricks(pile), 10);
    // Adding money is the only change made to this pile, so it has to be enough to write the
    // record under the instance's name.
    EXPECT_TRUE(store.HasKey("Save_DeskPile"));
}

}  // namespace
