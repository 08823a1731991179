/*
 * Relays the engine's post-late broadcast to OnNpcUpdate; enabled updaters all listen, and the
 * shared active_ picks the one that passes it on.
 */
#include "shoppers/NpcUpdater.h"

#include "scene/Engine.h"
#include "scene/Reflection.h"

void NpcUpdater::OnEnable() {
    if (token_) return;
    token_ = Engine::Get().onPostLate.Add([this] { Raise(); });
    if (!active_) active_.Reset(this);
}

void NpcUpdater::OnDisable() {
    if (token_) Engine::Get().onPostLate.Remove(token_);
    // Zero marks it unsubscribed, so the next OnEnable subscribes again.
    token_ = 0;
    if (active_.Get() == this) active_.Reset();
}

void NpcUpdater::Raise() {
    // A second updater takes over when the first one goes away.
    if (!active_) active_.Reset(this);
    if (active_.Get() != this) return;
    if (OnNpcUpdate.Count() > 0) OnNpcUpdate.Invoke();
}

REGISTER_COMPONENT(NpcUpdater, 0, [](auto&) {});
