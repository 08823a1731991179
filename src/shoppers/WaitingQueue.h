#pragma once
// A line of shoppers on fixed places in front of a desk (or the cafe reception). Shoppers
// join at the tail and walk to their place; when the one at the head has arrived the queue
// raises OnQueueEndReached and the desk serves it. Removing the served shopper sends every
// remaining one forward a place. While shoppers wait, a slow random routine makes one of
// them show a mood icon, never the same place twice in a row.
#include <vector>

#include "log/LogCondition.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "util/Event.h"

class Customer;
class Transform;

class WaitingQueue : public Component {
public:
    std::vector<Ref<Transform>> queuePositions;  // head first; each place's rotation is the facing there
    std::vector<Ref<Customer>> customersInQueue;  // head first; entry i stands on or walks to place i
    int queueIndex = 0;                          // next free place = places in use
    Event<> OnQueueEndReached;
    float minRandomTime = 13.0f;
    float maxRandomTime = 27.0f;
    int flostLastIndex = -1;

    int QueueIndex() const { return queueIndex; }
    // Clamped to [0, number of places].
    void SetQueueIndex(int value);
    bool IsQueueFull() const;

    // Appends the shopper and sends it to the next free place; a full queue or a shopper
    // already in line is refused.
    void AddToQueue(Customer* customer);
    // Takes the shopper out of the line and sends the rest forward.
    void RemoveFromQueue(Customer* customer);
    // Night start: the line is forgotten (the shoppers walk home by themselves).
    void OnNightHappned();

    void OnEnable() override;
    void OnDisable() override;

private:
    void MoveCustomerToPosition(Customer* customer, int index);
    void ReorderQueue();
    void CheckQueueEndReached(Customer* customer);
    Routine PlayEmojiRandomly();
    void ShowRandomEmoji();

    RoutineHandle emojiRoutine_;
    LogCondition full_{LogLevel::Info, "A queue is full: a shopper is not added."};
    EventToken nightToken_ = 0;
    bool nightSubscribed_ = false;
};
