#pragma once
// Lives on an animator state that has several variations and picks one of them every time
// the state is entered, through the animator float "RandomAnimation" (0 .. n-1).
#include <memory>

#include "anim/StateBehaviour.h"

class RandomAnims : public StateBehaviour {
public:
    static constexpr const char* kParameter = "RandomAnimation";

    // Editor value.
    int _numberOfAnimations = 2;
    // The last pick.
    int _randomAnimation = 0;

    void OnStateEnter(Animator& animator, int layer, const std::string& stateName) override;
    std::shared_ptr<StateBehaviour> Clone() const override;
};
