#pragma once
// The component of every good: its kind and price (stamped from the catalogue), and the looks
// it can show. A good's model holds several look levels; each level has a parent object and
// one or more batches, each batch a crate look and a single look. `ShowObjects` shows exactly
// one of them, chosen by `visibilityLevel`, `currentBatch` and `itemsLevelType`. From level 4
// upward the shown look is tinted with `materialColor`. `objectsVisible` lists model variants:
// each good shows one of them, picked at random on its first frame.
#include <string>
#include <vector>

#include "items/ItemType.h"
#include "scene/Color.h"
#include "scene/Component.h"
#include "scene/GameObject.h"
#include "render/ParticleSystem.h"

enum class ItemsLevelType : int { Batch = 0, NonBatch = 1 };

// One batch of a look level: the crate look and the single look.
struct Batches {
    static constexpr bool kReflectedStruct = true;
    Ref<GameObject> batchObjects;
    Ref<GameObject> nonBatchObjects;
};

// One look level: the parent of all its looks and its batches.
struct Level {
    static constexpr bool kReflectedStruct = true;
    Ref<GameObject> perentGameObj;
    std::vector<::Batches> Batches;
};

class Items : public Component {
public:
    // Levels from this one upward are tinted with materialColor.
    static constexpr int kFirstTintedLevel = 4;

    Ref<Transform> modelBundel;  // root of the model (scene data only)
    std::string icon;            // sprite name, stamped from the catalogue
    ItemType itemType = ItemType::None;
    float price = 0;
    int visibilityLevel = 0;
    Ref<ParticleSystem> stinkParticaleSystem;
    int currentBatch = 0;
    std::vector<Level> levels;
    ItemsLevelType itemsLevelType = ItemsLevelType::Batch;
    Color materialColor = Color::White();
    std::vector<Ref<GameObject>> objectsVisible;

    void Start() override;

    void ShowObjects();
    void SetColor(GameObject* obj);
    void SetBatchParentActive();
    void SetObjectsActive(const std::vector<Ref<GameObject>>& objects, bool isActive);
    void StinkParticleSystemPlay();
    void StinkParticleSystemStop();
};
