/*
 * Keeps a sequence's items sorted by start time and moves them to the playhead. While it is being
 * built, Adopt takes a tween over and InsertTween or InsertCallback places it. Once it plays,
 * CaptureStart settles the lengths, and Apply turns progress into a timeline position for
 * GotoTimeline, which drives the children. Callbacks can kill the sequence in the middle of a
 * walk, so killed is checked after each call that may run one.
 */
#include "tween/SequenceCore.h"

#include <algorithm>

#include "log/Log.h"

bool SequenceCore::CanEdit(const char* what) const {
    if (killed) {
        Log::Warning("Sequence.{0}: the sequence was killed; nothing is added.", what);
        return false;
    }
    if (started) {
        Log::Warning("Sequence.{0}: the sequence has already started; nothing is added.", what);
        return false;
    }
    return true;
}

bool SequenceCore::Adopt(const std::shared_ptr<TweenCore>& t, const char* what) {
    if (!t) {
        Log::Warning("Sequence.{0}: the tween is empty.", what);
        return false;
    }
    if (t->killed) {
        Log::Warning("Sequence.{0}: the tween was already killed.", what);
        return false;
    }
    if (t->parent) {
        Log::Warning("Sequence.{0}: the tween already belongs to a sequence.", what);
        return false;
    }
    // Walking up the parents also catches a longer cycle, such as adding an outer sequence to one
    // nested inside it.
    for (const TweenCore* p = this; p; p = p->parent)
        if (p == t.get()) {
            Log::Warning("Sequence.{0}: a sequence cannot contain itself.", what);
            return false;
        }
    if (t->Infinite()) {
        Log::Warning("Sequence.{0}: a nested tween cannot loop forever; it plays one loop.", what);
        // Done before InsertTween asks for Span, which needs a finite number of loops.
        t->loops = 1;
    }
    t->parent = this;  // the manager drops it from its own list
    t->playing = true;
    t->backwards = false;
    return true;
}

void SequenceCore::Place(Item item) {
    // upper_bound puts an item after those with the same start, so ties keep the order in which
    // they were added.
    auto at = std::upper_bound(items_.begin(), items_.end(), item.start,
                               [](double s, const Item& i) { return s < i.start; });
    duration = std::max(duration, item.start + item.span);
    items_.insert(at, std::move(item));
}

void SequenceCore::InsertTween(double at, std::shared_ptr<TweenCore> t) {
    Item item;
    item.start = std::max(0.0, at);
    item.span = t->Span();
    item.tween = std::move(t);
    lastAddedStart = item.start;
    Place(std::move(item));
}

void SequenceCore::InsertCallback(double at, std::function<void()> fn) {
    Item item;
    item.start = std::max(0.0, at);
    item.callback = std::move(fn);
    Place(std::move(item));
}

void SequenceCore::Shift(double by) {
    // Also rejects NaN. Moving all items by the same amount keeps them sorted.
    if (!(by > 0)) return;
    for (Item& i : items_) i.start += by;
    lastAddedStart += by;
    duration += by;
}

void SequenceCore::CaptureStart() {
    // Nested sequences may have grown since they were added: take their final lengths.
    for (Item& i : items_) {
        if (!i.tween) continue;
        i.span = i.tween->Span();
        // Starts stay put and only the end can move: a child at 0.5 that grew from 1 to 2 seconds
        // makes the duration at least 2.5.
        duration = std::max(duration, i.start + i.span);
    }
}

void SequenceCore::Apply(int loop, float eased, double linear) {
    // Without a curve or ease the double is used directly, which avoids the rounding of the float.
    // An overshooting ease can put t outside the timeline; GotoTimeline clamps it for each child.
    const double t = (curve || ease != Ease::Linear) ? static_cast<double>(eased) * duration : linear * duration;
    // lastLoop_ is -1 until the first Apply, so the first loop does not rewind. Yoyo never rewinds
    // here; its direction follows from comparing t with timeline_.
    if (lastLoop_ >= 0 && loop != lastLoop_ && loopType != LoopType::Yoyo) {
        // A new loop replays the timeline: every item goes back to its start first.
        GotoTimeline(0, false);
        if (killed) return;
        for (Item& i : items_) i.fired = false;
    }
    lastLoop_ = loop;
    GotoTimeline(t, t >= timeline_);
}

void SequenceCore::GotoTimeline(double t, bool forward) {
    if (forward) {
        for (std::size_t n = 0; n < items_.size(); ++n) {
            Item& i = items_[n];
            // Items are sorted, so the rest lie ahead of the playhead as well.
            if (i.start > t + kEpsilon) break;
            if (i.callback) {
                if (!i.fired) {
                    // Set before the call, so moving the sequence from inside the callback does
                    // not fire it again.
                    i.fired = true;
                    Fire(i.callback);
                    if (killed) return;
                }
                continue;
            }
            TweenCore& c = *i.tween;
            if (c.killed) continue;
            // A long frame may jump over a whole tween: with start 0.5, span 1 and t = 2, local is
            // 1, so the tween still reaches its end.
            double local = std::clamp(t - i.start, 0.0, i.span);
            if (c.complete && local + kEpsilon >= i.span) continue;  // already at its end
            c.GotoFromParent(local);
            if (killed) return;
        }
    } else {
        for (std::size_t n = items_.size(); n-- > 0;) {
            Item& i = items_[n];
            if (i.callback) {
                // A callback at or after the playhead is armed again and fires on the next pass
                // forwards.
                if (i.start > t - kEpsilon) i.fired = false;
                continue;
            }
            TweenCore& c = *i.tween;
            if (c.killed || !c.started) continue;
            double local = std::clamp(t - i.start, 0.0, i.span);
            if (c.complete && local + kEpsilon >= i.span) continue;
            c.GotoFromParent(local);
            if (killed) return;
        }
    }
    timeline_ = t;
}

void SequenceCore::OnRewound() {
    for (Item& i : items_) i.fired = false;
    timeline_ = 0;
    lastLoop_ = started ? 0 : -1;
}

void SequenceCore::ReleaseClosures() {
    TweenCore::ReleaseClosures();
    // The list is emptied before the children are killed, so code run by a kill finds no items
    // here.
    std::vector<Item> items = std::move(items_);
    items_.clear();
    for (Item& i : items)
        if (i.tween) i.tween->KillNow(false);
}
