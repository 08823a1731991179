#pragma once
// Drives every walking character from one place: once per frame, after every component's
// LateUpdate (the engine's post-late broadcast), it raises OnNpcUpdate. Walking characters
// subscribe while they walk and leave again when they stop, so standing characters cost
// nothing per frame. Only the first enabled updater raises the event, so a second one in the
// scene never makes characters step twice.
#include "scene/Component.h"
#include "scene/Object.h"
#include "util/Event.h"

class NpcUpdater : public Component {
public:
    static inline Event<> OnNpcUpdate;

    void OnEnable() override;
    void OnDisable() override;

    // The updater that raises the event (empty when none is enabled).
    static NpcUpdater* Active() { return active_.Get(); }

private:
    void Raise();

    static inline Ref<NpcUpdater> active_;
    EventToken token_ = 0;
};
