#pragma once
// One cooking slot of a cooking machine with its cooking timer and progress bar. A slot is
// free (place not occupied, not cooked), cooking (occupied, not cooked) or cooked (occupied
// and cooked). The item in the slot is the first child of registerPos.transform.
//
// StratCooking fills the bar over cookingTime; when it is full the completion action gets
// the slot (the machine swaps the raw item for the dish), the bar hides, and 0.2 s later the
// slot counts as cooked. The timer's tweens belong to the slot's place, so they die with the
// machine.
#include <functional>

#include "items/RegisterPos.h"
#include "render/ParticleSystem.h"
#include "scene/GameObject.h"
#include "scene/Object.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

struct PlacementData {
    static constexpr bool kReflectedStruct = true;
    static constexpr float kCookedDelay = 0.2f;

    Ref<RectTransform> worldProgressBar;  // shown only while cooking
    Ref<Image> filler;                    // the bar's fill
    bool bIsCooked = false;
    float cookingTime = 0;                // seconds to cook one item
    Ref<ParticleSystem> cookingParticle;      // scene data only
    Ref<ParticleSystem> afterCookedParticle;  // scene data only
    Ref<GameObject> itemPrefab;           // the finished dish
    RegisterPos registerPos;              // where the item sits; occupied while it holds one

    bool IsFree() const { return !registerPos.bIsOccupied && !bIsCooked; }
    bool IsCooked() const { return registerPos.bIsOccupied && bIsCooked; }

    // Starts the cooking timer; `action` receives this slot when the item is done. The slot
    // must stay where it is (the machine's slot list is fixed) while its timer runs.
    void StratCooking(std::function<void(PlacementData&)> action);
    // Kills the bar's fill tweens and empties it.
    void StopCooking();

private:
    void ShowBar(bool shown);
};
