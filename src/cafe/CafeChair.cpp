/*
 * Carries one guest's visit through its timed stages: a routine fills the waiting bar while the
 * order is open, a delayed call ends the meal, and nightfall can cut in on either. The guest's
 * leave call is stored with the order and used by whichever ending comes first: the full bar (if
 * canWait is set), the paid meal or the night. A delayed meal end can still arrive after the night
 * has acted, so each meal has a serial number and an outdated one is ignored.
 */
#include "cafe/CafeChair.h"

#include <cmath>

#include "cafe/CafeManager.h"
#include "cafe/CafeTable.h"
#include "core/GameManager.h"
#include "core/NumberText.h"
#include "items/Items.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "player/AnimationController.h"
#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "shoppers/Customer.h"
#include "shoppers/MoneyBox.h"
#include "time/Time.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace {

CafeManager* Cafe() {
    GameManager* hub = GameManager::Instance.Get();
    return hub ? hub->cafeManager() : nullptr;
}

}  // namespace

CafeChair::CafeChair() = default;
CafeChair::~CafeChair() = default;

// isCleaned is false until this runs and IsFree() needs it true, so a chair that has not woken yet
// is not offered to a guest.
void CafeChair::Awake() {
    isCleaned = true;
    if (GameObject* bubble = showOrderCanvasObj.Get()) bubble->SetActive(false);
}

// A token of 0 means not subscribed. The test keeps a repeated enable from adding a second
// handler; OnDisable puts the 0 back so that the next enable subscribes again.
void CafeChair::OnEnable() {
    if (!nightToken_) {
        Ref<CafeChair> self(this);
        nightToken_ = NightManager::OnNightStart.Add([self] {
            if (self) self->OnNightHappned();
        });
    }
}

void CafeChair::OnDisable() {
    if (nightToken_) NightManager::OnNightStart.Remove(nightToken_);
    nightToken_ = 0;
}

// ---- the order -----------------------------------------------------------------------------

void CafeChair::StartWatting(const ItemDetails& order, std::function<void()> action) {
    // An order given while the routine still runs replaces the leave call and the item, but the
    // bar keeps its elapsed time and the bubble is not redrawn.
    _action = std::move(action);
    itemDetails = order;
    if (!orderRoutine.IsRunning()) orderRoutine = StartRoutine(OrderRoutine());
}

Routine CafeChair::OrderRoutine() {
    if (Image* bar = foodFillBar.Get()) bar->fillAmount = 0.0f;
    if (Text* label = tmpTxt.Get()) label->SetText("x1");
    if (Image* icon = cafeOrderImg.Get(); icon && itemDetails) icon->spriteName = itemDetails->itemIcon;
    if (GameObject* bubble = showOrderCanvasObj.Get()) {
        // A closing tween from StopWatting may still be running; left alive, its completion would
        // switch off the bubble being opened here.
        bubbleTween_.Kill();
        bubble->transform()->SetLocalScale(glm::vec3(0.0f));
        bubble->SetActive(true);
        Ref<Image> icon = cafeOrderImg;
        bubbleTween_ = Tweens::DOScale(bubble->transform(), glm::vec3(1.0f), kBubbleTime)
                           .SetEase(Ease::InOutBounce)
                           .OnComplete([icon] {
                               if (Image* i = icon.Get())
                                   Tweens::DOPunchScale(i->transform(), glm::vec3(kIconPunch), kIconPunchTime, 0, 0.1f);
                           });
    }
    if (CafeManager* cafe = Cafe()) cafe->AddOrderChair(this);
    float elapsed = 0.0f;
    // A negative waitingTime counts as 0; the loop is then skipped and the wait ends at once. With
    // 10 s, 2.5 s of play fill the bar to 0.25.
    const float limit = std::max(waitingTime, 0.0f);
    while (elapsed < limit) {
        co_await NextFrame();
        elapsed += Time::deltaTime();
        if (Image* bar = foodFillBar.Get()) bar->fillAmount = limit > 0 ? std::min(elapsed / limit, 1.0f) : 1.0f;
    }
    // canWait is read when the time is up, so a change made during the wait still counts.
    if (canWait) {
        ++leftImpatient;
        CallLeave();
    }
    // Otherwise the guest keeps waiting with a full bar.
}

// Ends the wait but keeps the leave call and the order, since the meal that follows uses the leave
// call at its end.
void CafeChair::StopWatting() {
    StopRoutine(orderRoutine);
    orderRoutine = RoutineHandle();
    GameObject* bubble = showOrderCanvasObj.Get();
    if (!bubble || !bubble->activeSelf()) return;
    bubbleTween_.Kill();
    Ref<GameObject> ref(bubble);
    bubbleTween_ = Tweens::DOScale(bubble->transform(), glm::vec3(0.0f), kBubbleTime)
                       .SetEase(Ease::InOutBounce)
                       .OnComplete([ref] {
                           if (ref) ref->SetActive(false);
                       });
}

// ---- the meal ------------------------------------------------------------------------------

