/*
 * Two phases take turns here. While waiting, each update adds the frame time; while a variation
 * plays, only the position in the cycle is watched. OnStateEnter must come first, since it draws
 * the one wait length used for the whole stay and clears both phases.
 */
#include "player/IdleAnimBehaviour.h"

#include <cmath>

#include "anim/Animator.h"
#include "time/Time.h"
#include "util/Random.h"

void IdleAnimBehaviour::OnStateEnter(Animator& animator, int, const std::string&) {
    _timeUntilBored = Random::Range(_minTimeBored, _maxTimeBored);
    _isBored = false;
    _idleTime = 0.0f;
    _boredAnimation = 0;
    _isFirstAnimation = true;
    animator.SetFloat(kParameter, 0.0f);
}

void IdleAnimBehaviour::OnStateUpdate(Animator& animator, int, const std::string&, float normalizedTime) {
    // The whole part of normalizedTime counts finished cycles, so 3.95 gives 0.95, past the 0.9
    // that ends a variation, and 4.02 gives 0.02, early enough to start one.
    const float cycle = normalizedTime - std::floor(normalizedTime);
    if (_isBored) {
        // The variation has nearly played its cycle: back to waiting.
        if (cycle > 0.9f) {
            _isBored = false;
            _idleTime = 0.0f;
        }
    } else {
        _idleTime += Time::deltaTime();
        // Variations start only at the beginning of a cycle, so the blend lines up with it.
        if (_idleTime > _timeUntilBored && cycle < 0.04f) {
            _isBored = true;
            if (_isFirstAnimation) {
                _isFirstAnimation = false;
                _boredAnimation = 0;
            } else {
                _boredAnimation = Random::Range(1, _numberOfBoredAnimations);
            }
            animator.SetFloat(kParameter, static_cast<float>(_boredAnimation));
        }
    }
    animator.SetFloat(kParameter, static_cast<float>(_boredAnimation), kDampTime, Time::deltaTime());
}

std::shared_ptr<StateBehaviour> IdleAnimBehaviour::Clone() const { return std::make_shared<IdleAnimBehaviour>(*this); }
