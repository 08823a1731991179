/*
 * Cafe tests assemble their world from these builders, normally inside a Build call. Cafe() comes
 * first, because it makes the item templates the dishes are cloned from and the manager in which
 * machines, tables and the reception then enter themselves. Each builder sets the starting lock
 * state and names the fields to be saved, so a test can restart and build the same place again to
 * see what was remembered. The player is steered from outside: position, carried goods and the
 * moving state are set separately, and the stack's slots can then be compared with its list.
 */
#pragma once
// Small cafes built in code for the cafe tests: the hub with a cafe manager and the cafe's
// templates (raw burger, burger, pizza, dirty plate), cooking machines with their slots, raw
// stock and dish counter, tables with chairs and money piles, the reception with its queue,
// service zone and cashier, and a player body carrying a stack whose "moving" state the test
// sets by hand.
#include <algorithm>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "cafe/CafeChair.h"
#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeReception.h"
#include "cafe/CafeTable.h"
#include "cafe/PlacementData.h"
#include "items/ItemAutoRefillStacker.h"
#include "items/ItemBatchHandler.h"
#include "items/StoreRack.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/SpringJoint.h"
#include "render/ParticleSystem.h"
#include "shoppers/ShopperTestScene.h"
#include "ui/RectTransform.h"

class CafeTest : public ShopperTest {
protected:
    // The layer collisions and the trolley flag are static state that outlives a single test, so
    // both are put back here; otherwise the result could depend on which test ran before.
    void SetUp() override {
        ShopperTest::SetUp();
        PhysicsWorld::ResetLayerCollisions();
        PlayerController::bIsCarryingTrolly = false;
    }

    // An item template in the asset scene.
    Items* ItemTemplate(ItemType type, const std::string& name, bool stink = false) {
        // Templates live apart from the played scene, so a template itself is not a good lying
        // about in the cafe; what appears there are clones of it.
        GameObject* go = assets().CreateObject(name);
        auto* item = go->AddComponent<Items>();
        item->itemType = type;
        if (stink) {
            GameObject* fx = assets().CreateObject("Stink", go->transform());
            item->stinkParticaleSystem = fx->AddComponent<ParticleSystem>();
            // The effect stays silent until code starts it, which lets a test tell a stinking
            // plate from a fresh one by `isPlaying()`.
            item->stinkParticaleSystem->playOnAwake = false;
        }
        return item;
    }

    // The hub and the cafe manager with raw-burger and raw-pizza rows and a plate template.
    void Cafe() {
        // The templates are made before the manager because its raw rows and its plate take their
        // game objects.
        rawBurger = ItemTemplate(ItemType::RawBuger, "Item_RawBuger");
        rawPizza = ItemTemplate(ItemType::RawPizza, "Item_RawPizza");
        burger = ItemTemplate(ItemType::Buger, "Item_Buger");
        pizza = ItemTemplate(ItemType::Pizza, "Item_Pizza");
        plate = ItemTemplate(ItemType::Dish, "Item_Dish", true);
        hub = AddHub();
        GameObject* go = scene().CreateObject("Cafe");
        cafe = go->AddComponent<CafeManager>();
        cafe->cafeRawItems = {{ItemType::RawBuger, 0, "", rawBurger->gameObject()},
                              {ItemType::RawPizza, 0, "", rawPizza->gameObject()}};
        cafe->servedPlate = plate->gameObject();
        Saves(cafe, {"bIsUnlocked"});
    }
    // Usable only after Cafe(), since it reads the `burger` template, which is null until then.
    ItemDetails BurgerDish() const { return {ItemType::Buger, 30, "icon:cutlery", burger->gameObject()}; }
    ItemDetails PizzaDish() const { return {ItemType::Pizza, 35, "icon:pie-chart", pizza->gameObject()}; }

