#pragma once
// Lives on an idle animator state and makes a character that stands still long enough play
// an occasional "bored" variation. The state's pose is blended by the animator float
// "BoredAnimation": 0 is the plain idle, 1 .. n-1 the variations.
//
// On entering the state the wait before the first variation is drawn from
// [_minTimeBored, _maxTimeBored]. Once it has passed, at the start of a cycle, a variation is
// chosen (the plain idle the very first time) and plays for one cycle; then the wait starts
// again with the same length.
#include <memory>

#include "anim/StateBehaviour.h"

class IdleAnimBehaviour : public StateBehaviour {
public:
    static constexpr const char* kParameter = "BoredAnimation";
    static constexpr float kDampTime = 0.4f;

    // Editor values.
    float _minTimeBored = 6.0f;
    float _maxTimeBored = 12.0f;
    int _numberOfBoredAnimations = 3;

    // Run-time state.
    float _timeUntilBored = 0.0f;
    bool _isBored = false;
    float _idleTime = 0.0f;
    int _boredAnimation = 0;
    bool _isFirstAnimation = true;

    void OnStateEnter(Animator& animator, int layer, const std::string& stateName) override;
    void OnStateUpdate(Animator& animator, int layer, const std::string& stateName, float normalizedTime) override;
    // Every character keeps its own timers.
    std::shared_ptr<StateBehaviour> Clone() const override;
};
