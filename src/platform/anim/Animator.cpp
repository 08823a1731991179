/*
 * Runs layered animation state machines and turns their states into one pose for a character's
 * bones. Play, CrossFade and the automatic transitions change a layer's playback and queue Enter
 * and Exit events; Evaluate delivers those events, advances time and checks transitions layer by
 * layer. Only after every layer has stepped are the poses built, from the base layer upwards, each
 * higher layer blended in by its mask and weight. The result is written over the rest pose taken
 * by Bind, and arm IK then corrects the posed arms. States are referred to by index throughout,
 * which works because states are only appended or replaced in place.
 */
#include "anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "anim/CharacterRig.h"
#include "anim/ProceduralClips.h"
#include "log/Log.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "time/Time.h"

namespace {

// Behaviours that keep switching states from their callbacks are cut off after this many
// rounds in one evaluation.
constexpr int kMaxEventRounds = 32;

// Tests all direct children before going deeper, so a match just below `t` wins over one nested in
// an earlier sibling. `t` itself is not tested, which is why Bind checks its own transform's name
// first.
Transform* FindBone(Transform* t, std::string_view name) {
    for (Transform* c : t->children())
        if (c->name() == name) return c;
    for (Transform* c : t->children())
        if (Transform* f = FindBone(c, name)) return f;
    return nullptr;
}

// Eases a linear fade: the slope is zero at both ends, so a blend starts and stops without a jerk.
// For example 0.25 gives 0.0625 * 2.5 = 0.15625, and 0.5 stays 0.5.
float SmoothStep01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

int HandIndex(HandSide h) { return h == HandSide::Left ? 0 : 1; }

}  // namespace

// The order fixes the layer indices: base first and upper body second, to match kBaseLayer and
// kUpperBodyLayer. The default states come last because AddState refuses a layer that does not
// exist yet.
Animator::Animator() {
    Layer base;
    base.name = "Base";
    base.mask = CharacterBones::All();
    base.weight = 1.0f;
    layers_.push_back(std::move(base));  // entry: the `entryState` field
    AddLayer("UpperBody", CharacterBones::UpperBody(), 0.0f, "Empty");
    ProceduralClips::AddDefaultStates(*this);
}

// ---- layers and states -------------------------------------------------------------------

bool Animator::ValidLayer(int layer, const char* what) const {
    // Used by the calls that change something, so a bad index is logged. The getters test the
    // range themselves and quietly return an empty or zero value.
    if (layer >= 0 && layer < layerCount()) return true;
    Log::Warning("Animator on '{0}': {1} on layer {2}, which does not exist (the animator has {3})", name(), what,
                 layer, layerCount());
    return false;
}

// The index found here is what Playback and Event store, and it also selects the entry in
// `behaviours`. Returns -1 when the layer has no such state.
int Animator::FindStateIndex(const Layer& l, std::string_view state) const {
    for (std::size_t i = 0; i < l.states.size(); ++i)
        if (l.states[i].name == state) return static_cast<int>(i);
    return -1;
}

void Animator::WarnUnknownState(const std::string& state, int layer) {
    // The layer is part of the key, so the same missing name is reported once for each layer asked
    // for, and once more for a search over all layers (key "-1/Name").
    std::string key = std::to_string(layer) + "/" + state;
    if (!warned_.insert(key).second) return;
    // A search over all layers passes -1, which is clamped to 0, so the message names the base
    // layer's state as the one kept.
    int shown = std::clamp(layer, 0, std::max(0, layerCount() - 1));
    if (layer < 0)
        Log::Warning("Animator on '{0}': no state '{1}' on any layer; keeping '{2}'", name(), state,
                     GetCurrentStateName(shown));
    else
        Log::Warning("Animator on '{0}': no state '{1}' on layer {2}; keeping '{3}'", name(), state, layer,
                     GetCurrentStateName(shown));
}

