/*
 * Drives a tween along its timeline. Advance turns frame time into a position, GotoPosition splits
 * that into a loop and a progress, and Render eases the progress and passes it to Apply; a
 * sequence enters through GotoFromParent instead. Callbacks and rendering can kill the tween at
 * many points, so killed is tested again after them before more state is touched. Killing takes
 * effect at once, while the closures are released later through the manager.
 */
#include "tween/TweenCore.h"

#include <algorithm>
#include <cmath>

#include "tween/TweenManager.h"

namespace {

// Silences Fire while it lives (Complete or Rewind without callbacks).
class MuteScope {
public:
    // A depth count lets scopes nest, and it is static, so other tweens moved inside the scope are
    // silent too.
    explicit MuteScope(bool on) : on_(on) {
        if (on_) ++TweenCore::mutedDepth;
    }
    ~MuteScope() {
        if (on_) --TweenCore::mutedDepth;
    }
    MuteScope(const MuteScope&) = delete;
    MuteScope& operator=(const MuteScope&) = delete;

private:
    bool on_;
};

// Loops further apart than this in one step are skipped rather than rendered one by one.
constexpr int kMaxLoopsRenderedPerStep = 2;
// Keeps the quotient within int range before the cast, for a tiny duration at a large position.
constexpr double kMaxLoopIndex = 1e9;

}  // namespace

int TweenCore::CompletedLoops() const {
    if (complete) return Infinite() ? 0 : EffectiveLoops();
    if (duration <= 0) return 0;
    // The epsilon absorbs rounding: 0.3 / 0.1 comes out just under 3 and would count as 2 loops.
    return static_cast<int>(std::min(std::floor((position + kEpsilon) / duration), kMaxLoopIndex));
}

void TweenCore::Fire(const std::function<void()>& fn) {
    if (!fn || killed || mutedDepth > 0) return;
    // A callback may kill its own tween; the scope delays the release so the running function is
    // not destroyed under it.
    TweenManager::BusyScope busy;
    fn();
}

void TweenCore::Advance(double dt) {
    if (killed || !playing) return;
    if (TargetDead()) {
        KillNow(false);
        return;
    }
    // Written this way round so that NaN also becomes 0.
    if (!(dt > 0)) dt = 0;
    if (backwards) {
        // Already at the start, so it stops and reports without rendering.
        if (!started || position <= 0) {
            playing = false;
            rewoundBack = true;
            Fire(onRewind);
            return;
        }
        GotoPosition(position - dt);
        if (!killed && position <= 0) {
            playing = false;
            rewoundBack = true;
            Fire(onRewind);
        }
        return;
    }
    if (!delayDone) {
        delayElapsed += dt;
        if (delayElapsed + kEpsilon < delay) return;
        // Time beyond the delay is played in the same step: with a delay of 0.1 and two steps of
        // 0.06, 0.02 goes to the position.
        dt = std::max(0.0, delayElapsed - delay);
        delayDone = true;
    }
    GotoPosition(position + dt);
}

