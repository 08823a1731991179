/*
 * Reports the cafe to the sink in one pass over the active scene: first the machines, chairs and
 * waiting places with position and occupied state, then the chefs, waiters and guests as holders.
 * A place is known by the address of its RegisterPos, or of isTaken for a chair's guest seat, so
 * Place and Holds must be given the same member for the two to meet. Nothing is kept between
 * calls.
 */
#include "cafe/CafeWatch.h"

#include "cafe/CafeChair.h"
#include "cafe/CafeChef.h"
#include "cafe/CafeCookingMachine.h"
#include "cafe/CafeManager.h"
#include "cafe/CafeWaiter.h"
#include "core/WatchReport.h"
#include "items/ItemAutoRefillStacker.h"
#include "items/StoreRack.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "shoppers/Customer.h"

namespace CafeWatch {
namespace {
// A component on an inactive object counts as absent, as does null.
bool Active(const Component* c) { return c && c->gameObject() && c->gameObject()->activeInHierarchy(); }
// A place without a transform is reported at the origin.
glm::vec3 At(const Transform* t) { return t ? t->position() : glm::vec3(0.0f); }
}  // namespace

void Report(WatchReport::Sink& sink) {
    if (!Engine::Get().HasActiveScene()) return;
    Scene& s = Engine::Get().scene();
    for (CafeCookingMachine* m : s.FindAll<CafeCookingMachine>())
        sink.Place(&m->registerPos, "machine", m->name(), At(m->registerPos.transform.Get()), m->registerPos.bIsOccupied);
    for (CafeChair* c : s.FindAll<CafeChair>()) {
        sink.Place(&c->registerPos, "chair (waiter)", c->name(), At(c->registerPos.transform.Get()),
                   c->registerPos.bIsOccupied);
        // A chair has two separate reservations, one per RegisterPos and one per isTaken. Either
        // the flag or a set customer marks the seat taken.
        sink.Place(&c->isTaken, "chair (guest)", c->name(), At(c->chairPos.Get()), c->isTaken || c->customer);
        if (Customer* guest = c->customer.Get(); Active(guest)) sink.Holds(&c->isTaken, guest->name());
    }
    for (CafeManager* cafe : s.FindAll<CafeManager>())
        for (RegisterPos& pos : cafe->wattingListPositions)
            sink.Place(&pos, "cafe waiting place", cafe->name(), At(pos.transform.Get()), pos.bIsOccupied);
    // The same seat seen from the guest's side, which also covers a guest whose chair does not
    // name it as customer.
    for (Customer* guest : s.FindAll<Customer>())
        if (CafeChair* c = guest->chair.Get()) sink.Holds(&c->isTaken, guest->name());
    for (CafeChef* chef : s.FindAll<CafeChef>()) {
        if (CafeCookingMachine* m = chef->cookingMachine.Get()) {
            sink.Holds(&m->registerPos, chef->name());
            // The chef holds the stock and the counter for as long as it has the machine, wherever
            // it stands.
            if (ItemAutoRefillStacker* stock = m->itemGiverStacker.Get()) sink.Holds(&stock->registerPos, chef->name());
            if (StoreRack* counter = m->itemReciverStacker.Get()) sink.Holds(&counter->registerPos, chef->name());
        }
        if (RegisterPos* p = chef->registerPos()) sink.Holds(p, chef->name());
    }
    for (CafeWaiter* waiter : s.FindAll<CafeWaiter>()) {
        if (ItemBatchStacker* g = waiter->giver.Get()) sink.Holds(&g->registerPos, waiter->name());
        if (CafeChair* c = waiter->receiver.Get()) sink.Holds(&c->registerPos, waiter->name());
        if (RegisterPos* p = waiter->registerPos()) sink.Holds(p, waiter->name());
    }
}

}  // namespace CafeWatch