// Turns a requested layer into one that surely holds the state, or -1 after a warning. Play and
// CrossFade rely on this and use FindStateIndex afterwards without checking its result.
int Animator::ResolveLayer(const std::string& state, int layer, const char* what) {
    if (layer < 0) {
        // The lowest layer wins when several layers have a state of this name.
        for (int i = 0; i < layerCount(); ++i)
            if (FindStateIndex(layers_[i], state) >= 0) return i;
        WarnUnknownState(state, -1);
        return -1;
    }
    if (!ValidLayer(layer, what)) return -1;
    if (FindStateIndex(layers_[layer], state) < 0) {
        WarnUnknownState(state, layer);
        return -1;
    }
    return layer;
}

void Animator::AddState(int layer, AnimState state) {
    if (!ValidLayer(layer, "AddState")) return;
    Layer& l = layers_[layer];
    int i = FindStateIndex(l, state.name);
    if (i >= 0) {
        // Replacing in place keeps the index, so a playback already in this state carries on with
        // the new definition, and the behaviours attached to it stay.
        l.states[i] = std::move(state);
        return;
    }
    // `states` and `behaviours` run in parallel and must grow together, since events look up both
    // with the same index.
    l.states.push_back(std::move(state));
    l.behaviours.emplace_back();
}

// The pointer leads into the layer's state vector: adding another state to the layer can leave it
// dangling, and replacing this state changes what it points to.
const AnimState* Animator::FindState(int layer, std::string_view state) const {
    if (layer < 0 || layer >= layerCount()) return nullptr;
    int i = FindStateIndex(layers_[layer], state);
    return i >= 0 ? &layers_[layer].states[i] : nullptr;
}

std::vector<std::string> Animator::StateNames(int layer) const {
    std::vector<std::string> out;
    if (layer >= 0 && layer < layerCount())
        for (const AnimState& s : layers_[layer].states) out.push_back(s.name);
    return out;
}

bool Animator::HasState(int layer, std::string_view state) const { return FindState(layer, state) != nullptr; }

void Animator::AddTransition(AnimTransition transition) {
    if (!ValidLayer(transition.layer, "AddTransition")) return;
    const Layer& l = layers_[transition.layer];
    // Names are checked when the transition is added, so both states must be on the layer
    // beforehand. An empty `from` is let through because it stands for any state.
    if (FindStateIndex(l, transition.to) < 0 || (!transition.from.empty() && FindStateIndex(l, transition.from) < 0)) {
        Log::Warning("Animator on '{0}': transition '{1}' -> '{2}' names a state missing on layer {3}; ignored",
                     name(), transition.from, transition.to, transition.layer);
        return;
    }
    // Order of adding is priority: CheckTransitions takes the first transition that fits.
    transitions_.push_back(std::move(transition));
}

void Animator::AddBehaviour(int layer, const std::string& state, std::shared_ptr<StateBehaviour> behaviour) {
    if (!behaviour || !ValidLayer(layer, "AddBehaviour")) return;
    Layer& l = layers_[layer];
    int i = FindStateIndex(l, state);
    if (i < 0) {
        Log::Warning("Animator on '{0}': behaviour for missing state '{1}' on layer {2}; ignored", name(), state,
                     layer);
        return;
    }
    l.behaviours[i].push_back(std::move(behaviour));
}

// The new layer has no states, and StartLayer leaves it idle until some are added. Its entry name
// is not checked here but when the layer starts.
int Animator::AddLayer(const std::string& layerName, const BoneMask& mask, float weight, const std::string& entry) {
    Layer l;
    l.name = layerName;
    l.mask = mask;
    l.weight = std::clamp(weight, 0.0f, 1.0f);
    l.entry = entry;
    layers_.push_back(std::move(l));
    return layerCount() - 1;
}

int Animator::GetLayerIndex(std::string_view layerName) const {
    for (int i = 0; i < layerCount(); ++i)
        if (layers_[i].name == layerName) return i;
    return -1;
}

std::string Animator::GetLayerName(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[layer].name : std::string();
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!ValidLayer(layer, "SetLayerWeight")) return;
    // Clamping would let a NaN through, and it would then spread into the blended pose, so the old
    // weight is kept instead.
    if (!std::isfinite(weight)) return;
    layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[layer].weight : 0.0f;
}

// ---- playing ---------------------------------------------------------------------------

