/*
 * Stores a random index on state entry and passes it to the animator as a float; clones copy both
 * fields.
 */
#include "player/RandomAnims.h"

#include "anim/Animator.h"
#include "util/Random.h"

void RandomAnims::OnStateEnter(Animator& animator, int, const std::string&) {
    _randomAnimation = Random::Range(0, _numberOfAnimations);
    animator.SetFloat(kParameter, static_cast<float>(_randomAnimation));
}

std::shared_ptr<StateBehaviour> RandomAnims::Clone() const { return std::make_shared<RandomAnims>(*this); }