    // A stack of `T` with a trigger volume and a grid of `pattern` on a child.
    template <class T>
    T* AddStack(const std::string& name, ItemType type, const glm::vec3& at, BatchStackerType role,
                GridPatternType pattern = GridPatternType::FiveSingleLine) {
        GameObject* go = scene().CreateObject(name);
        go->SetTag("ItemBatchStacker");
        go->transform()->SetPosition(at);
        auto* box = go->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {1.5f, 2, 1.5f};
        T* stack = go->template AddComponent<T>();
        stack->itemType = type;
        stack->stackerType = role;
        // The grid sits on its own child and names that child as parent, so the slots it lays out
        // are kept apart from the trigger volume on the stack's root.
        auto* grid = scene().CreateObject("Grid", go->transform())->AddComponent<ItemGridBuilder>();
        grid->parentTransform = grid->transform();
        grid->gridData.selectedPatternType = pattern;
        grid->gridData.rowSpacing = grid->gridData.colSpacing = grid->gridData.layerSpacing = 0.3f;
        return stack;
    }

    // Handles to the three objects one AddMachine call makes. They are plain pointers into the
    // built scene and own nothing.
    struct Machine {
        CafeCookingMachine* machine = nullptr;
        ItemAutoRefillStacker* stock = nullptr;
        StoreRack* counter = nullptr;
    };
    // A burger machine at `at` with `slots` cooking slots of `cookingTime` seconds, a zone of
    // 2 x 2 x 2, its raw stock and its dish counter beside it; locked unless `open`.
    Machine AddMachine(const std::string& name, const glm::vec3& at, int slots = 2, float cookingTime = 3.0f,
                       bool open = true, ItemType raw = ItemType::RawBuger, ItemType dish = ItemType::Buger) {
        Machine m;
        GameObject* go = scene().CreateObject(name);
        go->transform()->SetPosition(at);
        auto* zone = go->AddComponent<BoxCollider>();
        zone->isTrigger = true;
        zone->size = {2, 2, 2};
        m.machine = go->AddComponent<CafeCookingMachine>();
        m.machine->bIsUnlocked = open;
        m.machine->itemType = raw;
        // Any `dish` other than a burger is set up as pizza, here and in the slot prefab below.
        // `raw` and `dish` are not checked against each other, so the caller has to pass a
        // matching pair.
        m.machine->itemDetails = dish == ItemType::Buger ? BurgerDish() : PizzaDish();
        m.machine->afterCookedScale = glm::vec3(0.8f);
        Saves(m.machine, {"bIsUnlocked"});
        for (int i = 0; i < slots; ++i) {
            PlacementData slot;
            slot.cookingTime = cookingTime;
            slot.itemPrefab = dish == ItemType::Buger ? burger->gameObject() : pizza->gameObject();
            // Slots stand 0.4 apart along +x at a height of 1, so the third one is 0.8 from the
            // machine's centre.
            slot.registerPos.transform =
                AddSpot("Slot" + std::to_string(i), at + glm::vec3(0.4f * static_cast<float>(i), 1.0f, 0), 0.0f,
                        go->transform());
            GameObject* bar = scene().CreateObject("Bar" + std::to_string(i), go->transform());
            slot.worldProgressBar = bar->AddComponent<RectTransform>();
            GameObject* fill = scene().CreateObject("Fill", bar->transform());
            slot.filler = fill->AddComponent<Image>();
            // The bar starts empty, so any fill a test reads later was put there by cooking.
            slot.filler->fillAmount = 0;
            // The list stores a copy, so the slot has to be complete by now; changing `slot`
            // afterwards would not reach the machine.
            m.machine->placementDatas.push_back(slot);
        }
        // The machine's zone ends 1 from its centre and each stack's volume starts at 3 - 0.75 =
        // 2.25. The gap of 1.25 is wider than the 0.6 player body, so a player can be in one zone
        // without touching the next.
        m.stock = AddStack<ItemAutoRefillStacker>(name + "Stock", raw, at + glm::vec3(-3, 0, 0), BatchStackerType::Giver);
        m.counter = AddStack<StoreRack>(name + "Counter", dish, at + glm::vec3(3, 0, 0), BatchStackerType::Giver);
        m.machine->itemGiverStacker = m.stock;
        m.machine->itemReciverStacker = m.counter;
        // A machine built without Cafe() would not get this far with its templates; the check
        // matches the one in the other builders, where a missing manager just means no entry.
        if (cafe) cafe->CafeCookingMachines.emplace_back(m.machine);
        return m;
    }

