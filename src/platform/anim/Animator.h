#pragma once
// Poses a character rig procedurally from named states on layers.
//
// Layers: 0 "Base" poses the whole body; 1 "UpperBody" poses the spine, chest, neck, head
// and arms over the base pose, blended by its layer weight (0 at start: set it to 1 while
// carrying). Every layer starts in its entry state: `entryState` on the base layer,
// "Empty" (which passes the base pose through) on the upper-body layer. The built-in
// states are listed in ProceduralClips.h; AddState adds or replaces states.
//
// When it runs: the animator advances its states and poses the bones in LateUpdate, before
// every other component's LateUpdate (its execution order is -900), then applies arm IK to
// the posed arms. Set parameters and IK targets in Update or in routines; read posed bones
// from LateUpdate on. The animator keeps animating while its character is off screen.
// Time is the game clock (Time::deltaTime), scaled by `speed`.
//
// Parameters are created on first use: floats, bools and triggers share one name space.
// A trigger stays set until a transition uses it or ResetTrigger clears it.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "anim/AnimPose.h"
#include "anim/AnimState.h"
#include "anim/AnimTransition.h"
#include "anim/ArmIK.h"
#include "anim/CharacterBones.h"
#include "anim/StateBehaviour.h"
#include "scene/Component.h"
#include "scene/Object.h"

class CharacterRig;
class Transform;

class Animator : public Component {
public:
    static constexpr int kBaseLayer = 0;
    static constexpr int kUpperBodyLayer = 1;

    // Editor fields.
    float speed = 1.0f;
    std::string entryState = "Movement";  // the base layer's first state
    float upperBodyWeight = 0.0f;         // starting weight of the upper-body layer
    Ref<CharacterRig> rig;                // empty: the rig on this object or below

    Animator();

    // ---- states ------------------------------------------------------------------------
    // Jumps to `state` at `normalizedTime` (restarting it if it is already playing). With
    // layer -1 the first layer that has the state is used. An unknown state logs a warning
    // (once per name) and keeps the current state.
    void Play(const std::string& state, int layer = -1, float normalizedTime = 0.0f);
    // Blends from the current pose to `state` over `transitionSeconds`. Crossfading to the
    // state that is already playing (or already being faded to) changes nothing.
    void CrossFade(const std::string& state, float transitionSeconds, int layer = -1, float normalizedTime = 0.0f);

    // During a crossfade the current state is still the one being left; the next state is
    // the one being entered ("" when not in a transition).
    std::string GetCurrentStateName(int layer) const;
    float GetCurrentStateNormalizedTime(int layer) const;
    std::string GetNextStateName(int layer) const;
    float GetNextStateNormalizedTime(int layer) const;
    bool IsInTransition(int layer) const;
    bool HasState(int layer, std::string_view state) const;

    // Adds a state to a layer, replacing one of the same name.
    void AddState(int layer, AnimState state);
    const AnimState* FindState(int layer, std::string_view state) const;
    std::vector<std::string> StateNames(int layer) const;
    void AddTransition(AnimTransition transition);
    void AddBehaviour(int layer, const std::string& state, std::shared_ptr<StateBehaviour> behaviour);

    // ---- layers ------------------------------------------------------------------------
    int layerCount() const { return static_cast<int>(layers_.size()); }
    // Adds a layer posing the bones in `mask` over the layers below; returns its index.
    int AddLayer(const std::string& name, const BoneMask& mask, float weight = 1.0f,
                 const std::string& entry = "Empty");
    int GetLayerIndex(std::string_view name) const;  // -1 if none
    std::string GetLayerName(int layer) const;
    void SetLayerWeight(int layer, float weight);     // clamped to [0, 1]
    float GetLayerWeight(int layer) const;