void TweenCore::GotoPosition(double pos, bool withCallbacks) {
    if (killed) return;
    TweenManager::BusyScope busy;
    MuteScope mute(!withCallbacks);
    if (!started) {
        started = true;
        CaptureStart();  // a sequence learns its final length here
        if (killed) return;
        if (!startFired) {
            startFired = true;
            Fire(onStart);
            if (killed) return;
        }
    }
    // Read after CaptureStart, which can change the duration.
    const double full = FullDuration();
    if (!(pos > kEpsilon)) pos = 0;
    // Snapping to the exact end lets the comparisons with full below work without an epsilon.
    if (pos + kEpsilon >= full) pos = full;
    const bool wasComplete = complete;

    int loop = 0;
    double t = 1.0;
    if (duration > 0 && pos < full) {
        loop = static_cast<int>(std::min(std::floor((pos + kEpsilon) / duration), kMaxLoopIndex));
        // With duration 0.4 and 3 loops, position 1.0 gives loop 2 and t = (1.0 - 0.8) / 0.4 =
        // 0.5. The clamp catches a slightly negative remainder when the epsilon tipped it into the
        // next loop.
        t = std::clamp((pos - loop * duration) / duration, 0.0, 1.0);
    } else if (duration > 0) {
        // The end is the last loop at full progress, not a further loop at 0.
        loop = EffectiveLoops() - 1;
    }

    // Going from loop 0 to loop 5 finishes loops 3 and 4 only; the skipped ones fire no
    // onStepComplete.
    if (renderedLoop >= 0 && loop > renderedLoop) {
        // Finish each loop passed on the way (so a sequence's items all complete).
        for (int l = std::max(renderedLoop, loop - kMaxLoopsRenderedPerStep); l < loop; ++l) {
            Render(l, 1.0);
            if (killed) return;
            Fire(onStepComplete);
            if (killed) return;
        }
    } else if (renderedLoop >= 0 && loop < renderedLoop) {
        // Moving back, the loop being left is returned to its start before the earlier one is
        // rendered.
        Render(renderedLoop, 0.0);
        if (killed) return;
    }
    Render(loop, t);
    if (killed) return;
    renderedLoop = loop;
    position = pos;

    Fire(onUpdate);
    if (killed) return;
    if (pos >= full) {
        // Staying at the end does not fire the completion callbacks again; moving off it clears
        // complete and arms them.
        if (!wasComplete) {
            complete = true;
            Fire(onStepComplete);
            if (killed) return;
            Fire(onComplete);
            if (killed) return;
            // A child is left alive for its sequence, which may still play it again.
            if (autoKill && !parent) KillNow(true);
        }
    } else {
        complete = false;
    }
}

void TweenCore::GotoFromParent(double local) {
    if (killed) return;
    double pos;
    if (local + kEpsilon < delay) {
        if (!started) return;  // still waiting inside the sequence
        pos = 0;
    } else {
        pos = std::max(0.0, local - delay);
    }
    // A started child sent back into its delay stays at 0 and would otherwise fire onUpdate on
    // every step.
    if (started && renderedLoop >= 0 && pos == position) return;  // nothing moved
    GotoPosition(pos);
}

void TweenCore::Render(int loop, double t) {
    // Checked here as well as in Advance, since Goto calls and sequences reach Render without it.
    if (TargetDead()) {
        KillNow(false);
        return;
    }
    // On odd Yoyo loops the progress is mirrored before easing: 0.25 becomes 0.75.
    double linear = (loopType == LoopType::Yoyo && (loop & 1)) ? 1.0 - t : t;
    float lt = static_cast<float>(linear);
    float eased = curve ? curve->Evaluate(lt) : Evaluate(ease, lt);
    Apply(loop, eased, linear);
}

void TweenCore::CompleteNow(bool withCallbacks) {
    if (killed || Infinite()) return;
    delayDone = true;
    GotoPosition(FullDuration(), withCallbacks);
}

void TweenCore::RewindNow(bool withCallbacks) {
    if (killed) return;
    TweenManager::BusyScope busy;
    // A tween that was never rendered has changed nothing, so there is no start to restore.
    if (started && renderedLoop >= 0) {
        MuteScope mute(true);
        Render(0, 0.0);
        if (killed) return;
        renderedLoop = 0;
    }
    // started is left set, so the next play reuses the start values already captured.
    position = 0;
    complete = false;
    delayDone = false;
    delayElapsed = 0;
    playing = false;
    backwards = false;
    rewoundBack = false;
    OnRewound();
    if (withCallbacks) Fire(onRewind);
}

void TweenCore::KillNow(bool fireOnKill) {
    if (killed) return;
    // Set before onKill runs, so a Kill from inside it returns at once. Fire refuses killed
    // tweens, which is why onKill is called directly.
    killed = true;
    playing = false;
    if (fireOnKill && onKill && mutedDepth == 0) {
        TweenManager::BusyScope busy;
        onKill();
    }
    TweenManager::Instance().ReleaseLater(shared_from_this());
}

// Also breaks the cycle when a callback captures a handle to its own tween.
void TweenCore::ReleaseClosures() {
    onStart = nullptr;
    onPlay = nullptr;
    onPause = nullptr;
    onUpdate = nullptr;
    onStepComplete = nullptr;
    onComplete = nullptr;
    onKill = nullptr;
    onRewind = nullptr;
    curve.reset();
}
