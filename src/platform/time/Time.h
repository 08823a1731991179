#pragma once
// Game clock. The frame loop advances it: on real time in a window, on a simulated clock of
// fixed frames headless. During FixedUpdate and physics callbacks `deltaTime()` reads the
// fixed step, as components expect.
#include <cstdint>

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;

    static double time() { return time_; }                  // scaled seconds since start
    static double unscaledTime() { return unscaledTime_; }
    static float deltaTime() { return inFixed_ ? kFixedDeltaTime * timeScale_ : deltaTime_; }
    static float unscaledDeltaTime() { return unscaledDeltaTime_; }
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static double fixedTime() { return fixedTime_; }
    static std::uint64_t frameCount() { return frameCount_; }
    static float timeScale() { return timeScale_; }
    static void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    static bool inFixedStep() { return inFixed_; }

    // Target frame rate of the windowed loop; -1 means as fast as the display allows.
    static int targetFrameRate() { return targetFrameRate_; }
    static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Engine use only.
    static void BeginFrame(float unscaledDt);
    static void BeginFixedStep();
    static void EndFixedStep();
    static void Reset();

private:
    static inline double time_ = 0;
    static inline double unscaledTime_ = 0;
    static inline double fixedTime_ = 0;
    static inline float deltaTime_ = 0;
    static inline float unscaledDeltaTime_ = 0;
    static inline float timeScale_ = 1;
    static inline std::uint64_t frameCount_ = 0;
    static inline bool inFixed_ = false;
    static inline int targetFrameRate_ = -1;
};
