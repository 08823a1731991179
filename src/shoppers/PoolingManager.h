#pragma once
// The pool of shoppers and the two senders. Shoppers are made at start-up (five by default)
// and more only when every one is out on a visit; a visit ends by handing the shopper back,
// never by destroying it. The supermarket sender sends a shopper to a free shelf spot of a
// random unlocked rack every few seconds; the cafe sender sends a guest to the cafe
// reception's queue every few seconds while the cafe is open, its queue has room and it is
// day; both intervals are saved. The manager also holds
// the spawn and exit point of every shopper and the templates of hireable staff.
#include <vector>

#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"

class Customer;
class Text;
class Transform;

class PoolingManager : public Component {
public:
    // The first manager created; a later one destroys its own object. Empty once it is gone.
    static inline Ref<PoolingManager> Instance;

    static constexpr float kEmojiChance = 0.5f;

    int additionalCustomers = 5;  // shoppers made at start-up
    Ref<Text> spwanDalayForMallText;
    // The shortest interval between two sends of either kind, whatever the save, the racks
    // or the developer panel say.
    static constexpr float kMinSpawnInterval = 0.5f;
    float spwanDalayForMall = 5.0f;  // saved; seconds between supermarket sends
    float spwanDalayDicsreingTime = 0.01f;  // taken off the supermarket interval per rack unlock
    float spwanDalayForCafe = 5.0f;  // saved; seconds between cafe sends
    Ref<Transform> spwanPose;        // where shoppers appear and where they walk out to
    Ref<Transform> spwanForMallPose;  // where cafe guests appear; spwanPose at start-up
    Ref<Transform> spwanForCafeStaffPose;  // where hired chefs and waiters appear
    std::vector<Ref<GameObject>> customerPrefabs;  // shopper looks; each carries a Customer
    Ref<GameObject> workerPrefab;
    Ref<GameObject> chefPrefab;
    Ref<GameObject> waiterPrefab;
    std::vector<Ref<Customer>> customerPool;  // every shopper ever made, out or in

    float SpwanDalayForMall() const { return spwanDalayForMall; }
    // Stores the interval, writes it to the debug label and saves.
    void SetSpwanDalayForMall(float value);

    // A shopper that is not out on a visit, activated; a new one when every one is out.
    // Null (with an error) when no shopper can be made.
    Customer* GetCustomer();
    void CreateCustomer();
    void ReturnCustomerToPool(Customer* customer);
    // Start the sending routines unless they run.
    void SendCustomer();
    void SendToCustomerCafe();
    void SaveData();
    void LoadData();

    bool isSendingToMall() const { return mallRoutine_.IsRunning(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Routine SendCustomerRoutine();
    Routine SendCustomerCafeRoutine();
    void SendOneToCafe();
    void SendOneToMall();
    void WriteLabel();

    RoutineHandle mallRoutine_;
    RoutineHandle cafeRoutine_;
};
