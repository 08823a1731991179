#pragma once
// State of a sequence (see Sequence.h): its items sorted by start time and the playhead.
// The sequence is a TweenCore whose `duration` is the timeline's length; Apply moves every
// item to the playhead, visiting items in start order going forwards and in reverse going
// backwards, so the latest item wins where two animate the same value.
#include <functional>
#include <memory>
#include <vector>

#include "tween/TweenCore.h"

class SequenceCore final : public TweenCore {
public:
    struct Item {
        double start = 0;
        double span = 0;                     // the tween's delay plus all its loops
        std::shared_ptr<TweenCore> tween;    // or
        std::function<void()> callback;
        bool fired = false;                  // callback ran since the playhead last passed back
    };

    SequenceCore() { ease = Ease::Linear; }

    // Refuses (with a warning naming `what`) once the sequence has started or died.
    bool CanEdit(const char* what) const;
    // Takes `t` over from the manager; false (with a warning) if it cannot be nested.
    bool Adopt(const std::shared_ptr<TweenCore>& t, const char* what);
    void InsertTween(double at, std::shared_ptr<TweenCore> t);
    void InsertCallback(double at, std::function<void()> fn);
    // Moves every item later by `by` seconds.
    void Shift(double by);

    double lastAddedStart = 0;  // where Join puts the next tween

    void CaptureStart() override;
    void Apply(int loop, float eased, double linear) override;
    void ReleaseClosures() override;
    void OnRewound() override;

    const std::vector<Item>& items() const { return items_; }

private:
    void Place(Item item);
    void GotoTimeline(double t, bool forward);

    std::vector<Item> items_;
    double timeline_ = 0;
    int lastLoop_ = -1;
};
