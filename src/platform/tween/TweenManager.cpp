/*
 * Holds shared ownership of the free tweens and moves them on once per frame from the engine's
 * after-routines hook. Add puts a core in tweens_, or in pending_ while a pass runs; Update
 * advances the list, sweeps out killed or parented cores and then takes in the waiting ones. Kill,
 * complete, pause and play go through ForEachLive, which acts on a copied list so callbacks may
 * change the real ones. BusyScope counts nested tween code in busy_, and closures given to
 * ReleaseLater wait until that count is back at zero.
 */
#include "tween/TweenManager.h"

#include <algorithm>

#include "scene/Engine.h"
#include "scene/GameObject.h"
#include "time/Time.h"
#include "tween/TweenCore.h"

TweenManager& TweenManager::Instance() {
    static TweenManager m;
    return m;
}

TweenManager::TweenManager() {
    hook_ = Engine::Get().onAfterRoutines.Add([this] { Update(); });
}

TweenManager::~TweenManager() {
    // The engine outlives us (it was created first); process exit runs no tween code.
    Engine::Get().onAfterRoutines.Remove(hook_);
}

TweenManager::BusyScope::~BusyScope() {
    // With two nested scopes the count goes 2, 1, 0, and the queue is flushed just at the last
    // step, when no scoped tween code is left on the stack.
    if (--busy_ == 0) Instance().FlushReleases();
}

void TweenManager::Add(std::shared_ptr<TweenCore> core) {
    if (!core) return;
    // The pass rereads tweens_.size() at each step, so a tween appended there would be advanced in
    // the frame that created it.
    if (inPass_)
        pending_.push_back(std::move(core));
    else
        tweens_.push_back(std::move(core));
}

void TweenManager::ReleaseLater(std::shared_ptr<TweenCore> core) {
    if (!core) return;
    // One of this core's closures may be what is running now, and destroying a std::function
    // during its own call would destroy captures still in use. The queue's pointer also keeps the
    // core alive until the flush.
    if (busy_ > 0) {
        releases_.push_back(std::move(core));
        return;
    }
    core->ReleaseClosures();
}

void TweenManager::FlushReleases() {
    // Releasing runs destructors of captured state, which may kill further tweens.
    ++busy_;
    // Each batch is swapped out so that ReleaseLater can append while it is walked. The raised
    // busy_ makes kills from destructors queue here instead of recursing, and the loop repeats
    // until none are added.
    while (!releases_.empty()) {
        std::vector<std::shared_ptr<TweenCore>> batch;
        batch.swap(releases_);
        for (auto& c : batch) c->ReleaseClosures();
    }
    --busy_;
}

void TweenManager::Update() {
    const double dt = Time::deltaTime();
    const double unscaledDt = Time::unscaledDeltaTime();
    {
        BusyScope busy;
        inPass_ = true;
        // tweens_ does not change during the pass: new tweens wait in pending_, killed ones
        // are only marked.
        for (std::size_t i = 0; i < tweens_.size(); ++i) {
            TweenCore& c = *tweens_[i];
            // Tested at the tween's turn, because a callback earlier in this pass may have killed
            // it or given it a parent.
            if (c.killed || c.parent) continue;
            c.Advance(c.unscaled ? unscaledDt : dt);
        }
        inPass_ = false;
        // A tween placed in a sequence after its creation is still listed here, so it is dropped
        // along with the killed ones. The enclosing scope holds back queued releases until this
        // sweep and the merge below are done.
        std::erase_if(tweens_, [](const std::shared_ptr<TweenCore>& c) { return c->killed || c->parent; });
        for (auto& c : pending_) tweens_.push_back(std::move(c));
        pending_.clear();
    }
}

Object* TweenManager::Normalise(Object* target) {
    // A null target fails the cast and comes back as null, which the callers test for.
    if (auto* t = dynamic_cast<Transform*>(target)) return t->gameObject();
    return target;
}

