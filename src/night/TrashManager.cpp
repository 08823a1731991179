/*
 * Picks random places for the night's trash and clones the prefab there. While enabled it listens
 * to the night start, and each event first sizes the range and count for the current level, then
 * spawns. The order matters, because SpawnTrash reads the fields that SetIndexCount has just
 * written, and those fields also carry the count over to the next night.
 */
#include "night/TrashManager.h"

#include <algorithm>

#include "core/GameManager.h"
#include "log/Log.h"
#include "night/NightManager.h"
#include "progress/LevelManager.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "util/Random.h"

void TrashManager::OnEnable() {
    // The flag keeps one subscription per component; a second Add would overwrite the token and
    // leave the first listener impossible to remove.
    if (subscribed_) return;
    nightToken_ = NightManager::OnNightStart.Add([this] { OnNightStart(); });
    subscribed_ = true;
}

void TrashManager::OnDisable() {
    if (!subscribed_) return;
    NightManager::OnNightStart.Remove(nightToken_);
    subscribed_ = false;
}

void TrashManager::OnNightStart() {
    SetIndexCount();
    SpawnTrash();
}

int TrashManager::CurrentLevelNumber() {
    GameManager* hub = GameManager::Instance.Get();
    LevelManager* levels = hub ? hub->levelManager() : nullptr;
    // Without a level manager the number is 0, which falls to the default case of SetIndexCount
    // and keeps the present range and count.
    return levels ? levels->GetCurrentLevel().levelNumber : 0;
}

void TrashManager::SetIndexCount() {
    // Within a run the count never falls while the level stays in 3..6: each night draws
    // from the last night's count up to the level's cap. Other levels keep the last values.
    switch (CurrentLevelNumber()) {
        case 2:
            endIndex = 3;
            numberToSpawn = 2;
            break;
        case 3:
        case 4:
            endIndex = 6;
            // The old count is the lower bound of the draw: after level 2 left it at 2, level 3
            // draws from 2 upward, and a result of 4 makes 4 the floor for the next night.
            numberToSpawn = Random::Range(numberToSpawn, 6);
            break;
        case 5:
            endIndex = 8;
            numberToSpawn = Random::Range(numberToSpawn, 8);
            break;
        case 6:
            endIndex = 13;
            numberToSpawn = Random::Range(numberToSpawn, 13);
            break;
        default: break;
    }
}

void TrashManager::ShuffleList(std::vector<Ref<Transform>>& list) {
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i) {
        // Drawing from i onward leaves the places already settled alone. Range has to exclude its
        // upper bound here, as an index equal to count would lie past the end.
        const int j = Random::Range(i, count);
        std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
    }
}

void TrashManager::SpawnTrash() {
    const int positions = static_cast<int>(trashObjects.size());
    // A range that does not fit cancels the whole night's trash rather than being cut: level 6
    // sets endIndex to 13, so a list of 12 places spawns nothing.
    if (!trashPrefab || trashObjects.empty() || endIndex > positions || startIndex < 0 || startIndex >= endIndex) {
        Log::Warning("TrashManager: Invalid spawn range or configuration.");
        return;
    }
    // The shuffle works on a copy, since the order of trashObjects decides which places belong to
    // each level.
    std::vector<Ref<Transform>> range(trashObjects.begin() + startIndex, trashObjects.begin() + endIndex);
    ShuffleList(range);
    // The count ignores startIndex, so it can exceed the range: with places 2 up to 6 there are
    // four, and a count of 5 becomes 4.
    const int count = std::min(numberToSpawn, static_cast<int>(range.size()));
    for (int i = 0; i < count; ++i) {
        Transform* place = range[static_cast<std::size_t>(i)].Get();
        // An empty place uses up its turn, so that night gets one object fewer.
        if (!place) continue;
        Instantiate(trashPrefab.Get(), place->position(), glm::quat(1, 0, 0, 0));
    }
}

REGISTER_COMPONENT(TrashManager, 0, [](auto& t) {
    t.Field("trashPrefab", &TrashManager::trashPrefab);
    t.Field("trashObjects", &TrashManager::trashObjects);
    t.Field("startIndex", &TrashManager::startIndex);
    t.Field("endIndex", &TrashManager::endIndex);
    t.Field("numberToSpawn", &TrashManager::numberToSpawn);
    t.Operation("SpawnTrash", &TrashManager::SpawnTrash);
});
