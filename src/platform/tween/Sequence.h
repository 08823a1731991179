#pragma once
// A timeline of tweens and callbacks played as one tween.
//
//   Sequence s = Sequence::Create();
//   s.Append(Tweens::DOMove(box, up, 0.3f))       // 0.0 .. 0.3
//    .Join(Tweens::DOScale(box, 1.2f, 0.3f))      // with the move
//    .AppendInterval(0.1f)                        // 0.3 .. 0.4 nothing
//    .AppendCallback([] { Ding(); })              // at 0.4
//    .Append(Tweens::DOMove(box, down, 0.3f));    // 0.4 .. 0.7
//
// Tweens added to a sequence belong to it: they stop running on their own and play when the
// sequence's playhead reaches them (their start values are read then). Add everything before
// the sequence first plays; later additions are refused with a warning. A nested tween with
// infinite loops plays one loop. The sequence's own ease maps its whole timeline and
// defaults to Linear; its loops replay the timeline (Incremental loops replay it like
// Restart). Callbacks fire when the playhead passes them moving forwards. A sequence with
// nothing in it completes on its first update. Setters return the Sequence for chaining.
#include "tween/Tween.h"

class SequenceCore;

class Sequence : public Tween {
public:
    Sequence() = default;
    // A new, empty, playing sequence.
    static Sequence Create();

    Sequence& Append(const Tween& t);             // after everything so far
    Sequence& Join(const Tween& t);               // at the start of the last added tween
    Sequence& Insert(float atSeconds, const Tween& t);
    Sequence& Prepend(const Tween& t);            // at 0, pushing everything later
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);
    Sequence& PrependCallback(std::function<void()> fn);

    Sequence& SetEase(Ease e) { Tween::SetEase(e); return *this; }
    Sequence& SetEase(const AnimationCurve& c) { Tween::SetEase(c); return *this; }
    Sequence& SetDelay(float s) { Tween::SetDelay(s); return *this; }
    Sequence& SetLoops(int n, LoopType type = LoopType::Restart) { Tween::SetLoops(n, type); return *this; }
    Sequence& SetId(std::string id) { Tween::SetId(std::move(id)); return *this; }
    Sequence& SetId(int id) { Tween::SetId(id); return *this; }
    Sequence& SetTarget(Object* target) { Tween::SetTarget(target); return *this; }
    Sequence& SetAutoKill(bool on) { Tween::SetAutoKill(on); return *this; }
    Sequence& SetUpdate(bool unscaled) { Tween::SetUpdate(unscaled); return *this; }
    Sequence& OnStart(std::function<void()> fn) { Tween::OnStart(std::move(fn)); return *this; }
    Sequence& OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return *this; }
    Sequence& OnStepComplete(std::function<void()> fn) { Tween::OnStepComplete(std::move(fn)); return *this; }
    Sequence& OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return *this; }
    Sequence& OnKill(std::function<void()> fn) { Tween::OnKill(std::move(fn)); return *this; }
    Sequence& OnRewind(std::function<void()> fn) { Tween::OnRewind(std::move(fn)); return *this; }

private:
    SequenceCore* seq() const;
};
