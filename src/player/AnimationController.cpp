/*
 * Builds the game's animator states from procedural clips and plays them by AnimType name. Awake
 * finds the animator and adds the states, so they exist when Start plays the first one.
 * PlayAnimation then looks for the layer that holds the named state, which is how a caller can ask
 * for a carrying pose without knowing that it lives on the upper body. Layer weights are separate:
 * playing an upper-body state does not change its layer's weight here, SetLayerWeight does.
 */
#include "player/AnimationController.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "anim/AnimPose.h"
#include "anim/ProceduralClips.h"
#include "player/IdleAnimBehaviour.h"
#include "player/RandomAnims.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "tween/Tweens.h"

REGISTER_COMPONENT(AnimationController, 0, [](auto& t) {
    t.Field("animator", &AnimationController::animator);
    t.Field("startAnimation", &AnimationController::startAnimation);
});

namespace {

using Context = AnimState::Context;
using Clip = void (*)(const Context&, AnimPose&);

// The base of the other two builders: Locomotion adds a step rate to its result, and OneShot turns
// looping off and adds an exit.
AnimState Looping(std::string_view name, AnimState::Clip clip, float length) {
    AnimState s;
    s.name = std::string(name);
    s.clip = std::move(clip);
    s.length = length;
    return s;
}

// A state whose step rate follows "Velocity", like walking.
AnimState Locomotion(std::string_view name, AnimState::Clip clip) {
    AnimState s = Looping(name, std::move(clip), 1.0f);
    s.cycleRate = [](const Animator& a) {
        return ProceduralClips::LocomotionRate(a.GetFloat(ProceduralClips::kVelocity));
    };
    return s;
}

// Plays once, then goes back to standing.
AnimState OneShot(std::string_view name, AnimState::Clip clip, float length) {
    AnimState s = Looping(name, std::move(clip), length);
    s.loop = false;
    s.exitState = std::string(AnimTypeName(AnimType::Idle));
    s.exitTransition = 0.25f;
    return s;
}

// A clip that blends between `clips` by a float parameter: 0 shows the first, 1 the second,
// fractions mix neighbours.
template <std::size_t N>
AnimState::Clip BlendBy(const char* parameter, std::array<Clip, N> clips) {
    // The lambda keeps the bare parameter pointer, so the name must outlive the state, as a
    // constant does. With three clips, a value of 1.4 gives lo = 1, hi = 2 and t = 0.4: the second
    // clip mixed 40% towards the third. A value of 2 or more gives lo = hi = 2 and shows the third
    // alone.
    return [parameter, clips](const Context& c, AnimPose& p) {
        float v = c.animator.GetFloat(parameter);
        // NaN would pass through the clamp, and converting it to an index is undefined, so it
        // falls back to the first clip.
        if (!std::isfinite(v)) v = 0.0f;
        v = std::clamp(v, 0.0f, static_cast<float>(N - 1));
        auto lo = static_cast<std::size_t>(std::floor(v));
        std::size_t hi = std::min(lo + 1, N - 1);
        float t = v - static_cast<float>(lo);
        // Both clips start from their own copy of the incoming pose, so the second does not build
        // on what the first wrote.
        AnimPose a = p;
        clips[lo](c, a);
        if (t <= 1e-4f || hi == lo) {
            p = a;
            return;
        }
        AnimPose b = p;
        clips[hi](c, b);
        p = AnimPose::Blend(a, b, t);
    };
}

}  // namespace