    // A table at `at` with `chairCount` chairs in a row along +x, south of it (guests face +z),
    // its money pile and zone; unlocked when `open`.
    CafeTable* AddTable(const std::string& name, const glm::vec3& at, int chairCount = 2, bool open = true) {
        GameObject* go = scene().CreateObject(name);
        go->transform()->SetPosition(at);
        auto* zone = go->AddComponent<BoxCollider>();
        zone->isTrigger = true;
        // Reaches 1.5 from the table's centre along x and z. Chairs stand 0.8 apart, so the third,
        // at x = 1.6, lies just outside; it is the player's place that decides about serving, not
        // the chair's.
        zone->size = {3, 2, 3};
        auto* table = go->AddComponent<CafeTable>();
        table->isUnlocked = open;
        Saves(table, {"isUnlocked"});
        table->moneyBox = AddPile(name + "Pile", 30, go->transform());
        // The pile is centred 2.5 to the side, 1 beyond the edge of the table's zone, so a player
        // who serves near the centre does not stand on the money.
        table->moneyBox->transform()->SetPosition(at + glm::vec3(2.5f, 0, 0));
        for (int i = 0; i < chairCount; ++i) {
            const glm::vec3 seat = at + glm::vec3(0.8f * static_cast<float>(i), 0, -0.8f);
            GameObject* c = scene().CreateObject(name + "Chair" + std::to_string(i), go->transform());
            c->transform()->SetPosition(seat);
            auto* chair = c->AddComponent<CafeChair>();
            chair->chairPos = AddSpot("Seat", seat, 0.0f, c->transform());
            // Food lands 0.8 above the seat and 0.6 towards the table: for the first chair that is
            // z = -0.8 + 0.6 = -0.2 from the table's centre.
            chair->foodPos = AddSpot("Food", seat + glm::vec3(0, 0.8f, 0.6f), 0.0f, c->transform());
            chair->registerPos.transform = AddSpot("Waiter", seat + glm::vec3(-0.6f, 0, 0), 0.0f, c->transform());
            GameObject* bubble = scene().CreateObject("Bubble", c->transform());
            // Icon, waiting bar and count are children of the bubble, so switching this one object
            // on or off shows or hides them together.
            chair->showOrderCanvasObj = bubble;
            chair->cafeOrderImg = scene().CreateObject("Icon", bubble->transform())->AddComponent<Image>();
            chair->foodFillBar = scene().CreateObject("Bar", bubble->transform())->AddComponent<Image>();
            chair->tmpTxt = scene().CreateObject("Count", bubble->transform())->AddComponent<Text>();
            // The order of this list matters: free chairs are offered and orders are served from
            // the front of it.
            table->chairs.emplace_back(chair);
        }
        if (cafe) cafe->cafeTables.emplace_back(table);
        return table;
    }

    // The reception desk at `at` with a queue of `places` along -z, its zone and cashier.
    CafeReception* AddReception(const glm::vec3& at, int places = 3, bool open = true) {
        GameObject* go = scene().CreateObject("Reception");
        go->transform()->SetPosition(at);
        auto* r = go->AddComponent<CafeReception>();
        r->isUnlocked = open;
        Saves(r, {"isUnlocked"});
        GameObject* q = scene().CreateObject("Queue", go->transform());
        // The first place is 1.5 from the desk and each further one 1.2 behind it, so the third
        // stands at z = -1.5 - 2.4 = -3.9. They are added front to back.
        auto* queue = q->AddComponent<WaitingQueue>();
        for (int i = 0; i < places; ++i)
            queue->queuePositions.emplace_back(AddSpot(
                "Place" + std::to_string(i), at + glm::vec3(0, 0, -1.5f - 1.2f * static_cast<float>(i)), 0.0f, q->transform()));
        r->waitingQueue = queue;
        GameObject* barObject = scene().CreateObject("CheckInBar", go->transform());
        r->filler = barObject->AddComponent<Image>();
        r->filler->fillAmount = 0;
        GameObject* zoneObject = scene().CreateObject("Zone", go->transform());
        // The zone lies on the far side of the desk from the queue, so waiting guests do not stand
        // in it.
        zoneObject->transform()->SetPosition(at + glm::vec3(0, 0, 1.5f));
        auto* box = zoneObject->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {1.5f, 2.0f, 1.5f};
        auto* zone = zoneObject->AddComponent<OnTrigger>();
        zone->dir = 2.0f;
        r->onTrigger = zone;
        GameObject* bot = scene().CreateObject("ReceptionCashier", go->transform());
        // One unit behind the desk, which is inside the zone: that spans z from 0.75 to 2.25.
        bot->transform()->SetPosition(at + glm::vec3(0, 0, 1.0f));
        auto* cashier = bot->AddComponent<CasherBot>();
        AddModel(bot->transform());
        Saves(cashier, {"IsUnlocked"});
        r->casherBot = cashier;
        // The manager and the fixture each hold one reception, so a second call would replace the
        // first in both.
        if (cafe) cafe->cafeReception = r;
        reception = r;
        return r;
    }

