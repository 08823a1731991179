/*
 * Connects a component to its object, its scene's enable and disable calls, and the scheduler that
 * runs its routines.
 */
#include "scene/Component.h"

#include "log/Log.h"
#include "scene/GameObject.h"
#include "scene/Reflection.h"
#include "scene/Scene.h"

Component::~Component() {
    for (auto& r : routines_) {
        // Handles can outlive the component, so the state must not keep pointing to it.
        r->owner = nullptr;
        r->Stop();
    }
}

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }
Scene* Component::scene() const { return owner_ ? owner_->scene() : nullptr; }

const std::string& Component::name() const {
    static const std::string empty;
    return owner_ ? owner_->name() : empty;
}

const std::string& Component::TypeName() const {
    static const std::string empty;
    return type_ ? type_->name : empty;
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on || destroying_) return;
    enabled_ = on;
    // The flag is stored even when no callback can run yet. enabledCalled_ keeps OnEnable and
    // OnDisable paired.
    if (!owner_ || !owner_->activeInHierarchy() || !awoken_) return;
    Scene* s = owner_->scene();
    if (on && !enabledCalled_)
        s->CallEnable(this);
    else if (!on && enabledCalled_)
        s->CallDisable(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!isActiveAndEnabled() || destroying_) {
        Log::Warning("Routine not started: {0} is inactive.", name());
        return {};
    }
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& r) { return r->done; });
    auto state = RoutineScheduler::Instance().Start(this, std::move(routine));
    if (!state) return {};
    // A routine that ended without waiting is not kept; its handle simply reports that it is done.
    if (!state->done) routines_.push_back(state);
    return RoutineHandle(state);
}

void Component::StopRoutine(RoutineHandle& handle) { handle.Stop(); }

void Component::StopAllRoutines() {
    // The list is moved out first, because stopping destroys frames, and destructors run there
    // could change routines_ during the loop.
    auto list = std::move(routines_);
    routines_.clear();
    for (auto& r : list) r->Stop();
}