void Animator::StartLayer(int layer) {
    // Does nothing on a layer already started, so Evaluate can call it every frame and CrossFade
    // can call it early to have a state to fade from.
    Layer& l = layers_[layer];
    if (l.started) return;
    // The base layer's entry is read from the field only now, so a value set after construction
    // but before the first start still counts.
    const std::string& entry = layer == kBaseLayer && l.entry.empty() ? entryState : l.entry;
    int i = FindStateIndex(l, entry);
    if (i < 0 && !l.states.empty()) {
        Log::Warning("Animator on '{0}': entry state '{1}' is not on layer {2}; starting in '{3}'", name(), entry,
                     layer, l.states.front().name);
        i = 0;
    }
    if (i < 0) return;  // a layer without states stays idle
    l.started = true;
    l.current = {i, 0.0f, 0.0f};
    l.events.push_back({Event::Kind::Enter, i});
}

// Switches at once, with no blend, and drops any crossfade in progress. Callbacks are only queued
// here; FireEvents runs them during Evaluate.
void Animator::EnterNow(int layer, int state, float normalizedTime) {
    Layer& l = layers_[layer];
    if (l.started) {
        l.events.push_back({Event::Kind::Exit, l.current.state});
        // Both states of a running crossfade have had an Enter queued, so both need an Exit to
        // keep the callbacks paired.
        if (l.inTransition) l.events.push_back({Event::Kind::Exit, l.next.state});
    }
    l.started = true;
    l.inTransition = false;
    l.fromFrozen = false;
    const AnimState& s = l.states[state];
    // A state with `cycleRate` has no fixed length from which to work out seconds, so its time
    // starts at 0 while the normalised time is kept. Otherwise, with length 2 and normalised time
    // 0.25, rate is 0.5 and time starts at 0.5 seconds. The lower bound on length avoids dividing
    // by zero.
    float rate = s.cycleRate ? 0.0f : 1.0f / std::max(s.length, 1e-4f);
    float nt = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
    l.current = {state, rate > 0.0f ? nt / rate : 0.0f, nt};
    l.events.push_back({Event::Kind::Enter, state});
}

void Animator::StartCrossFade(int layer, int state, float duration, float normalizedTime) {
    Layer& l = layers_[layer];
    // Written as a negated comparison so that a NaN duration also becomes an immediate switch, as
    // does zero or less.
    if (!l.started || !(duration > 0.0f)) {
        EnterNow(layer, state, normalizedTime);
        return;
    }
    // During a fade only the target is compared. While fading from A to B, asking for B changes
    // nothing, but asking for A starts a fade back to A.
    if (l.inTransition ? l.next.state == state : l.current.state == state) return;
    if (l.inTransition) {
        // Interrupted: fade on from the pose shown now; the state being entered becomes
        // the current one.
        l.frozen = l.lastPose;
        l.fromFrozen = true;
        // When a fade from A to B is interrupted by C, A exits here, B becomes current without a
        // second Enter, and C enters below. B gets its Exit when the fade to C ends.
        l.events.push_back({Event::Kind::Exit, l.current.state});
        l.current = l.next;
    } else {
        l.fromFrozen = false;
    }
    const AnimState& s = l.states[state];
    float rate = s.cycleRate ? 0.0f : 1.0f / std::max(s.length, 1e-4f);
    float nt = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
    l.next = {state, rate > 0.0f ? nt / rate : 0.0f, nt};
    l.inTransition = true;
    l.transitionTime = 0.0f;
    l.transitionDuration = duration;
    l.events.push_back({Event::Kind::Enter, state});
}

void Animator::Play(const std::string& state, int layer, float normalizedTime) {
    int li = ResolveLayer(state, layer, "Play");
    if (li < 0) return;
    EnterNow(li, FindStateIndex(layers_[li], state), normalizedTime);
}

void Animator::CrossFade(const std::string& state, float transitionSeconds, int layer, float normalizedTime) {
    int li = ResolveLayer(state, layer, "CrossFade");
    if (li < 0) return;
    // A fade needs a source, so a layer that has not been evaluated yet is first put in its entry
    // state.
    StartLayer(li);
    StartCrossFade(li, FindStateIndex(layers_[li], state), transitionSeconds, normalizedTime);
}