    struct Player {
        GameObject* root = nullptr;
        PlayerController* controller = nullptr;
        ItemBatchHandler* stack = nullptr;
    };
    // A kinematic player body tagged "Player" with a carried stack of `slots` slots and
    // `capacity`. Its controller is switched off: the test says whether it is moving.
    Player AddPlayer(const glm::vec3& at, int slots = 5, int capacity = 5) {
        // This is the pattern for the carried slots: a light body on a spring, without gravity so
        // that the slots do not sag under their own weight. It is made in the asset scene and
        // handed to the stack as `emptyStackingObj`.
        GameObject* slotTemplate = assets().CreateObject("CarrySlot");
        auto* rb = slotTemplate->AddComponent<Rigidbody>();
        rb->mass = 0.2f;
        rb->useGravity = false;
        rb->drag = 3;
        rb->constraints = Rigidbody::kFreezeRotation;
        auto* joint = slotTemplate->AddComponent<SpringJoint>();
        joint->spring = 80;
        joint->damper = 1;
        Player p;
        p.root = scene().CreateObject("Player");
        p.root->SetTag("Player");
        p.root->transform()->SetPosition(at);
        auto* body = p.root->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->constraints = Rigidbody::kFreezeRotation;
        auto* feet = p.root->AddComponent<BoxCollider>();
        // The box is 1.8 high and centred at 0.9, so its underside is at the root's own height and
        // a player placed at y = 0 stands on the floor.
        feet->size = {0.6f, 1.8f, 0.6f};
        feet->center = {0, 0.9f, 0};
        // The controller makes the body a dynamic one that gravity holds on a solid floor.
        if (!solidFloor_) {
            // Made for the first player and shared by later ones. It is one unit thick and centred
            // at -0.5, which puts its top at y = 0.
            solidFloor_ = scene().CreateObject("SolidFloor");
            solidFloor_->transform()->SetPosition({0, -0.5f, 0});
            solidFloor_->AddComponent<BoxCollider>()->size = {200, 1, 200};
        }
        p.controller = p.root->AddComponent<PlayerController>();
        // With its own update switched off, the controller cannot overwrite the velocity that
        // SetMoving writes.
        p.controller->SetEnabled(false);
        GameObject* holder = scene().CreateObject("CarryStack", p.root->transform());
        holder->transform()->SetLocalPosition({0, 1, 0.5f});
        auto* volume = holder->AddComponent<BoxCollider>();
        volume->isTrigger = true;
        // Small and held in front of the body, so the stack's trigger travels with the player and
        // adds little to his reach.
        volume->size = {0.3f, 0.3f, 0.3f};
        GameObject* base = scene().CreateObject("Base", holder->transform());
        // Kinematic, so the springs of the carried slots have an anchor that physics does not push
        // away.
        base->AddComponent<Rigidbody>()->isKinematic = true;
        p.stack = holder->AddComponent<ItemBatchHandler>();
        p.stack->numberOfEmptyObj = static_cast<float>(slots);
        p.stack->stackingSpacesPerObj = 0.3f;
        p.stack->stackingAxis = LayeringDirection::Up;
        p.stack->baseStackingRigidbody = base->GetComponent<Rigidbody>();
        p.stack->emptyStackingObj = slotTemplate;
        // Separate from the number of slots: with 5 slots and a capacity of 2 the stack is full
        // while three slots are still empty.
        p.stack->itemStackerSetting.maxCapacity = capacity;
        return p;
    }
    static void SetMoving(Player& p, bool moving) {
        // Only the wish to move is set. With the controller off the body stays where it is, so a
        // test can have a player who counts as moving while his place is set by SetPosition.
        p.controller->desiredVelocity = moving ? glm::vec3(1, 0, 0) : glm::vec3(0.0f);
    }
    // Fresh clones of `type` onto the player's stack.
    void Carry(Player& p, ItemType type, int count) {
        // Types other than the four named ones fall through to the plate, so this is right for a
        // dirty dish and wrong for anything else.
        GameObject* t = type == ItemType::RawBuger ? rawBurger->gameObject()
                        : type == ItemType::RawPizza ? rawPizza->gameObject()
                        : type == ItemType::Buger    ? burger->gameObject()
                        : type == ItemType::Pizza    ? pizza->gameObject()
                                                     : plate->gameObject();
        // `count` is not compared with the stack's capacity; keep it within the free places, or
        // the test starts from a load it did not ask for.
        for (int i = 0; i < count; ++i) p.stack->ReceiveItem(Instantiate(t)->GetComponent<Items>());
    }
    static int CountOf(const ItemBatchHandler* h, ItemType type) {
        int n = 0;
        // Counts what is on the list and skips empty references, whatever is seated in the slots;
        // SeatingFaults compares the two.
        for (const auto& i : h->itemStackerSetting.currentItems)
            if (i && i->itemType == type) ++n;
        return n;
    }
    // Where a stack's slots and its list disagree: a good seated in one of its slots but not
    // on its list, or on its list but seated elsewhere. Empty when they agree.
    static std::string SeatingFaults(const std::vector<Ref<Transform>>& slots, const std::vector<Ref<Items>>& list) {
        // First pass, from the slots to the list: a good that is a slot's child but is not listed
        // is a fault. Children without an Items component are ignored. The text names each good
        // and slot, so a failed comparison with "" shows what went wrong.
        std::string faults;
        for (const Ref<Transform>& slot : slots)
            for (Transform* child : slot->children())
                if (Items* good = child->gameObject()->GetComponent<Items>();
                    good && std::find(list.begin(), list.end(), Ref<Items>(good)) == list.end())
                    faults += good->name() + " sits in " + slot->name() + " off the list; ";
        // Second pass, from the list to the slots: a listed good must have one of the slots as its
        // direct parent. Entries are used without a null check, so the list must hold live goods.
        for (const Ref<Items>& good : list)
            if (std::find(slots.begin(), slots.end(), Ref<Transform>(good->transform()->parent())) == slots.end())
                faults += good->name() + " is listed but sits elsewhere; ";
        return faults;
    }
    static std::string SeatingFaults(const ItemBatchHandler* h) {
        return SeatingFaults(h->itemStackerSetting.itemSlots, h->itemStackerSetting.currentItems);
    }
    static std::string SeatingFaults(const ItemBatchStacker* s) { return SeatingFaults(s->itemSlots, s->currentItems); }
    // Returns null for a slot without a transform, for an empty one, and when the first child is
    // not a good; further children are not looked at.
    static Items* ItemInSlot(const PlacementData& slot) {
        Transform* t = slot.registerPos.transform.Get();
        if (!t || t->childCount() == 0) return nullptr;
        return t->children().front()->gameObject()->GetComponent<Items>();
    }

    // Null until the first AddPlayer call, which uses that to build the floor just once.
    GameObject* solidFloor_ = nullptr;
    GameManager* hub = nullptr;
    // Null until Cafe() has run; the builders for machines, tables and the reception test it
    // before entering themselves.
    CafeManager* cafe = nullptr;
    CafeReception* reception = nullptr;
    Items* rawBurger = nullptr;
    Items* rawPizza = nullptr;
    Items* burger = nullptr;
    Items* pizza = nullptr;
    Items* plate = nullptr;
};
