/*
 * Turns edits on a Sequence handle into changes of its SequenceCore, which Create registers with
 * the TweenManager. An adding method asks CanEdit first and, for a tween, Adopt next; Adopt alters
 * the tween, so it must not run for a sequence that refuses edits. On a handle without a core
 * these methods do nothing and log nothing.
 */
#include "tween/Sequence.h"

#include <cmath>

#include "tween/SequenceCore.h"
#include "tween/TweenManager.h"

namespace {
// Negative, infinite and NaN seconds count as 0, so a bad time cannot spoil the timeline's length.
double NonNegative(float s) { return std::isfinite(s) && s > 0 ? static_cast<double>(s) : 0.0; }
}  // namespace

Sequence Sequence::Create() {
    auto core = std::make_shared<SequenceCore>();
    TweenManager::Instance().Add(core);
    Sequence s;
    s.core_ = std::move(core);
    return s;
}

SequenceCore* Sequence::seq() const { return static_cast<SequenceCore*>(core_.get()); }

Sequence& Sequence::Append(const Tween& t) {
    SequenceCore* s = seq();
    if (s && s->CanEdit("Append") && s->Adopt(t.core(), "Append")) s->InsertTween(s->duration, t.core());
    return *this;
}

Sequence& Sequence::Join(const Tween& t) {
    SequenceCore* s = seq();
    // Prepend and Insert also set lastAddedStart, so a Join after either starts with that tween;
    // callbacks and Append intervals leave it alone.
    if (s && s->CanEdit("Join") && s->Adopt(t.core(), "Join")) s->InsertTween(s->lastAddedStart, t.core());
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& t) {
    SequenceCore* s = seq();
    if (s && s->CanEdit("Insert") && s->Adopt(t.core(), "Insert")) s->InsertTween(NonNegative(atSeconds), t.core());
    return *this;
}

Sequence& Sequence::Prepend(const Tween& t) {
    SequenceCore* s = seq();
    if (s && s->CanEdit("Prepend") && s->Adopt(t.core(), "Prepend")) {
        // Shift must come first, or the new tween would be pushed later too.
        s->Shift(t.core()->Span());
        s->InsertTween(0, t.core());
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    SequenceCore* s = seq();
    // No item is stored: the next Append simply starts at the longer duration.
    if (s && s->CanEdit("AppendInterval")) s->duration += NonNegative(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    SequenceCore* s = seq();
    if (s && s->CanEdit("PrependInterval")) s->Shift(NonNegative(seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    SequenceCore* s = seq();
    if (s && s->CanEdit("AppendCallback")) s->InsertCallback(s->duration, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    SequenceCore* s = seq();
    if (s && s->CanEdit("InsertCallback")) s->InsertCallback(NonNegative(atSeconds), std::move(fn));
    return *this;
}

Sequence& Sequence::PrependCallback(std::function<void()> fn) {
    SequenceCore* s = seq();
    if (s && s->CanEdit("PrependCallback")) s->InsertCallback(0, std::move(fn));
    return *this;
}
