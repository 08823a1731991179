/*
 * Keeps a pool of shoppers and sends them out through two endless routines, one for the
 * supermarket and one for the cafe. Start loads the intervals, fills the pool and launches both
 * routines. A send first settles where the shopper will go, then takes one from GetCustomer,
 * places and initialises it and gives it its order. The shopper object's own active flag is the
 * sole record of who is out: GetCustomer sets it and ReturnCustomerToPool clears it, while the
 * shopper stays in customerPool throughout.
 */
#include "shoppers/PoolingManager.h"

#include <algorithm>

#include <cmath>

#include "cafe/CafeManager.h"
#include "cafe/CafeReception.h"
#include "core/GameManager.h"
#include "core/NumberText.h"
#include "core/SaveDataComponent.h"
#include "items/PublicRack.h"
#include "items/RegisterPos.h"
#include "items/TrollyArea.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "progress/BaseUnlocker.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/Customer.h"
#include "tutorial/TutorialManager.h"
#include "ui/Text.h"
#include "util/Random.h"

void PoolingManager::Awake() {
    if (Instance && Instance.Get() != this) {
        Destroy(gameObject());
        return;
    }
    Instance.Reset(this);
}

void PoolingManager::OnDestroy() {
    // A rejected duplicate is destroyed too, and must not clear the reference to the manager in
    // charge.
    if (Instance.Get() == this) Instance.Reset();
}

void PoolingManager::Start() {
    // Keeps a duplicate turned away in Awake from loading or sending, should its Start still run.
    if (Instance.Get() != this) return;
    // Overrides whatever the scene assigned, so at first cafe guests appear where supermarket
    // shoppers do.
    spwanForMallPose = spwanPose;
    // Comes before the senders start, so their first waits already use the loaded intervals.
    LoadData();
    if (GameManager::Instance) {
        for (int i = 0; i < additionalCustomers; ++i) CreateCustomer();
        SendCustomer();
        SendToCustomerCafe();
    }
    WriteLabel();
}

// A value of 0.2 is stored as 0.5, while NaN or infinity leaves the current interval standing. The
// sender reads the field afresh on each pass, so a change takes effect without restarting the
// routine.
void PoolingManager::SetSpwanDalayForMall(float value) {
    // However often racks shorten it or the developer panel sets it, sends stay apart.
    spwanDalayForMall = std::isfinite(value) ? std::max(value, kMinSpawnInterval) : spwanDalayForMall;
    WriteLabel();
    SaveData();
}

void PoolingManager::WriteLabel() {
    if (spwanDalayForMallText) spwanDalayForMallText->SetText("SapwanDalayForMall: " + NumberText::Format(spwanDalayForMall));
}

Customer* PoolingManager::GetCustomer() {
    // Empty references go first, because the loop below dereferences each entry unchecked.
    std::erase_if(customerPool, [](const Ref<Customer>& c) { return !c; });
    for (const auto& c : customerPool) {
        if (!c->gameObject()->activeSelf()) {
            // Activating also reserves the shopper: the next call passes over it until it is
            // handed back.
            c->gameObject()->SetActive(true);
            return c.Get();
        }
    }
    // CreateCustomer returns nothing, so growth of the pool is the sign of success. It also
    // guarantees that back() is the new shopper and not one already out.
    const std::size_t before = customerPool.size();
    CreateCustomer();
    if (customerPool.size() == before) {
        // Handing out a shopper already on a visit would send it on two at once.
        Log::Error("PoolingManager could not make a shopper: no template with a Customer.");
        return nullptr;
    }
    Customer* fresh = customerPool.back().Get();
    fresh->gameObject()->SetActive(true);
    return fresh;
}