    // ---- parameters --------------------------------------------------------------------
    void SetFloat(const std::string& name, float value);
    // Moves the parameter toward `value`, smoothly, taking about `dampTime` seconds; call
    // once per frame with the frame's delta time.
    void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name) const;  // 0 for an unknown parameter
    void SetBool(const std::string& name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetTrigger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // ---- arm IK ------------------------------------------------------------------------
    // Targets in world space. With position weight w the hand goes w of the way from its
    // animated place to the target; rotation weight blends the hand's world rotation.
    void SetIKPosition(HandSide hand, const glm::vec3& worldPosition);
    void SetIKRotation(HandSide hand, const glm::quat& worldRotation);
    void SetIKPositionWeight(HandSide hand, float weight);
    void SetIKRotationWeight(HandSide hand, float weight);
    glm::vec3 GetIKPosition(HandSide hand) const;
    glm::quat GetIKRotation(HandSide hand) const;
    float GetIKPositionWeight(HandSide hand) const;
    float GetIKRotationWeight(HandSide hand) const;

    // ---- bones and evaluation ----------------------------------------------------------
    // Finds the rig's bones (done on first evaluation) and takes their placement then as
    // the rest pose; false if the rig is incomplete.
    bool Bind();
    bool isBound() const { return bound_; }
    Transform* GetBone(Bone b) const;
    // The last pose the layers produced (before IK).
    const AnimPose& pose() const { return pose_; }
    // Advances every layer by `deltaTime` seconds (before `speed`) and poses the bones.
    // LateUpdate calls it with Time::deltaTime().
    void Evaluate(float deltaTime);

    void Awake() override;
    void LateUpdate() override;
    void CopyFrom(const Component& original) override;

private:
    struct Playback {
        int state = -1;
        float time = 0.0f;
        float normalizedTime = 0.0f;
    };
    struct Event {
        enum class Kind { Enter, Exit } kind;
        int state;
    };
    struct Layer {
        std::string name;
        BoneMask mask;
        float weight = 1.0f;
        std::string entry;
        std::vector<AnimState> states;
        std::vector<std::vector<std::shared_ptr<StateBehaviour>>> behaviours;  // per state
        Playback current;
        Playback next;
        bool inTransition = false;
        float transitionTime = 0.0f;
        float transitionDuration = 0.0f;
        bool fromFrozen = false;  // fading from a snapshot of an interrupted crossfade
        AnimPose frozen;
        AnimPose lastPose;        // this layer's own output, before its weight
        bool started = false;
        std::vector<Event> events;
    };
    struct Param {
        enum class Kind { Float, Bool, Trigger } kind = Kind::Float;
        float value = 0.0f;
        float velocity = 0.0f;  // damped SetFloat
    };
    struct IKGoal {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        float positionWeight = 0.0f;
        float rotationWeight = 0.0f;
    };

    bool ValidLayer(int layer, const char* what) const;
    int FindStateIndex(const Layer& l, std::string_view state) const;
    int ResolveLayer(const std::string& state, int layer, const char* what);
    void WarnUnknownState(const std::string& state, int layer);
    void StartLayer(int layer);
    void EnterNow(int layer, int state, float normalizedTime);
    void StartCrossFade(int layer, int state, float duration, float normalizedTime);
    void Advance(Layer& l, Playback& p, float dt) const;
    void CheckTransitions(int layer);
    bool ConditionsHold(const AnimTransition& t) const;
    void FireEvents(int layer);
    void UpdateBehaviours(int layer);
    AnimPose EvaluatePlayback(const Layer& l, const Playback& p, const AnimPose& start) const;
    AnimPose EvaluateLayer(int layer, const AnimPose& below) const;
    void ApplyPose();
    void ApplyIK();
    Param& ParamFor(const std::string& name, Param::Kind kind);
    const Param* FindParam(std::string_view name) const;

    std::vector<Layer> layers_;
    std::vector<AnimTransition> transitions_;
    std::map<std::string, Param, std::less<>> params_;
    std::set<std::string, std::less<>> warned_;
    IKGoal ik_[2];

    bool bound_ = false;
    std::array<Ref<Transform>, CharacterBones::kCount> bones_;
    std::array<glm::vec3, CharacterBones::kCount> restPosition_{};
    std::array<glm::quat, CharacterBones::kCount> restRotation_{};
    AnimPose pose_;
    bool evaluating_ = false;
};
