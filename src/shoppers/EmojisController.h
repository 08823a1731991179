#pragma once
// The mood icons above a shopper's head. Both lists are ordered by MoodType. An instant
// request shows one icon until the next clear; a queue request runs a timed cycle: wait the
// start delay, show an icon, keep it for the duration, hide it, wait the loop interval and,
// when looping, show the next. Icons with a CanvasGroup fade in and out in 0.2 s; others
// simply appear and vanish. At most one cycle runs; every request or clear stops it.
#include <vector>

#include "routine/Routine.h"
#include "scene/Component.h"
#include "scene/Object.h"
#include "shoppers/EmojiPlaySettings.h"

class Transform;

class EmojisController : public Component {
public:
    static constexpr float kFadeTime = 0.2f;

    std::vector<Ref<Transform>> queueEmojis;
    std::vector<Ref<Transform>> instantEmojis;

    // Clears everything, then shows the instant icon or starts the cycle.
    void PlayEmoji(const EmojiPlaySettings& settings);
    // With `stopCycle` the running cycle is stopped and forgotten; every icon is hidden.
    void StopAllEmojis(bool stopCycle);
    // A uniform index into the list.
    int GetRandomMood(const std::vector<Ref<Transform>>& emojiList) const;

    bool isCycleRunning() const { return cycle_.IsRunning(); }

    void OnDisable() override;

private:
    int IndexFor(const EmojiPlaySettings& settings, const std::vector<Ref<Transform>>& list) const;
    void PlayeInstantEmoji(const EmojiPlaySettings& settings);
    Routine CycleRoutine(EmojiPlaySettings settings);
    void HideAll();
    static void ShowIcon(Transform* icon);
    static void HideIcon(Transform* icon);

    RoutineHandle cycle_;
};
