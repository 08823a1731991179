#pragma once
// A small cafe for the chef, waiter and cafe-panel tests, made in code: the cafe of
// CafeTestScene on a walkable floor, with standing places at every machine, raw stock and
// dish counter, waiting positions for the staff, and chef and waiter templates (walking
// agent, model, carried stack, sleep marks) held by the shopper pool.
#include <string>

#include "cafe/CafeChef.h"
#include "cafe/CafeTestScene.h"
#include "cafe/CafeWaiter.h"
#include "night/NightManager.h"

class ChefWorld : public CafeTest {
protected:
    static constexpr float kStaffSpeed = 4.0f;
    static constexpr int kStaffSlots = 8;

    void SetUp() override {
        CafeTest::SetUp();
        NightManager::isNightActive = false;
    }
    void TearDown() override {
        NightManager::isNightActive = false;
        CafeTest::TearDown();
    }

    // A staff template in `s`: agent, mover, model, a carried stack of `slots` slots and
    // capacity `capacity`, sleep marks; with a CafeChef or a CafeWaiter.
    static GameObject* BuildStaffTemplate(Scene& s, bool chef, int capacity, int slots = kStaffSlots) {
        GameObject* slot = s.CreateObject(chef ? "ChefSlot" : "WaiterSlot");
        GameObject* go = s.CreateObject(chef ? "Chef" : "Waiter");
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->stoppingDistance = 0.1f;
        agent->speed = kStaffSpeed;
        AddModel(go->transform());
        go->AddComponent<NPCMovement>();
        GameObject* stack = s.CreateObject("CarryStack", go->transform());
        stack->transform()->SetLocalPosition({0, 1, 0.5f});
        auto* hand = stack->AddComponent<ItemBatchHandler>();
        hand->numberOfEmptyObj = static_cast<float>(slots);
        hand->stackingSpacesPerObj = 0.3f;
        hand->stackingAxis = LayeringDirection::Up;
        hand->emptyStackingObj.Reset(slot);
        GameObject* base = s.CreateObject("CarryBase", go->transform());
        base->transform()->SetLocalPosition({0, 1, 0.5f});
        auto* baseBody = base->AddComponent<Rigidbody>();
        baseBody->isKinematic = true;
        baseBody->useGravity = false;
        hand->baseStackingRigidbody.Reset(baseBody);
        hand->itemStackerSetting.maxCapacity = capacity;
        GameObject* z = s.CreateObject("Sleep", go->transform());
        auto* particles = z->AddComponent<ParticleSystem>();
        particles->playOnAwake = false;
        if (chef) {
            auto* c = go->AddComponent<CafeChef>();
            c->upgradeParticle.Reset(particles);
        } else {
            auto* w = go->AddComponent<CafeWaiter>();
            w->zParticle.Reset(particles);
        }
        return go;
    }

    // The pool with chef and waiter templates, the staff spawn point and no shoppers.
    PoolingManager* AddStaffPool(int chefCapacity = 3, int waiterCapacity = 3) {
        PoolingManager* pool = AddPool({-12, 0, -12}, 0);
        pool->spwanForCafeStaffPose.Reset(AddSpot("StaffSpawn", {0, 0, -8}, 0.0f, pool->transform()));
        pool->chefPrefab.Reset(BuildStaffTemplate(assets(), true, chefCapacity));
        pool->waiterPrefab.Reset(BuildStaffTemplate(assets(), false, waiterCapacity));
        return pool;
    }

    // `count` waiting positions along x at z = -6.
    void AddWaitingPositions(int count) {
        for (int i = 0; i < count; ++i) {
            RegisterPos pos;
            pos.transform = AddSpot("StaffWait" + std::to_string(i), {-4.0f + 2.0f * static_cast<float>(i), 0, -6});
            cafe->wattingListPositions.push_back(pos);
        }
    }

    // A machine (see AddMachine) with the standing places chefs and waiters use.
    Machine AddStaffedMachine(const std::string& name, const glm::vec3& at, int slots = 2, float cookingTime = 3.0f) {
        Machine m = AddMachine(name, at, slots, cookingTime);
        m.machine->registerPos.transform = AddSpot(name + "ChefPos", at + glm::vec3(0, 0, -1.2f));
        m.stock->registerPos.transform = AddSpot(name + "StockPos", at + glm::vec3(-3, 0, -1.2f));
        m.counter->ItemFillerPos.transform = AddSpot(name + "FillPos", at + glm::vec3(3, 0, 1.2f));
        m.counter->registerPos.transform = AddSpot(name + "WaiterPos", at + glm::vec3(3, 0, -1.2f));
        return m;
    }

    // A chef (or waiter) cloned from the pool's template at the staff spawn point.
    template <class T>
    T* Clone(bool chef) {
        PoolingManager* pool = PoolingManager::Instance.Get();
        GameObject* prefab = chef ? pool->chefPrefab.Get() : pool->waiterPrefab.Get();
        GameObject* clone = Instantiate(prefab, pool->spwanForCafeStaffPose->position(), glm::quat(1, 0, 0, 0));
        return clone->GetComponent<T>();
    }
    CafeChef* HireChef() { return Clone<CafeChef>(true); }
    CafeWaiter* HireWaiter() {
        CafeWaiter* w = Clone<CafeWaiter>(false);
        cafe->cafeWaiters.emplace_back(w);
        return w;
    }

    static int Count(const ItemBatchStacker* s) { return static_cast<int>(s->currentItems.size()); }
    static int Carried(const CafeChef* c) { return c->carriedCount(); }
    static float Distance(const Component* a, const Transform* b) {
        glm::vec3 d = a->transform()->position() - b->position();
        d.y = 0;
        return glm::length(d);
    }
    static int Cooking(const CafeCookingMachine* m) {
        int n = 0;
        for (const auto& s : m->placementDatas)
            if (s.registerPos.bIsOccupied) ++n;
        return n;
    }
    // `count` dishes of `type` put straight onto `stack`.
    void PutDishes(ItemBatchStacker* stack, int count, ItemType type = ItemType::Buger) {
        GameObject* t = type == ItemType::Buger ? burger->gameObject() : pizza->gameObject();
        for (int i = 0; i < count; ++i) stack->ReceiveItem(Instantiate(t)->GetComponent<Items>());
    }
};
