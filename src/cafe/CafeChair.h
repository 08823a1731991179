#pragma once
// One chair of a cafe table. It holds one guest at a time and runs the guest's meal: it shows
// the order in a bubble with a waiting bar, takes the dish (from a waiter or from the player
// walking past), lets the guest eat, pays the meal price into the table's money pile and
// leaves a dirty plate that must be cleared before the chair is offered again.
//
// Cycle: free -> reserved (isTaken, by the reception) -> seated (customer) -> ordering
// (itemDetails, bubble shown, on the cafe's open orders) -> served (isFoodAllreadyGot) ->
// eating (isEating, not clean) -> meal end (plate, paid, guest gone) -> dirty -> free when
// the plate is cleared. A guest whose bar fills up leaves (when canWait is set); nightfall
// ends every visit at once without payment.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "items/ItemsData.h"
#include "items/RegisterPos.h"
#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "tween/Tween.h"
#include "util/Event.h"

class CafeTable;
class Customer;
class Image;
class RectTransform;
class Text;
class Transform;

class CafeChair : public Component {
public:
    static constexpr float kBubbleTime = 0.3f;
    static constexpr float kIconPunch = 0.1f;
    static constexpr float kIconPunchTime = 0.2f;
    static constexpr float kSeatFreeDelay = 1.0f;

    // ---- editor-set ----
    Ref<Image> cafeOrderImg;             // the order icon in the bubble
    Ref<GameObject> showOrderCanvasObj;  // the order bubble
    Ref<Image> foodFillBar;              // the waiting bar
    Ref<Text> tmpTxt;                    // the quantity
    float waitingTime = 10;              // how long a guest waits for the dish
    float eatingTime = 10;               // how long a meal lasts
    float foodMoeny = 25;                // the meal price, paid truncated to an integer
    Ref<Transform> chairPos;             // where the guest sits
    Ref<Transform> foodPos;              // where the dish and the dirty plate go
    RegisterPos registerPos;             // where a waiter stands; reserves the chair for one waiter

    // ---- run time ----
    Ref<Customer> customer;              // the seated guest
    bool isFoodAllreadyGot = false;
    bool isCleaned = false;
    bool isTaken = false;                // reserved for a guest by the reception
    bool canWait = true;                 // a guest whose bar fills up leaves
    bool isEating = false;
    Ref<GameObject> servedPlate;         // the dirty plate
    std::optional<ItemDetails> itemDetails;  // the current order
    Ref<CafeTable> _cafeTable;           // set when the table unlocks
    RoutineHandle orderRoutine;
    std::function<void()> _action;       // the guest's leave call, called once at most

    // ---- run figures (not saved) ----
    int mealsServed = 0;        // meals started
    int mealsPaid = 0;          // meals eaten to the end and paid
    long long moneyPaid = 0;    // what those meals paid into the table's pile
    int leftImpatient = 0;      // guests whose waiting bar filled before a dish came
    int leftAtNight = 0;        // guests sent away by nightfall before a dish came
    int mealsCutByNight = 0;    // meals nightfall ended unpaid

    // Offered to a new guest: no guest, clean, not reserved.
    bool IsFree() const { return !customer && isCleaned && !isTaken; }

    // The seated guest orders; `action` is its leave call.
    void StartWatting(const ItemDetails& order, std::function<void()> action);
    // Hides the order.
    void StopWatting();
    // The dish has arrived: the meal starts.
    void StartEating();
    // After 1 s the chair no longer counts the dish as given.
    void CleanUp();
    // Night start: a seated guest leaves at once; a meal under way ends without payment.
    void OnNightHappned();

    CafeChair();
    ~CafeChair() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine OrderRoutine();
    void CallLeave();
    // A dish was given and the meal it started has not ended yet.
    bool MealUnderWay() const;
    // Ends the meal under way without payment: the dish is replaced by its plate.
    void EndMealUnpaid();
    // The dish on the table (first child of foodPos), or null.
    GameObject* Dish() const;
    void ClonePlate(bool stink);

    EventToken nightToken_ = 0;
    std::uint64_t meal_ = 0;  // serial of the meal under way; a stale meal end finds another
    Tween bubbleTween_;
};