void PoolingManager::CreateCustomer() {
    std::vector<GameObject*> templates;
    // Empty slots are left out so that the random pick cannot land on one. With three usable
    // templates the index is 0, 1 or 2, which relies on the integer Range excluding its upper
    // bound.
    for (const auto& t : customerPrefabs)
        if (t) templates.push_back(t.Get());
    if (templates.empty()) {
        Log::Error("PoolingManager has no shopper templates.");
        return;
    }
    GameObject* pick = templates[static_cast<std::size_t>(Random::Range(0, static_cast<int>(templates.size())))];
    GameObject* clone = Instantiate(pick, transform());
    if (!clone) return;
    // An active clone would count as out on a visit, and the shoppers made at start-up would never
    // be picked.
    clone->SetActive(false);
    if (auto* customer = clone->GetComponent<Customer>()) customerPool.emplace_back(customer);
}

void PoolingManager::ReturnCustomerToPool(Customer* customer) {
    if (!customer) return;
    customer->gameObject()->SetActive(false);
    customer->transform()->SetParent(transform(), true);
}

void PoolingManager::SendCustomer() {
    // A second routine beside a running one would double the rate of sends.
    if (mallRoutine_.IsRunning() || !isActiveAndEnabled()) return;
    mallRoutine_ = StartRoutine(SendCustomerRoutine());
}

void PoolingManager::SendToCustomerCafe() {
    if (cafeRoutine_.IsRunning() || !isActiveAndEnabled()) return;
    cafeRoutine_ = StartRoutine(SendCustomerCafeRoutine());
}

// The interval runs after the cafe is found open, so with 5 seconds the first guest comes 5
// seconds after that, not at once. The condition looks up every manager anew each time it is
// tested, so one that appears later is noticed.
Routine PoolingManager::SendCustomerCafeRoutine() {
    for (;;) {
        auto open = [] {
            GameManager* hub = GameManager::Instance.Get();
            CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
            CafeReception* reception = cafe ? cafe->cafeReception.Get() : nullptr;
            // The cafe's first table must be open too (the tutorial's table pad, when the scene
            // has a tutorial that names one): guests never come to a cafe without a seat.
            TutorialManager* tut = TutorialManager::instance.Get();
            BaseUnlocker* firstTable = tut ? tut->cafeTableBaseUnlocker.Get() : nullptr;
            return cafe && cafe->bIsUnlocked && reception && !reception->bIsQueueFull() && !NightManager::isNightActive &&
                   (!firstTable || firstTable->bIsUnlock);
        };
        co_await Until(open);
        co_await Seconds(spwanDalayForCafe);
        SendOneToCafe();
    }
}

void PoolingManager::SendOneToCafe() {
    GameManager* hub = GameManager::Instance.Get();
    CafeManager* cafe = hub ? hub->cafeManager() : nullptr;
    CafeReception* reception = cafe ? cafe->cafeReception.Get() : nullptr;
    // A reception implies that the cafe was found, which is why cafe is used below without a test
    // of its own. Leaving before GetCustomer avoids activating a shopper that has nowhere to go.
    if (!reception) return;
    Customer* customer = GetCustomer();
    if (!customer) return;
    customer->gameObject()->SetActive(true);
    if (Transform* at = spwanForMallPose ? spwanForMallPose.Get() : spwanPose.Get())
        customer->transform()->SetPosition(at->position());
    customer->Init();
    customer->StopAllEmoji();
    customer->MoveToCafe(reception->waitingQueue.Get());
    ++cafe->guestsSent;
}

Routine PoolingManager::SendCustomerRoutine() {
    // The first shopper waits for the trolley bays to park their rows (a bought bay fills
    // itself in its Start, which may come after this one's on a restart).
    auto baysParked = [] {
        GameManager* hub = GameManager::Instance.Get();
        // Without a hub there are no bays to wait for, and answering false could hold the sender
        // forever.
        if (!hub) return true;
        return std::none_of(hub->trollyAreas.begin(), hub->trollyAreas.end(),
                            [](const Ref<TrollyArea>& a) { return a && a->isParkingPending(); });
    };
    if (!baysParked()) co_await Until(baysParked);
    // Sends first and waits afterwards, unlike the cafe sender. A turn that sends nobody still
    // costs the full interval before the next try.
    for (;;) {
        SendOneToMall();
        co_await Seconds(spwanDalayForMall);
    }
}

