#pragma once
// Drops trash on the shop floor when night falls. The spawn places are a fixed, designer-
// ordered list; each night a level-dependent front part of it (startIndex up to endIndex)
// is shuffled and the first numberToSpawn places get one trash object each. The count and
// the range grow with the level; they are not saved, so a new run starts again from the
// scene's values.
#include <vector>

#include "scene/Component.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "scene/Transform.h"
#include "util/Event.h"

class TrashManager : public Component {
public:
    // ---- editor-set ----
    Ref<GameObject> trashPrefab;              // cloned for each trash object
    std::vector<Ref<Transform>> trashObjects; // every spawn place, in a fixed order
    int startIndex = 0;                       // first place of the range (inclusive)
    int endIndex = 0;                         // end of the range (exclusive); set by level
    int numberToSpawn = 3;                    // set by level at each night fall

    // Listener of the night start: sizes the range for the level, then spawns.
    void OnNightStart();
    void SetIndexCount();
    void SpawnTrash();
    // Fisher-Yates shuffle with the game's random generator.
    static void ShuffleList(std::vector<Ref<Transform>>& list);

    void OnEnable() override;
    void OnDisable() override;

private:
    static int CurrentLevelNumber();
    EventToken nightToken_ = 0;
    bool subscribed_ = false;
};
