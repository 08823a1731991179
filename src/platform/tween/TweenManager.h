#pragma once
// Owns every free-running tween and advances them once per frame, after the timed routines
// (it hooks Engine::onAfterRoutines when first used, which creating any tween does).
//
// Tweens created while the manager is advancing (from a callback) start advancing on the next
// frame. Killed tweens leave the list after the pass, so killing or creating tweens from any
// callback is safe. Kill and look-up functions see free tweens and sequences, not the tweens
// nested inside a sequence (kill the sequence instead).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "util/Event.h"

class Object;
class TweenCore;

class TweenManager {
public:
    static TweenManager& Instance();

    // Each returns how many tweens it affected. With `complete` a tween first jumps to its end.
    static int KillAll(bool complete = false);
    static int Kill(const std::string& id, bool complete = false);
    static int Kill(int id, bool complete = false);
    static int KillById(const std::string& id, bool complete = false) { return Kill(id, complete); }
    // Kills the tweens whose target is `target` (a Transform stands for its GameObject).
    static int KillTarget(Object* target, bool complete = false);
    static int CompleteById(const std::string& id, bool withCallbacks = true);
    static int PauseById(const std::string& id);
    static int PlayById(const std::string& id);
    static bool IsTweening(Object* target);
    static bool IsTweening(const std::string& id);
    // Live free tweens and sequences (nested tweens are not counted).
    static std::size_t ActiveCount();
    // Drops every tween without running any callback (engine reset, tests): their callbacks
    // may refer to objects that are already gone.
    static void Clear();

    // One pass: advances every live tween by its clock's frame time. The frame hook calls it.
    void Update();

    // ---- engine use ----
    void Add(std::shared_ptr<TweenCore> core);
    // Releases a killed tween's closures now, or after the outermost running tween code returns.
    void ReleaseLater(std::shared_ptr<TweenCore> core);

    // Marks tween code as running (callbacks, setters, sequence passes): releases wait for it.
    class BusyScope {
    public:
        BusyScope() { ++busy_; }
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    };

    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

private:
    TweenManager();
    static Object* Normalise(Object* target);
    void FlushReleases();
    template <class Pred, class Fn>
    int ForEachLive(Pred pred, Fn fn);

    static inline int busy_ = 0;
    std::vector<std::shared_ptr<TweenCore>> tweens_;
    std::vector<std::shared_ptr<TweenCore>> pending_;  // created during a pass
    std::vector<std::shared_ptr<TweenCore>> releases_;
    bool inPass_ = false;
    EventToken hook_ = 0;
};
