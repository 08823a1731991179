#pragma once
// Game logic attached to one state of an Animator layer (Animator::AddBehaviour). The
// animator calls it while it evaluates, in LateUpdate:
//   OnStateEnter   once when the state is entered (by Play, CrossFade or a transition)
//   OnStateUpdate  every evaluation while the state plays, with its normalised time
//                  (cycles since entered: 2.5 is halfway through the third loop)
//   OnStateExit    once when the state stops playing
// A behaviour may call Play, CrossFade or set parameters on the animator from a callback;
// a state change takes effect in the same evaluation.
#include <memory>
#include <string>

class Animator;

class StateBehaviour {
public:
    virtual ~StateBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, int /*layer*/, const std::string& /*stateName*/) {}
    virtual void OnStateUpdate(Animator& /*animator*/, int /*layer*/, const std::string& /*stateName*/,
                               float /*normalizedTime*/) {}
    virtual void OnStateExit(Animator& /*animator*/, int /*layer*/, const std::string& /*stateName*/) {}

    // A copy for a cloned character (Instantiate). Behaviours that keep per-character state
    // return a fresh copy; the default shares this instance between the original and clones.
    virtual std::shared_ptr<StateBehaviour> Clone() const { return nullptr; }
};