std::string Animator::GetCurrentStateName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const Layer& l = layers_[layer];
    // Before the layer starts, this reports the configured entry name, which may differ from the
    // state StartLayer falls back to.
    if (!l.started) return layer == kBaseLayer && l.entry.empty() ? entryState : l.entry;
    return l.states[l.current.state].name;
}

float Animator::GetCurrentStateNormalizedTime(int layer) const {
    if (layer < 0 || layer >= layerCount() || !layers_[layer].started) return 0.0f;
    return layers_[layer].current.normalizedTime;
}

std::string Animator::GetNextStateName(int layer) const {
    if (layer < 0 || layer >= layerCount() || !layers_[layer].inTransition) return {};
    const Layer& l = layers_[layer];
    return l.states[l.next.state].name;
}

float Animator::GetNextStateNormalizedTime(int layer) const {
    if (layer < 0 || layer >= layerCount() || !layers_[layer].inTransition) return 0.0f;
    return layers_[layer].next.normalizedTime;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[layer].inTransition;
}

// ---- parameters --------------------------------------------------------------------------

Animator::Param& Animator::ParamFor(const std::string& n, Param::Kind kind) {
    auto it = params_.find(n);
    if (it == params_.end()) it = params_.emplace(n, Param{}).first;
    // The last setter decides the kind while the stored value stays until it is overwritten. The
    // kind matters only for triggers; GetFloat and GetBool read a value of any kind.
    it->second.kind = kind;
    return it->second;
}

const Animator::Param* Animator::FindParam(std::string_view n) const {
    auto it = params_.find(n);
    return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetFloat(const std::string& n, float value) {
    if (!std::isfinite(value)) {
        Log::Warning("Animator on '{0}': ignoring a non-finite value for '{1}'", name(), n);
        return;
    }
    Param& p = ParamFor(n, Param::Kind::Float);
    p.value = value;
    // Clears the leftover damping speed, so a later damped call starts from rest instead of
    // carrying on an old movement.
    p.velocity = 0.0f;
}

void Animator::SetFloat(const std::string& n, float value, float dampTime, float deltaTime) {
    if (!std::isfinite(value) || !std::isfinite(dampTime) || !std::isfinite(deltaTime)) {
        Log::Warning("Animator on '{0}': ignoring a non-finite value for '{1}'", name(), n);
        return;
    }
    // No damping time means a direct jump, which also resets the velocity.
    if (dampTime <= 0.0f) {
        SetFloat(n, value);
        return;
    }
    Param& p = ParamFor(n, Param::Kind::Float);
    // With no time passed the value stays put, but the parameter has already been created and
    // HasParameter will find it.
    if (deltaTime <= 0.0f) return;
    p.value = Math::SmoothDamp(p.value, value, p.velocity, dampTime, deltaTime);
}

float Animator::GetFloat(std::string_view n) const {
    const Param* p = FindParam(n);
    return p ? p->value : 0.0f;
}

void Animator::SetBool(const std::string& n, bool value) { ParamFor(n, Param::Kind::Bool).value = value ? 1.0f : 0.0f; }

bool Animator::GetBool(std::string_view n) const {
    const Param* p = FindParam(n);
    return p && p->value != 0.0f;
}

void Animator::SetTrigger(const std::string& n) { ParamFor(n, Param::Kind::Trigger).value = 1.0f; }

// Goes through ParamFor, so resetting an unknown name creates it as an unset trigger.
void Animator::ResetTrigger(const std::string& n) { ParamFor(n, Param::Kind::Trigger).value = 0.0f; }

bool Animator::GetTrigger(std::string_view n) const {
    const Param* p = FindParam(n);
    return p && p->kind == Param::Kind::Trigger && p->value != 0.0f;
}

bool Animator::HasParameter(std::string_view n) const { return FindParam(n) != nullptr; }

// ---- IK ----------------------------------------------------------------------------------

void Animator::SetIKPosition(HandSide hand, const glm::vec3& p) {
    // A target with a non-finite part is ignored whole, leaving the last good one in place.
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) ik_[HandIndex(hand)].position = p;
}
void Animator::SetIKRotation(HandSide hand, const glm::quat& q) {
    // Stores a unit quaternion. One of almost zero length has no direction to normalise, so it is
    // ignored.
    float len = glm::length(q);
    if (std::isfinite(len) && len > 1e-6f) ik_[HandIndex(hand)].rotation = q / len;
}
void Animator::SetIKPositionWeight(HandSide hand, float w) {
    // Unlike a bad target, a non-finite weight is not ignored: it becomes 0 and switches this part
    // of the IK off.
    ik_[HandIndex(hand)].positionWeight = std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f;
}
void Animator::SetIKRotationWeight(HandSide hand, float w) {
    ik_[HandIndex(hand)].rotationWeight = std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f;
}
glm::vec3 Animator::GetIKPosition(HandSide hand) const { return ik_[HandIndex(hand)].position; }
glm::quat Animator::GetIKRotation(HandSide hand) const { return ik_[HandIndex(hand)].rotation; }
float Animator::GetIKPositionWeight(HandSide hand) const { return ik_[HandIndex(hand)].positionWeight; }
float Animator::GetIKRotationWeight(HandSide hand) const { return ik_[HandIndex(hand)].rotationWeight; }

