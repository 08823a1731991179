#pragma once
// Every character's thin layer over its animator. Game code asks for an animation by its
// AnimType; the controller plays the animator state of exactly that name, tweens the
// upper-body layer's weight (carrying, pushing, paying) and forwards float parameters.
//
// The character's animator is given the game's states when the controller wakes (see
// AddGameStates), so every character, whatever it is built from, answers every AnimType.
#include <string>

#include "anim/Animator.h"
#include "player/AnimLayerState.h"
#include "player/AnimType.h"
#include "scene/Component.h"
#include "scene/Object.h"

class AnimationController : public Component {
public:
    // Editor fields.
    Ref<Animator> animator;              // empty: the animator on the same object
    AnimType startAnimation = AnimType::Idle;  // played on the first frame; then the last type played

    // Plays the state named after `animation`, on whichever layer has it. Asking for the
    // state that is already playing keeps it playing. The transition time is accepted for
    // callers' sake and not used: states change at once.
    void PlayAnimation(AnimType animation, float transitionTime = 0.0f);
    // Tweens a layer's weight from its present value to `targetWeight` over `duration`
    // seconds, linearly. Every call starts a new tween; earlier ones run on.
    void SetLayerWeight(AnimLayerState layer, float targetWeight, float duration);
    void SetFloat(const std::string& parameter, float value);
    // The AnimType name of the state playing on the base layer, "Unknown State" when it is
    // none of them, "Animator Not Found" without an animator.
    std::string GetCurrentAnimationState() const;

    // Adds the game's states to an animator: one per AnimType, built from the engine's
    // procedural clips. "Idle" blends its bored variations by "BoredAnimation" (with an
    // IdleAnimBehaviour), "Move" walks and runs by "Velocity", "Happy_Jump" picks a cheer by
    // "RandomAnimation" (with RandomAnims); "Carry" and "Trolly" live on the upper-body
    // layer. An animator that already has them is left alone.
    static void AddGameStates(Animator& animator);

    void Awake() override;
    void Start() override;
};
