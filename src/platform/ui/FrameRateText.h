#pragma once
// A developer readout of the frame rate on a Text of the same object: frames per second and
// the mean and longest frame time over the last half second of real time, as
// "60 fps  16.7 ms (max 18.2)". It measures the wall clock between two updates, so it shows
// what the player gets, whatever the game's time scale.
#include <chrono>
#include <string>

#include "scene/Component.h"

class FrameRateText final : public Component {
public:
    float window = 0.5f;  // seconds of real time per reading

    // The readout for `frames` frames taking `seconds` in all, the longest `maxSeconds`.
    static std::string Format(int frames, double seconds, double maxSeconds);

    void Update() override;

private:
    bool started_ = false;
    std::chrono::steady_clock::time_point last_{}, windowStart_{};
    int frames_ = 0;
    double longest_ = 0;
};