// ---- bones -------------------------------------------------------------------------------

bool Animator::Bind() {
    if (!gameObject()) return false;
    // The rig is looked for in the field, then on this object, then below it; the first one found
    // is used even if it turns out incomplete.
    CharacterRig* r = rig.Get();
    if (!r) r = GetComponent<CharacterRig>();
    if (!r) r = GetComponentInChildren<CharacterRig>(true);
    if (r) {
        if (!r->isComplete()) r->BindBones();
        for (std::size_t i = 0; i < CharacterBones::kCount; ++i) bones_[i] = r->GetBone(static_cast<Bone>(i));
    } else {
        // No rig component: bones by name below this object.
        Transform* root = transform()->name() == CharacterBones::kRoot
                              ? transform()
                              : FindBone(transform(), CharacterBones::kRoot);
        bones_[0] = root;
        for (std::size_t i = 1; i < CharacterBones::kCount; ++i) {
            // Each bone is searched for below its parent, found earlier in this same loop, so the
            // Bone order must list parents before children. A missing parent leaves everything
            // under it null as well.
            Transform* parentBone = bones_[CharacterBones::Index(CharacterBones::Parent(static_cast<Bone>(i)))].Get();
            bones_[i] = parentBone ? FindBone(parentBone, CharacterBones::kNames[i]) : nullptr;
        }
    }
    bound_ = std::all_of(bones_.begin(), bones_.end(), [](const Ref<Transform>& t) { return static_cast<bool>(t); });
    if (!bound_) {
        // Evaluate tries to bind again each time until it succeeds, so the warning is limited to
        // one. This key cannot clash with those of WarnUnknownState, which begin with a layer
        // number.
        if (warned_.insert("/rig").second)
            Log::Warning("Animator on '{0}': no complete character rig found; states run but no bones move", name());
        return false;
    }
    // The bones' placement now is their rest pose.
    for (std::size_t i = 0; i < CharacterBones::kCount; ++i) {
        restPosition_[i] = bones_[i]->localPosition();
        restRotation_[i] = bones_[i]->localRotation();
    }
    return true;
}

Transform* Animator::GetBone(Bone b) const {
    return b == Bone::Count ? nullptr : bones_[CharacterBones::Index(b)].Get();
}

// ---- evaluation --------------------------------------------------------------------------

void Animator::Advance(Layer& l, Playback& p, float dt) const {
    const AnimState& s = l.states[p.state];
    // The animator, state and parameter speeds multiply. A speed parameter that was never set
    // reads as 0 and holds the state still.
    float sp = speed * s.speed;
    if (!s.speedParameter.empty()) sp *= GetFloat(s.speedParameter);
    // Negative speeds count as 0, so playback never runs backwards. With dt 0.02, a total speed of
    // 1.5 and length 0.6, time grows by 0.03 and normalised time by 0.05.
    float scaled = dt * std::max(0.0f, sp);
    float rate = s.cycleRate ? s.cycleRate(*this) : 1.0f / std::max(s.length, 1e-4f);
    p.time += scaled;
    p.normalizedTime += scaled * std::max(0.0f, rate);
}