void PoolingManager::SendOneToMall() {
    // Nobody is sent while the shop is closed for the night; the sender keeps its rhythm.
    if (NightManager::isNightActive) return;
    GameManager* hub = GameManager::Instance.Get();
    if (!hub) return;
    auto [rack, spot] = hub->GetRandomRegisterPositions();
    // Tested before a shopper is taken: one activated without a spot would get no order and stay
    // marked as out.
    if (!rack || !spot) return;
    Customer* customer = GetCustomer();
    if (!customer) return;
    customer->gameObject()->SetActive(true);
    if (spwanPose) customer->transform()->SetPosition(spwanPose->position());
    customer->Init();
    // A draw of 0.3 leaves the flag as it stands after Init, and a draw of 0.7 clears it.
    if (!(Random::Range(0.0f, 1.0f) < kEmojiChance)) customer->bCanUseEmoji = false;
    customer->StopAllEmoji();
    customer->SetRegisterPos(rack, spot);
}

void PoolingManager::SaveData() {
    if (auto* save = GetComponent<SaveDataComponent>()) save->Save();
}

void PoolingManager::LoadData() {
    auto* save = GetComponent<SaveDataComponent>();
    if (!save) return;
    // Load overwrites the fields in place, so the scene's values are copied beforehand as the
    // fallback.
    const float mall = spwanDalayForMall, cafe = spwanDalayForCafe;
    save->Load();
    // Saved intervals are outside input: one below the floor would try a shopper every frame
    // (and one that is no number, never), so the scene's value is kept instead.
    auto usable = [](float v) { return std::isfinite(v) && v >= kMinSpawnInterval; };
    if (!usable(spwanDalayForMall)) {
        Log::Warning("PoolingManager: saved spwanDalayForMall {0} is not a usable interval; {1} is used.",
                     NumberText::Format(spwanDalayForMall), NumberText::Format(mall));
        // The fallback is held to the floor as well: a saved 0.1 gives way to a scene value of 5,
        // but a scene value of 0.2 becomes 0.5.
        spwanDalayForMall = std::max(mall, kMinSpawnInterval);
    }
    if (!usable(spwanDalayForCafe)) {
        Log::Warning("PoolingManager: saved spwanDalayForCafe {0} is not a usable interval; {1} is used.",
                     NumberText::Format(spwanDalayForCafe), NumberText::Format(cafe));
        spwanDalayForCafe = std::max(cafe, kMinSpawnInterval);
    }
}

REGISTER_COMPONENT(PoolingManager, 0, [](auto& t) {
    t.Field("additionalCustomers", &PoolingManager::additionalCustomers);
    t.Field("spwanDalayForMallText", &PoolingManager::spwanDalayForMallText);
    // The two intervals alone are marked kSaveable, matching the two checks in LoadData; a further
    // saved field would need its own check there.
    t.Field("spwanDalayForMall", &PoolingManager::spwanDalayForMall, kEditor | kSaveable);
    t.Field("spwanDalayDicsreingTime", &PoolingManager::spwanDalayDicsreingTime);
    t.Field("spwanDalayForCafe", &PoolingManager::spwanDalayForCafe, kEditor | kSaveable);
    t.Field("spwanPose", &PoolingManager::spwanPose);
    t.Field("spwanForMallPose", &PoolingManager::spwanForMallPose);
    t.Field("spwanForCafeStaffPose", &PoolingManager::spwanForCafeStaffPose);
    t.Field("customerPrefabs", &PoolingManager::customerPrefabs);
    t.Field("workerPrefab", &PoolingManager::workerPrefab);
    t.Field("chefPrefab", &PoolingManager::chefPrefab);
    t.Field("waiterPrefab", &PoolingManager::waiterPrefab);
});