void AnimationController::AddGameStates(Animator& a) {
    const int base = Animator::kBaseLayer;
    const int upper = Animator::kUpperBodyLayer;
    // "Move" stands for the whole set. Without this early return a second call would add the
    // states and their behaviours again.
    if (a.HasState(base, AnimTypeName(AnimType::Move))) return;  // already given
    auto name = [](AnimType t) { return AnimTypeName(t); };

    a.AddState(base, Looping(name(AnimType::Idle),
                             BlendBy<3>(IdleAnimBehaviour::kParameter,
                                        {&ProceduralClips::Idle, &ProceduralClips::Idle2, &ProceduralClips::Idle3}),
                             3.2f));
    a.AddState(base, Locomotion(name(AnimType::Move), &ProceduralClips::Movement));
    a.AddState(base, Looping(name(AnimType::Stand_Typing), &ProceduralClips::Typing, 0.6f));
    a.AddState(base, Looping(name(AnimType::Sit), &ProceduralClips::Sit, 3.2f));
    a.AddState(base, Looping(name(AnimType::Sit_Eating), &ProceduralClips::Eat, 2.5f));
    a.AddState(base, OneShot(name(AnimType::PayMoney), &ProceduralClips::Pay, 1.6f));
    a.AddState(base, Looping(name(AnimType::Stand_Sleep), &ProceduralClips::Sleep, 4.5f));
    a.AddState(base, Looping(name(AnimType::Stand_Cleaning), &ProceduralClips::Sweep, 1.4f));
    a.AddState(base, OneShot(name(AnimType::Happy_Jump),
                             BlendBy<2>(RandomAnims::kParameter, {&ProceduralClips::Cheer, &ProceduralClips::Wave}),
                             2.2f));
    a.AddState(base, Looping(name(AnimType::PhoneCall), &ProceduralClips::PhoneCall, 3.0f));
    a.AddState(base, Looping(name(AnimType::Arguing), &ProceduralClips::Argue, 1.6f));
    // These two go on the upper-body layer, so they can play while the base layer goes on with its
    // own state.
    a.AddState(upper, Looping(name(AnimType::Carry), &ProceduralClips::Carry, 3.2f));
    a.AddState(upper, Locomotion(name(AnimType::Trolly), &ProceduralClips::Push));

    auto idle = std::make_shared<IdleAnimBehaviour>();
    a.AddBehaviour(base, std::string(name(AnimType::Idle)), idle);
    auto cheer = std::make_shared<RandomAnims>();
    // Must match the number of clips blended for "Happy_Jump" above.
    cheer->_numberOfAnimations = 2;
    a.AddBehaviour(base, std::string(name(AnimType::Happy_Jump)), cheer);
}

void AnimationController::Awake() {
    if (!animator) animator = GetComponent<Animator>();
    // The engine's animators keep animating off screen, so there is no culling to turn off.
    if (Animator* a = animator.Get()) AddGameStates(*a);
}

void AnimationController::Start() { PlayAnimation(startAnimation); }

void AnimationController::PlayAnimation(AnimType animation, float /*transitionTime*/) {
    Animator* a = animator.Get();
    if (!a) return;
    // Stored before Start has run as well, so an animation asked for early is the one Start plays,
    // not the editor's choice.
    startAnimation = animation;
    const std::string state(AnimTypeName(animation));
    if (state.empty()) return;
    int layer = -1;
    // Layers are searched from 0 up and the first one holding the state wins.
    for (int i = 0; i < a->layerCount() && layer < 0; ++i)
        if (a->HasState(i, state)) layer = i;
    if (layer < 0) {
        a->Play(state);  // the animator reports the missing state and keeps its own
        return;
    }
    // During a transition the state being entered is what counts. Going from Idle to Move, a
    // request for Move is ignored, while a request for Idle plays Idle again.
    const bool playing = a->IsInTransition(layer) ? a->GetNextStateName(layer) == state
                                                  : a->GetCurrentStateName(layer) == state;
    if (!playing) a->Play(state, layer);
}

void AnimationController::SetLayerWeight(AnimLayerState layer, float targetWeight, float duration) {
    Animator* a = animator.Get();
    if (!a) return;
    const int index = static_cast<int>(layer);
    // Written as a negated test so that NaN is caught along with zero and negative durations;
    // these and infinity set the weight at once.
    if (!(duration > 0.0f) || !std::isfinite(duration)) {
        a->SetLayerWeight(index, targetWeight);
        return;
    }
    // The tween may outlive the animator, so each step looks it up through a Ref and does nothing
    // once it is gone.
    Ref<Animator> target = a;
    Tweens::Value<float>(a->GetLayerWeight(index), targetWeight, duration,
                         [target, index](float w) {
                             if (Animator* t = target.Get()) t->SetLayerWeight(index, w);
                         })
        .SetEase(Ease::Linear)
        .SetTarget(a);
}

void AnimationController::SetFloat(const std::string& parameter, float value) {
    if (Animator* a = animator.Get()) a->SetFloat(parameter, value);
}

std::string AnimationController::GetCurrentAnimationState() const {
    Animator* a = animator.Get();
    if (!a) return "Animator Not Found";
    // Just the base layer is read, so a "Carry" or "Trolly" playing on the upper body is not
    // reported.
    const std::string current = a->GetCurrentStateName(Animator::kBaseLayer);
    for (std::string_view n : kAnimTypeNames)
        if (n == current) return current;
    return "Unknown State";
}
