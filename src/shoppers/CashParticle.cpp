/*
 * Launches a burst of banknotes and recycles them. CollectCash picks a random template for each
 * note, takes an idle copy from that template's pool or makes one, and starts its flight. When the
 * flight's sequence completes, ReturnToPool hides the note and files it under the template with
 * the same tag.
 */
#include "shoppers/CashParticle.h"

#include <cmath>

#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "scene/Transform.h"
#include "tween/TransformTweens.h"
#include "tween/Tweens.h"
#include "util/Random.h"

int CashParticle::NoteCount(int brickCount) {
    if (brickCount > kMaxNotes) return kMaxNotes;
    // Requests of 5 or less, including 0 and negative ones, give 5 notes; 6 gives 6 and 250 gives
    // 100.
    if (brickCount < kFewNotes) return kMinNotes;
    return brickCount;
}

void CashParticle::Awake() {
    for (const auto& prefab : cashPrefabs)
        if (prefab) pools_[prefab.Get()];
}

void CashParticle::CollectCash(int brickCount) {
    if (cashPrefabs.empty()) {
        Log::Warning("CashParticle on {0} has no banknote templates.", name());
        return;
    }
    if (!spawnPoint || !attractTarget) {
        Log::Warning("CashParticle on {0} is missing its spawn point or attract target.", name());
        return;
    }
    const int count = NoteCount(brickCount);
    for (int i = 0; i < count; ++i) {
        GameObject* prefab = cashPrefabs[static_cast<std::size_t>(Random::Range(0, static_cast<int>(cashPrefabs.size())))];
        // An empty template slot costs its note, so a burst can be smaller than count.
        if (!prefab) continue;
        GameObject* note = TakeNote(prefab);
        if (!note) continue;
        // A pooled note still has the position and scale its last flight ended with, so both are
        // reset before it becomes visible.
        note->transform()->SetPosition(spawnPoint->position());
        note->transform()->SetLocalScale(glm::vec3(0.0f));
        note->SetActive(true);
        AnimateCash(note);
    }
}

GameObject* CashParticle::TakeNote(GameObject* prefab) {
    auto& pool = pools_[prefab];
    // Notes destroyed while idle leave dead Refs behind, which are discarded here until a live one
    // turns up.
    while (!pool.empty()) {
        Ref<GameObject> note = pool.front();
        pool.pop_front();
        if (note) return note.Get();
    }
    return Instantiate(prefab, transform());
}

void CashParticle::ReturnToPool(GameObject* obj) {
    if (!obj) return;
    obj->SetActive(false);
    for (const auto& prefab : cashPrefabs) {
        // The tag is the link from a note back to its template. The first match wins, so templates
        // sharing a tag would fill one pool; a note without a match stays inactive and unpooled.
        if (prefab && prefab->tag() == obj->tag()) {
            pools_[prefab.Get()].emplace_back(obj);
            return;
        }
    }
}

std::size_t CashParticle::PooledCount(const GameObject* prefab) const {
    auto it = pools_.find(prefab);
    return it == pools_.end() ? 0 : it->second.size();
}

void CashParticle::AnimateCash(GameObject* note) {
    Transform* t = note->transform();
    glm::vec3 d = Random::InsideUnitSphere();
    const float len = glm::length(d);
    // Dividing a near-zero vector by its length would give unusable coordinates, so such a note
    // just goes straight up.
    d = len > 0.00001f ? d / len : glm::vec3(0.0f);
    const float h = Random::Range(burstHeight * 0.5f, burstHeight);
    const float r = Random::Range(burstRadius * 0.5f, burstRadius);
    // The absolute value keeps the burst from going down. With direction (0.6, -0.8, 0), r = 2 and
    // h = 4, the note moves by (1.2, 5.6, 0).
    const glm::vec3 burst = spawnPoint->position() + glm::vec3(d.x * r, std::abs(d.y) * r, d.z * r) + glm::vec3(0, h, 0);
    const glm::vec3 spin(static_cast<float>(Random::Range(0, 360)), static_cast<float>(Random::Range(0, 360)),
                         static_cast<float>(Random::Range(0, 360)));
    // Read once at launch, so notes do not follow a target that moves during the flight.
    const glm::vec3 target = attractTarget->position();
    // The note's own model jitters while the note itself flies, so the shake rides on the
    // flight instead of fighting it for the same position.
    Transform* shaken = t->childCount() > 0 ? t->GetChild(0) : t;

    Ref<CashParticle> self(this);
    Ref<GameObject> noteRef(note);
    Sequence s = Tweens::CreateSequence();
    // Joined tweens start together with the move appended before them. With the default times the
    // burst takes 1 s, the pause 0.5 s and the pull 0.5 s, so a note is back in its pool after 2
    // s.
    s.Append(Tweens::DOMove(t, burst, burstDuration).SetEase(burstEase))
        .Join(Tweens::DOScale(t, scaleUp, burstDuration * 0.5f).SetEase(Ease::OutQuad))
        .Join(Tweens::DORotate(t, spin, burstDuration, RotateMode::FastBeyond360))
        .Join(Tweens::DOShakePosition(shaken, burstDuration, 0.5f, 10, 90.0f, true))
        .AppendInterval(delayBetweenBurstAndAttract)
        .Append(Tweens::DOMove(t, target, attractDuration).SetEase(attractEase))
        .Join(Tweens::DOScale(t, scaleDown, attractDuration).SetEase(attractEase))
        .SetTarget(note)
        .OnComplete([self, noteRef] {
            if (self && noteRef) self->ReturnToPool(noteRef.Get());
        });
}

REGISTER_COMPONENT(CashParticle, 0, [](auto& t) {
    t.Field("cashPrefabs", &CashParticle::cashPrefabs);
    t.Field("spawnPoint", &CashParticle::spawnPoint);
    t.Field("attractTarget", &CashParticle::attractTarget);
    t.Field("burstRadius", &CashParticle::burstRadius);
    t.Field("burstHeight", &CashParticle::burstHeight);
    t.Field("burstDuration", &CashParticle::burstDuration);
    t.Field("attractDuration", &CashParticle::attractDuration);
    t.Field("delayBetweenBurstAndAttract", &CashParticle::delayBetweenBurstAndAttract);
    t.Field("scaleUp", &CashParticle::scaleUp);
    t.Field("scaleDown", &CashParticle::scaleDown);
    t.Field("burstEase", &CashParticle::burstEase);
    t.Field("attractEase", &CashParticle::attractEase);
});
