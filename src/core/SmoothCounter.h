#pragma once
// The floating number above the player that counts collected money in. While it counts,
// every step of the count goes into the economy at once, so the HUD climbs with it and the
// amount is saved at every step; the steps add up exactly to the money collected. Money
// collected during a count extends it: the count turns, from the value shown, toward the
// new total over a fresh countDuration.
//
// When the app is paused or quits, whatever has not been counted yet is credited to the
// economy at once (and so saved), so closing the app mid-count loses nothing.
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "tween/Tween.h"
#include "ui/Text.h"

class EconomyManager;

class SmoothCounter : public Component {
public:
    static constexpr float kPopTime = 0.5f;  // grow and shrink of the counter

    // Editor values.
    Ref<GameObject> canvas;   // the floating counter
    Ref<Text> textMesh;       // shows the running value
    float countDuration = 3.0f;
    float resetDelay = 1.0f;  // seconds the final value stays before the counter shrinks away

    // State.
    int startValue = 0;    // the value shown now
    int currentValue = 0;  // the value the count runs to
    bool isCounting = false;
    bool isWaitingToReset = false;
    Tween countTween;
    Tween delayTween;

    // Adds to the amount being counted; zero and negative values are ignored.
    void AddInt(int value);
    // Shows the counter and (re)starts the count.
    void StartCounting();
    void UpdateCounter();
    void DelayedResetCount();
    void ResetCount();
    // Credits the part not yet counted to the economy now and shows the final value.
    void CreditUncounted();

    void Start() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    static EconomyManager* Economy();
    void Credit(int amount);
};
