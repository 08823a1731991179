/*
 * Counts gained money up on a label and pays it into the economy in step with the number shown.
 * AddInt raises the target, currentValue; a tween moves startValue towards it and credits each
 * step; when the two meet, a delay and a shrinking canvas end the count and both return to 0. The
 * gap between them is the money not yet paid, which CreditUncounted pays at once when the
 * application pauses or quits.
 */
#include "core/SmoothCounter.h"

#include <cstdlib>
#include <string>

#include "core/EconomyManager.h"
#include "core/GameManager.h"
#include "log/Log.h"
#include "scene/Reflection.h"
#include "tween/TransformTweens.h"
#include "tween/TweenManager.h"
#include "tween/Tweens.h"

REGISTER_COMPONENT(SmoothCounter, 0, [](auto& t) {
    t.Field("canvas", &SmoothCounter::canvas);
    t.Field("textMesh", &SmoothCounter::textMesh);
    t.Field("countDuration", &SmoothCounter::countDuration);
    t.Field("resetDelay", &SmoothCounter::resetDelay);
    t.Field("startValue", &SmoothCounter::startValue, kRuntime);
    t.Field("currentValue", &SmoothCounter::currentValue, kRuntime);
    t.Field("isCounting", &SmoothCounter::isCounting, kRuntime);
    t.Field("isWaitingToReset", &SmoothCounter::isWaitingToReset, kRuntime);
});

void SmoothCounter::Start() {
    if (GameObject* c = canvas.Get()) c->SetActive(false);
}

void SmoothCounter::AddInt(int value) {
    if (value <= 0) return;
    currentValue += value;
    // Saved with the amount until it is counted in.
    if (EconomyManager* economy = Economy()) economy->AddUncounted(value);
    // Money that arrives during the wait cancels the reset and counts on from the total already
    // shown.
    if (isWaitingToReset) {
        delayTween.Kill();
        isWaitingToReset = false;
        UpdateCounter();
    } else if (isCounting) {
        UpdateCounter();
    } else {
        StartCounting();
    }
}

void SmoothCounter::StartCounting() {
    if (currentValue <= 0) return;
    if (isCounting) countTween.Kill();
    if (isWaitingToReset) {
        delayTween.Kill();
        isWaitingToReset = false;
    }
    if (GameObject* c = canvas.Get()) {
        c->SetActive(true);
        Tweens::DOScale(c->transform(), glm::vec3(1.0f), kPopTime);
    }
    isCounting = true;
    UpdateCounter();
}

// Restarts from the amount already paid, so nothing is credited twice. If 60 of 100 is counted
// when 50 more arrives, the new count runs from 60 to 150 and credits 90, which makes 150 in all.
void SmoothCounter::UpdateCounter() {
    countTween.Kill();
    Ref<SmoothCounter> self(this);
    countTween = Tweens::Value(startValue, currentValue, countDuration,
                               [self](int x) {
                                   SmoothCounter* c = self.Get();
                                   if (!c) return;
                                   const int d = std::abs(c->startValue - x);
                                   c->startValue = x;
                                   if (d > 0) c->Credit(d);
                                   if (Text* label = c->textMesh.Get()) label->SetText(std::to_string(x));
                               })
                     .SetEase(Ease::OutQuint)
                     .SetTarget(this)
                     .OnComplete([self] {
                         if (self && self->startValue == self->currentValue) self->DelayedResetCount();
                     });
}

void SmoothCounter::DelayedResetCount() {
    isWaitingToReset = true;
    Ref<SmoothCounter> self(this);
    delayTween = Tweens::DelayedCall(resetDelay, [self] {
                     if (self && self->isWaitingToReset) self->ResetCount();
                 }).SetTarget(this);
}

void SmoothCounter::ResetCount() {
    startValue = 0;
    currentValue = 0;
    isWaitingToReset = false;
    GameObject* c = canvas.Get();
    if (!c) {
        isCounting = false;
        return;
    }
    // This tween is not kept in a field or given `this` as its target here, so both references are
    // tested in case an object is gone when it ends.
    Ref<SmoothCounter> self(this);
    Ref<GameObject> counterCanvas(c);
    Tweens::DOScale(c->transform(), glm::vec3(0.0f), kPopTime).OnComplete([self, counterCanvas] {
        if (counterCanvas) counterCanvas->SetActive(false);
        if (self) self->isCounting = false;
    });
}

EconomyManager* SmoothCounter::Economy() {
    GameManager* hub = GameManager::Instance;
    return hub ? hub->economyManager() : nullptr;
}

void SmoothCounter::Credit(int amount) {
    EconomyManager* economy = Economy();
    if (!economy) {
        Log::Warning("No economy to count {0} money into.", amount);
        return;
    }
    economy->CountIn(amount);
}

void SmoothCounter::CreditUncounted() {
    const int remaining = currentValue - startValue;
    // Has to be read before Kill, which ends the tween.
    const bool wasRunning = countTween.IsActive();
    countTween.Kill();
    if (remaining > 0) {
        // Closing the gap before paying means that a quit following a pause finds 0 remaining and
        // pays nothing more.
        startValue = currentValue;
        Credit(remaining);
        if (Text* label = textMesh.Get()) label->SetText(std::to_string(currentValue));
    }
    // The killed count cannot finish on its own: let the counter go away as after a count.
    if (wasRunning && isCounting && !isWaitingToReset) DelayedResetCount();
}

void SmoothCounter::OnDisable() {
    countTween.Kill();
    delayTween.Kill();
    TweenManager::KillTarget(this);
}

void SmoothCounter::OnApplicationPause(bool paused) {
    if (paused) CreditUncounted();
}

void SmoothCounter::OnApplicationQuit() { CreditUncounted(); }