template <class Pred, class Fn>
int TweenManager::ForEachLive(Pred pred, Fn fn) {
    // Copies, because the callbacks that fn runs may create tweens.
    std::vector<std::shared_ptr<TweenCore>> matches;
    // Both lists are searched, so a tween created earlier in the current pass is found too.
    for (const auto* list : {&tweens_, &pending_})
        for (const auto& c : *list)
            if (!c->killed && !c->parent && pred(*c)) matches.push_back(c);
    // Declared after matches, so it ends first: a flush it triggers runs while the copied pointers
    // still hold the cores.
    BusyScope busy;
    int n = 0;
    // An earlier fn may have killed a later match, so each is tested again. If the first of three
    // kills the third, the result is 2.
    for (auto& c : matches)
        if (!c->killed && !c->parent) {
            fn(*c);
            ++n;
        }
    return n;
}

namespace {
void KillCore(TweenCore& c, bool complete) {
    // Completion has to come while the tween is still live, before the kill marks it.
    if (complete) c.CompleteNow(true);
    c.KillNow(true);
}
}  // namespace

int TweenManager::KillAll(bool complete) {
    return Instance().ForEachLive([](const TweenCore&) { return true; },
                                  [complete](TweenCore& c) { KillCore(c, complete); });
}

int TweenManager::Kill(const std::string& id, bool complete) {
    return Instance().ForEachLive([&id](const TweenCore& c) { return c.id == id; },
                                  [complete](TweenCore& c) { KillCore(c, complete); });
}

// Integer ids are matched by their decimal text, so Kill(7) finds a tween whose id is "7".
int TweenManager::Kill(int id, bool complete) { return Kill(std::to_string(id), complete); }

int TweenManager::KillTarget(Object* target, bool complete) {
    target = Normalise(target);
    if (!target) return 0;
    // Equal addresses are not enough: a new object can occupy the address of a destroyed one, so
    // tweens whose target has died are left out.
    return Instance().ForEachLive([target](const TweenCore& c) { return c.target == target && !c.TargetDead(); },
                                  [complete](TweenCore& c) { KillCore(c, complete); });
}

int TweenManager::CompleteById(const std::string& id, bool withCallbacks) {
    return Instance().ForEachLive([&id](const TweenCore& c) { return c.id == id; },
                                  [withCallbacks](TweenCore& c) { c.CompleteNow(withCallbacks); });
}

int TweenManager::PauseById(const std::string& id) {
    // Tweens already paused are filtered out, so onPause fires, and the count rises, just for real
    // changes.
    return Instance().ForEachLive([&id](const TweenCore& c) { return c.id == id && c.playing; },
                                  [](TweenCore& c) {
                                      c.playing = false;
                                      c.Fire(c.onPause);
                                  });
}

int TweenManager::PlayById(const std::string& id) {
    return Instance().ForEachLive(
        [&id](const TweenCore& c) { return c.id == id && !c.playing && !(c.complete && !c.backwards); },
        [](TweenCore& c) {
            c.playing = true;
            c.rewoundBack = false;
            c.Fire(c.onPlay);
        });
}

bool TweenManager::IsTweening(Object* target) {
    target = Normalise(target);
    if (!target) return false;
    TweenManager& m = Instance();
    for (const auto* list : {&m.tweens_, &m.pending_})
        for (const auto& c : *list)
            if (!c->killed && !c->parent && c->target == target && !c->TargetDead()) return true;
    return false;
}

bool TweenManager::IsTweening(const std::string& id) {
    TweenManager& m = Instance();
    for (const auto* list : {&m.tweens_, &m.pending_})
        for (const auto& c : *list)
            if (!c->killed && !c->parent && c->id == id) return true;
    return false;
}

std::size_t TweenManager::ActiveCount() {
    TweenManager& m = Instance();
    std::size_t n = 0;
    for (const auto* list : {&m.tweens_, &m.pending_})
        for (const auto& c : *list)
            if (!c->killed && !c->parent && !c->TargetDead()) ++n;
    return n;
}

void TweenManager::Clear() {
    TweenManager& m = Instance();
    {
        // Holds back destructors of captured state while the loops walk the lists; a tween created
        // by one could reallocate a vector under its iterator.
        BusyScope busy;
        ++TweenCore::mutedDepth;
        for (const auto* list : {&m.tweens_, &m.pending_})
            for (const auto& c : *list) c->KillNow(false);
        --TweenCore::mutedDepth;
    }
    if (!m.inPass_) m.tweens_.clear();  // during a pass the sweep after it removes them
    m.pending_.clear();
}