void CafeChair::StartEating() {
    // The guest may have gone (nightfall) while the dish was on its way: no meal then.
    Customer* guest = customer.Get();
    if (!guest) return;
    isCleaned = false;
    isEating = true;
    ++mealsServed;
    if (AnimationController* anim = guest->animationController.Get()) anim->PlayAnimation(AnimType::Sit_Eating, 0.0f);
    // The delayed call keeps its own copy of the serial. If this meal is number 5 and the night
    // raises meal_ to 6, the call sees the mismatch and returns without paying or leaving a second
    // plate.
    const std::uint64_t meal = ++meal_;
    Ref<CafeChair> self(this);
    Ref<Customer> eater(guest);
    Tweens::DelayedCall(eatingTime, [self, meal, eater] {
        if (!self || self->meal_ != meal) return;  // the night ended this meal already
        CafeChair& c = *self;
        if (!eater || c.customer.Get() != eater.Get()) {
            // The guest went before the meal was over (nightfall reached the guest first):
            // the meal ends unpaid, as it does when the night reaches the chair first.
            c.EndMealUnpaid();
            return;
        }
        if (GameObject* dish = c.Dish()) Destroy(dish);
        if (Customer* g = c.customer.Get()) g->ShowRandomInstantEmoji();
        c.ClonePlate(true);
        // With isEating false and servedPlate set, MealUnderWay() is false, so a night starting
        // right after does not count this meal as cut short.
        c.isEating = false;
        // The fraction is dropped, not rounded: 25.9 pays 25.
        const int price = NumberText::SaturateToInt(std::trunc(static_cast<double>(c.foodMoeny)));
        if (CafeTable* table = c._cafeTable.Get(); table && table->moneyBox) {
            table->moneyBox->AddMoney(price);
            ++c.mealsPaid;
            c.moneyPaid += price;
        } else
            Log::Warning("CafeChair {0} has no table money pile: the meal's {1} is not paid in.", c.name(), price);
        c.CallLeave();
        c.CleanUp();
    }).SetTarget(this);
}

void CafeChair::CleanUp() {
    Ref<CafeChair> self(this);
    Tweens::DelayedCall(kSeatFreeDelay, [self] {
        if (self) self->isFoodAllreadyGot = false;
    }).SetTarget(this);
}

void CafeChair::OnNightHappned() {
    // Whether the guest heard the night first (and has already let go of the chair) or not,
    // a meal under way ends here, unpaid, and leaves its plate.
    if (MealUnderWay()) {
        EndMealUnpaid();
    } else {
        ++meal_;
        // A guest who is seated but has no order yet is not counted.
        if (customer && itemDetails) ++leftAtNight;
    }
    if (customer)
        CallLeave();
    else
        _action = nullptr;  // the guest has gone already; its leave call is stale
}

// isFoodAllreadyGot outlasts the meal by the delay in CleanUp, so it counts only while no plate
// has been left.
bool CafeChair::MealUnderWay() const { return isEating || (isFoodAllreadyGot && !servedPlate); }

void CafeChair::EndMealUnpaid() {
    ++meal_;  // a pending meal end finds another serial and does nothing
    // Read before isEating is cleared, because MealUnderWay() depends on it.
    const bool under = MealUnderWay();
    isEating = false;
    if (!under) return;
    ++mealsCutByNight;
    if (GameObject* dish = Dish()) Destroy(dish);
    ClonePlate(false);
    CleanUp();
}

void CafeChair::CallLeave() {
    // Moved out and cleared before the call, so a leave call that reaches back into this chair
    // cannot run twice, and a new action it stores is not wiped afterwards.
    std::function<void()> leave = std::move(_action);
    _action = nullptr;
    if (leave) leave();
}

GameObject* CafeChair::Dish() const {
    Transform* at = foodPos.Get();
    if (!at || at->childCount() == 0) return nullptr;
    return at->children().front()->gameObject();
}

void CafeChair::ClonePlate(bool stink) {
    // The dish leaves a dirty plate: the chair is not clean until the plate is cleared.
    isCleaned = false;
    CafeManager* cafe = Cafe();
    GameObject* plateTemplate = cafe ? cafe->servedPlate.Get() : nullptr;
    if (!plateTemplate) {
        Log::Warning("CafeChair {0}: no plate template (CafeManager.servedPlate); the chair is left clean.", name());
        // With no plate there is nothing to clear away, and a chair left marked dirty would keep
        // IsFree() false.
        isCleaned = true;
        return;
    }
    const glm::vec3 at = foodPos ? foodPos->position() : transform()->position();
    GameObject* plate = Instantiate(plateTemplate, at, glm::quat(1, 0, 0, 0));
    servedPlate = plate;
    if (stink && plate)
        if (Items* item = plate->GetComponent<Items>()) item->StinkParticleSystemPlay();
}

REGISTER_COMPONENT(CafeChair, 0, [](auto& t) {
    t.Field("cafeOrderImg", &CafeChair::cafeOrderImg);
    t.Field("showOrderCanvasObj", &CafeChair::showOrderCanvasObj);
    t.Field("foodFillBar", &CafeChair::foodFillBar);
    t.Field("tmpTxt", &CafeChair::tmpTxt);
    t.Field("waitingTime", &CafeChair::waitingTime);
    t.Field("eatingTime", &CafeChair::eatingTime);
    t.Field("foodMoeny", &CafeChair::foodMoeny);
    t.Field("chairPos", &CafeChair::chairPos);
    t.Field("foodPos", &CafeChair::foodPos);
    t.Field("registerPos", &CafeChair::registerPos);
});
