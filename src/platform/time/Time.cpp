/*
 * Advances the clock's static counters, scaling frame and fixed steps by timeScale_: at 0.5, a
 * 0.02 s step adds 0.01 s. Reset leaves the target frame rate alone.
 */
#include "time/Time.h"

void Time::BeginFrame(float unscaledDt) {
    unscaledDeltaTime_ = unscaledDt;
    deltaTime_ = unscaledDt * timeScale_;
    unscaledTime_ += unscaledDt;
    time_ += deltaTime_;
    ++frameCount_;
}

void Time::BeginFixedStep() {
    inFixed_ = true;
    fixedTime_ += kFixedDeltaTime * timeScale_;
}

void Time::EndFixedStep() { inFixed_ = false; }

void Time::Reset() {
    time_ = unscaledTime_ = fixedTime_ = 0;
    deltaTime_ = unscaledDeltaTime_ = 0;
    timeScale_ = 1;
    frameCount_ = 0;
    inFixed_ = false;
}