// An empty list holds at once, which allows a transition driven by exit time alone. A missing
// parameter counts as 0: IfNot then holds, and so does Less with a threshold of 0.1. Greater and
// Less are strict, so a value equal to the threshold fails both.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    for (const AnimTransition::Condition& c : t.conditions) {
        const Param* p = FindParam(c.parameter);
        float v = p ? p->value : 0.0f;
        switch (c.mode) {
            case AnimTransition::Condition::Mode::Trigger:
                if (!p || p->kind != Param::Kind::Trigger || v == 0.0f) return false;
                break;
            case AnimTransition::Condition::Mode::If:
                if (v == 0.0f) return false;
                break;
            case AnimTransition::Condition::Mode::IfNot:
                if (v != 0.0f) return false;
                break;
            case AnimTransition::Condition::Mode::Greater:
                if (!(v > c.threshold)) return false;
                break;
            case AnimTransition::Condition::Mode::Less:
                if (!(v < c.threshold)) return false;
                break;
        }
    }
    return true;
}

void Animator::CheckTransitions(int layer) {
    Layer& l = layers_[layer];
    // Automatic transitions wait for a running crossfade to finish; only explicit calls interrupt
    // one.
    if (!l.started || l.inTransition) return;
    const std::string& current = l.states[l.current.state].name;
    for (const AnimTransition& t : transitions_) {
        if (t.layer != layer || t.to == current) continue;
        if (!t.from.empty() && t.from != current) continue;
        // Normalised time keeps counting across loops, so an exit time of 1.5 on a looping state
        // means one and a half cycles after it began.
        if (t.exitTime >= 0.0f && l.current.normalizedTime < t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        // Triggers are cleared only once every condition has held, so one that arrives too early
        // stays set for a later frame.
        for (const AnimTransition::Condition& c : t.conditions)
            if (c.mode == AnimTransition::Condition::Mode::Trigger) ResetTrigger(c.parameter);
        int to = FindStateIndex(l, t.to);
        if (to >= 0) StartCrossFade(layer, to, t.duration, 0.0f);
        return;
    }
    const AnimState& s = l.states[l.current.state];
    // Reached only when no listed transition was taken, so those take precedence over a one-shot
    // state's own exit at its end.
    if (!s.loop && !s.exitState.empty() && l.current.normalizedTime >= 1.0f) {
        int to = FindStateIndex(l, s.exitState);
        if (to >= 0)
            StartCrossFade(layer, to, s.exitTransition, 0.0f);
        else
            WarnUnknownState(s.exitState, layer);
    }
}

void Animator::FireEvents(int layer) {
    for (int round = 0; round < kMaxEventRounds && !layers_[layer].events.empty(); ++round) {
        // The queue is emptied before any callback runs. A Play made from a callback then queues
        // its Exit and Enter for the next round instead of growing the list being walked.
        std::vector<Event> events = std::move(layers_[layer].events);
        layers_[layer].events.clear();
        for (const Event& e : events) {
            // Copies: a callback may add behaviours or states.
            std::vector<std::shared_ptr<StateBehaviour>> list = layers_[layer].behaviours[e.state];
            std::string stateName = layers_[layer].states[e.state].name;
            for (const auto& b : list) {
                if (e.kind == Event::Kind::Enter)
                    b->OnStateEnter(*this, layer, stateName);
                else
                    b->OnStateExit(*this, layer, stateName);
            }
        }
    }
    if (!layers_[layer].events.empty()) {
        Log::Warning("Animator on '{0}': state behaviours on layer {1} keep changing states; stopped", name(), layer);
        layers_[layer].events.clear();
    }
}

void Animator::UpdateBehaviours(int layer) {
    const Layer& l = layers_[layer];
    if (!l.started) return;
    // The playing states are noted first, because a callback may switch states or add layers while
    // the loop runs. For the same reason the layer is looked up afresh on each pass.
    std::vector<std::pair<int, float>> playing = {{l.current.state, l.current.normalizedTime}};
    if (l.inTransition) playing.emplace_back(l.next.state, l.next.normalizedTime);
    for (const auto& [state, nt] : playing) {
        std::vector<std::shared_ptr<StateBehaviour>> list = layers_[layer].behaviours[state];
        if (list.empty()) continue;
        std::string stateName = layers_[layer].states[state].name;
        for (const auto& b : list) b->OnStateUpdate(*this, layer, stateName, nt);
    }
}

AnimPose Animator::EvaluatePlayback(const Layer& l, const Playback& p, const AnimPose& start) const {
    AnimPose pose = start;
    const AnimState& s = l.states[p.state];
    // A state without a clip returns the pose it was given, so on an upper layer the pose below
    // shows through.
    if (!s.clip) return pose;
    float nt = p.normalizedTime;
    // A looping state at 2.25 has phase 0.25; a one-shot at 1.4 is held at 1, its last pose. The
    // context also gets the unwrapped 2.25 for a loop, so a clip can tell cycles apart.
    float phase = s.loop ? nt - std::floor(nt) : std::clamp(nt, 0.0f, 1.0f);
    AnimState::Context ctx{*this, p.time, s.loop ? nt : std::clamp(nt, 0.0f, 1.0f), phase};
    s.clip(ctx, pose);
    return pose;
}

AnimPose Animator::EvaluateLayer(int layer, const AnimPose& below) const {
    const Layer& l = layers_[layer];
    // Upper layers start from the pose below, so whatever their clips leave alone keeps its
    // lower-layer value. The base layer starts from a default pose.
    AnimPose start = layer == kBaseLayer ? AnimPose() : below;
    if (!l.started) return start;
    if (!l.inTransition) return EvaluatePlayback(l, l.current, start);
    AnimPose from = l.fromFrozen ? l.frozen : EvaluatePlayback(l, l.current, start);
    AnimPose to = EvaluatePlayback(l, l.next, start);
    float t = l.transitionDuration > 0.0f ? l.transitionTime / l.transitionDuration : 1.0f;
    return AnimPose::Blend(from, to, SmoothStep01(t));
}

void Animator::Evaluate(float deltaTime) {
    // Behaviour callbacks receive the animator and could call Evaluate again; the nested call
    // returns without advancing time twice.
    if (evaluating_) return;
    evaluating_ = true;
    float dt = std::isfinite(deltaTime) ? std::max(0.0f, deltaTime) : 0.0f;
    for (int i = 0; i < layerCount(); ++i) StartLayer(i);

    for (int i = 0; i < layerCount(); ++i) {
        // Delivers what Play or CrossFade queued since the last evaluation, and the first Enter of
        // a layer just started. The layer reference is taken only afterwards, since a callback may
        // add a layer and move the array.
        FireEvents(i);
        Layer& l = layers_[i];
        if (!l.started) continue;
        Advance(l, l.current, dt);
        if (l.inTransition) {
            Advance(l, l.next, dt);
            // The fade runs at the animator's speed but ignores the speed of either state.
            l.transitionTime += dt * std::max(0.0f, speed);
            if (l.transitionTime >= l.transitionDuration) {
                l.events.push_back({Event::Kind::Exit, l.current.state});
                // The target keeps the time it gathered during the fade, so the motion does not
                // restart when the fade ends. The transition check below may start another fade in
                // the same frame.
                l.current = l.next;
                l.inTransition = false;
                l.fromFrozen = false;
            }
        }
        CheckTransitions(i);
        FireEvents(i);
        UpdateBehaviours(i);
        FireEvents(i);
    }

    AnimPose pose;
    // Posing waits until all layers have stepped, so a behaviour on an upper layer that switches a
    // lower one still affects this frame's pose. The lower layer's callbacks for that switch run
    // at the next evaluation.
    for (int i = 0; i < layerCount(); ++i) {
        AnimPose out = EvaluateLayer(i, pose);
        // Kept for StartCrossFade, which freezes it as the source when a fade is interrupted.
        layers_[i].lastPose = out;
        if (i == kBaseLayer)
            pose = out;
        else
            AnimPose::BlendMasked(pose, out, layers_[i].mask, layers_[i].weight);
    }
    pose_ = pose;

    if (bound_ || Bind()) {
        ApplyPose();
        ApplyIK();
    }
    evaluating_ = false;
}

void Animator::ApplyPose() {
    // The root belongs to the game (it walks the character about); every other bone is
    // posed from its rest placement.
    for (std::size_t i = 1; i < CharacterBones::kCount; ++i) {
        Transform* t = bones_[i].Get();
        if (!t) continue;
        // The pose rotation is applied within the bone's rest frame, so an identity rotation
        // leaves the bone at rest.
        t->SetLocalRotation(restRotation_[i] * pose_.rotations[i]);
    }
    std::size_t hips = CharacterBones::Index(Bone::Hips);
    // Set from the rest position rather than the current one, so the offset does not build up from
    // frame to frame.
    if (Transform* t = bones_[hips].Get()) t->SetLocalPosition(restPosition_[hips] + pose_.hipsOffset);
}

// Must follow ApplyPose, because the weights blend from the hand's animated place. Each arm is
// handled on its own and skipped when both its weights are 0.
void Animator::ApplyIK() {
    Transform* root = bones_[0].Get();
    for (HandSide side : {HandSide::Left, HandSide::Right}) {
        const IKGoal& g = ik_[HandIndex(side)];
        if (g.positionWeight <= 0.0f && g.rotationWeight <= 0.0f) continue;
        bool left = side == HandSide::Left;
        Transform* upper = GetBone(left ? Bone::UpperArmL : Bone::UpperArmR);
        Transform* lower = GetBone(left ? Bone::LowerArmL : Bone::LowerArmR);
        Transform* hand = GetBone(left ? Bone::HandL : Bone::HandR);
        if (!upper || !lower || !hand) continue;
        if (g.positionWeight > 0.0f) {
            glm::vec3 from = hand->position();
            // With the hand at x = 1, a goal at x = 3 and weight 0.5, the arm is solved for x = 2.
            glm::vec3 target = from + (g.position - from) * g.positionWeight;
            // Elbows point back, down and a little outward.
            glm::vec3 pole = glm::vec3(left ? -0.3f : 0.3f, -0.5f, -1.0f);
            // The pole is given in the root's own directions, so the elbows keep pointing behind
            // the character as it turns.
            if (root) pole = root->TransformDirection(pole);
            ArmIK::Solve(*upper, *lower, *hand, target, pole);
        }
        // Comes after the arm solve, since turning the upper and lower arm also changes the hand's
        // world rotation.
        if (g.rotationWeight > 0.0f) hand->SetRotation(Math::Slerp(hand->rotation(), g.rotation, g.rotationWeight));
    }
}

void Animator::Awake() {
    // The field is read just once, here; later changes of weight go through SetLayerWeight.
    if (layerCount() > kUpperBodyLayer) SetLayerWeight(kUpperBodyLayer, upperBodyWeight);
}

void Animator::LateUpdate() { Evaluate(Time::deltaTime()); }

// Copies the setup, parameters and layer weights but not the playback, so the copy begins again in
// its entry states. An original of another type is ignored.
void Animator::CopyFrom(const Component& original) {
    const auto* o = dynamic_cast<const Animator*>(&original);
    if (!o) return;
    layers_ = o->layers_;
    for (Layer& l : layers_) {
        l.started = false;
        l.inTransition = false;
        l.fromFrozen = false;
        l.events.clear();
        l.current = {};
        l.next = {};
        for (auto& list : l.behaviours)
            for (auto& b : list)
                if (auto copy = b->Clone()) b = std::move(copy);
    }
    transitions_ = o->transitions_;
    params_ = o->params_;
    // Makes the next evaluation look up the copy's own bones and rest pose.
    bound_ = false;
}

REGISTER_COMPONENT(Animator, -900, [](auto& t) {
    t.Field("speed", &Animator::speed);
    t.Field("entryState", &Animator::entryState);
    t.Field("upperBodyWeight", &Animator::upperBodyWeight);
    t.Field("rig", &Animator::rig);
});
