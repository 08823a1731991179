/*
 * Times one slot's cooking with a tween that is both progress bar and clock: the fill reaching 1
 * is what finishes the item. StratCooking clears an earlier run first, and StopCooking finds the
 * tween by an id built from the filler image.
 */
#include "cafe/PlacementData.h"

#include "scene/Reflection.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"

void PlacementData::ShowBar(bool shown) {
    if (RectTransform* bar = worldProgressBar.Get()) bar->gameObject()->SetActive(shown);
}

void PlacementData::StratCooking(std::function<void(PlacementData&)> action) {
    StopCooking();
    ShowBar(true);
    Transform* place = registerPos.transform.Get();
    Ref<Image> bar = filler;
    // The slot lives in its machine's fixed list; the tweens die with the slot's place, so
    // they never reach a slot whose machine is gone.
    PlacementData* self = this;
    // The action runs before bIsCooked is set, so the dish is in place by the time the slot counts
    // as cooked. The delayed call has no id, so the StopCooking after it resets the fill without
    // cancelling it.
    auto done = [self, action = std::move(action)] {
        if (action) action(*self);
        self->ShowBar(false);
        Tweens::DelayedCall(kCookedDelay, [self] { self->bIsCooked = true; }).SetTarget(self->registerPos.transform.Get());
        self->StopCooking();
    };
    if (!place) {
        // A slot without a place has nowhere to hold an item: nothing cooks there.
        return;
    }
    Tween fill = Tweens::To<float>([bar] { return bar ? bar->fillAmount : 0.0f; },
                                   [bar](float v) {
                                       // Without a filler image nothing is drawn, yet the tween
                                       // still takes cookingTime.
                                       if (Image* b = bar.Get()) b->fillAmount = v;
                                   },
                                   1.0f, cookingTime)
                     .SetTarget(place)
                     .OnComplete(done);
    // The instance id keeps one slot's kill from reaching another slot's bar.
    if (Image* b = bar.Get()) fill.SetId("CookingFill_" + std::to_string(b->InstanceId()));
}

void PlacementData::StopCooking() {
    if (Image* b = filler.Get()) {
        TweenManager::Kill("CookingFill_" + std::to_string(b->InstanceId()));
        b->fillAmount = 0.0f;
    }
}

REGISTER_STRUCT(PlacementData, [](auto& t) {
    t.Field("worldProgressBar", &PlacementData::worldProgressBar);
    t.Field("filler", &PlacementData::filler);
    t.Field("bIsCooked", &PlacementData::bIsCooked, kRuntime);
    t.Field("cookingTime", &PlacementData::cookingTime);
    t.Field("cookingParticle", &PlacementData::cookingParticle);
    t.Field("afterCookedParticle", &PlacementData::afterCookedParticle);
    t.Field("itemPrefab", &PlacementData::itemPrefab);
    t.Field("registerPos", &PlacementData::registerPos);
});
