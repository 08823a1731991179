#pragma once
// The burst of banknotes that flies from the player's side into the money counter when a
// money pile is collected. Notes burst out and up, spin, pause and are drawn into the target
// while shrinking away, then go back to their pool. Notes are pooled per template (each
// template carries its own tag) and a burst never launches more than 100 of them.
#include <deque>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "tween/Ease.h"

class Transform;

class CashParticle : public Component {
public:
    static constexpr int kMaxNotes = 100;
    static constexpr int kMinNotes = 5;
    // Fewer notes than this asked for launch kMinNotes.
    static constexpr int kFewNotes = 6;

    std::vector<Ref<GameObject>> cashPrefabs;  // the notes' looks; each template with its own tag
    Ref<Transform> spawnPoint;
    Ref<Transform> attractTarget;
    float burstRadius = 3.0f;
    float burstHeight = 5.0f;
    float burstDuration = 1.0f;
    float attractDuration = 0.5f;
    float delayBetweenBurstAndAttract = 0.5f;
    glm::vec3 scaleUp{1.2f};
    glm::vec3 scaleDown{0.0f};
    Ease burstEase = Ease::OutQuad;
    Ease attractEase = Ease::InQuad;

    // Number of notes a burst for `brickCount` launches: 5 to 100.
    static int NoteCount(int brickCount);

    void CollectCash(int brickCount);
    void ReturnToPool(GameObject* obj);

    // Idle notes waiting in the pool of `prefab`.
    std::size_t PooledCount(const GameObject* prefab) const;

    void Awake() override;

private:
    GameObject* TakeNote(GameObject* prefab);
    void AnimateCash(GameObject* note);

    std::map<const GameObject*, std::deque<Ref<GameObject>>> pools_;
};
