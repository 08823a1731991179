/*
 * Pairs each entry of the shopper list with the place of the same index, while queueIndex is the
 * next place to hand out. Joining takes that place; leaving recounts from the head and sends the
 * remaining shoppers walking again. The arrival callback raises OnQueueEndReached if the shopper
 * is at the head by then. The icon routine and the night subscription last from enable to disable.
 */
#include "shoppers/WaitingQueue.h"

#include <algorithm>

#include "log/Log.h"
#include "night/NightManager.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/Customer.h"
#include "util/Random.h"

void WaitingQueue::SetQueueIndex(int value) {
    // The upper bound is the number of places, not the last index, since that value means full: 0
    // to 4 for 4 places.
    queueIndex = std::clamp(value, 0, static_cast<int>(queuePositions.size()));
}

bool WaitingQueue::IsQueueFull() const { return queueIndex >= static_cast<int>(queuePositions.size()); }

void WaitingQueue::AddToQueue(Customer* customer) {
    if (!customer) return;
    if (IsQueueFull()) {
        full_.Hit();
        return;
    }
    full_.Clear();
    for (const auto& c : customersInQueue)
        if (c.Get() == customer) return;
    Log::Info("AddToQueue position {0}", customer->name());
    customersInQueue.emplace_back(customer);
    MoveCustomerToPosition(customer, queueIndex);
    SetQueueIndex(queueIndex + 1);
}

void WaitingQueue::RemoveFromQueue(Customer* customer) {
    auto it = std::find_if(customersInQueue.begin(), customersInQueue.end(),
                           [customer](const Ref<Customer>& c) { return c.Get() == customer; });
    // The null test keeps a null argument from matching an entry whose shopper was destroyed.
    if (!customer || it == customersInQueue.end()) return;
    customersInQueue.erase(it);
    SetQueueIndex(queueIndex - 1);
    ReorderQueue();
}

void WaitingQueue::ReorderQueue() {
    // A shopper that went away without leaving the line (destroyed) gives up its place.
    std::erase_if(customersInQueue, [](const Ref<Customer>& c) { return !c; });
    // With A, B, C in line and A removed, B walks to place 0, C to place 1, and the index ends at
    // 2.
    SetQueueIndex(0);
    for (const auto& c : customersInQueue) {
        if (queueIndex >= static_cast<int>(queuePositions.size())) {
            Log::Warning("Queue index exceeds queue size. Skipping reorder for remaining customers.");
            return;
        }
        MoveCustomerToPosition(c.Get(), queueIndex);
        SetQueueIndex(queueIndex + 1);
    }
}

void WaitingQueue::MoveCustomerToPosition(Customer* customer, int index) {
    if (index < 0 || index >= static_cast<int>(queuePositions.size())) return;
    // The walk may outlast the queue or the shopper, so the callback does nothing once either is
    // gone.
    Ref<WaitingQueue> self(this);
    Ref<Customer> who(customer);
    customer->MoveToTarget(queuePositions[static_cast<std::size_t>(index)].Get(), [self, who] {
        if (self && who) self->CheckQueueEndReached(who.Get());
    });
}

void WaitingQueue::CheckQueueEndReached(Customer* customer) {
    // A walk that ends after night start finds the line empty and raises nothing.
    if (customersInQueue.empty() || customersInQueue.front().Get() != customer) return;
    if (OnQueueEndReached.Count() > 0) OnQueueEndReached.Invoke();
}

void WaitingQueue::OnNightHappned() {
    customersInQueue.clear();
    SetQueueIndex(0);
}

void WaitingQueue::OnEnable() {
    if (!emojiRoutine_.IsRunning()) emojiRoutine_ = StartRoutine(PlayEmojiRandomly());
    if (!nightSubscribed_) {
        nightToken_ = NightManager::OnNightStart.Add([this] { OnNightHappned(); });
        nightSubscribed_ = true;
    }
}

void WaitingQueue::OnDisable() {
    StopRoutine(emojiRoutine_);
    // The handler captures a bare this, so it must not outlive the component.
    if (nightSubscribed_) NightManager::OnNightStart.Remove(nightToken_);
    nightSubscribed_ = false;
}

Routine WaitingQueue::PlayEmojiRandomly() {
    for (;;) {
        co_await Seconds(Random::Range(minRandomTime, maxRandomTime));
        ShowRandomEmoji();
    }
}

void WaitingQueue::ShowRandomEmoji() {
    if (customersInQueue.empty()) return;
    const int i = Random::Range(0, static_cast<int>(customersInQueue.size()));
    Customer* c = customersInQueue[static_cast<std::size_t>(i)].Get();
    // The index remembers a place, not a shopper: with 2 stored, drawing 2 again only stops the
    // icons there and leaves 2 stored.
    if (i == flostLastIndex) {
        if (c) c->StopAllEmoji();
        return;
    }
    if (c) c->ShowRandomQueueEmoji();
    flostLastIndex = i;
}

REGISTER_COMPONENT(WaitingQueue, 0, [](auto& t) {
    t.Field("queuePositions", &WaitingQueue::queuePositions);
    t.Field("minRandomTime", &WaitingQueue::minRandomTime);
    t.Field("maxRandomTime", &WaitingQueue::maxRandomTime);
});
