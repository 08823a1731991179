#pragma once
// A request for mood icons above a shopper's head: either one instant icon that stays until
// cleared, or a timed cycle of queue icons that fade in, stay, fade out and repeat.
#include <optional>

// Which list an icon comes from and how it is shown.
enum class EmojiType : int {
    Queue = 0,    // timed cycle from the queue list
    Instant = 1,  // one icon from the instant list, shown until cleared
};

// A mood is also an index into both icon lists, which are ordered by it.
enum class MoodType : int {
    CuteHappy = 0,
    Happy = 1,
    Sad = 2,
    Angry = 3,
};

struct EmojiPlaySettings {
    // The icon shown when no mood is given and no random pick is asked for.
    static constexpr int kDefaultIndex = 1;

    std::optional<MoodType> mood;  // icon to show when not random; none means index 1
    bool useRandom = false;        // pick a uniformly random icon of the list
    float duration = 2.0f;         // seconds an icon of the cycle stays
    bool autoDisable = true;       // hide the icon after `duration`; false ends the cycle with it shown
    EmojiType emojiType = EmojiType::Queue;
    bool enableLoop = false;       // repeat the cycle
    float loopInterval = 1.0f;     // seconds between one icon's fade-out and the next icon
    float startDelay = 0.0f;       // seconds before the first icon of a cycle

    EmojiPlaySettings() = default;
    EmojiPlaySettings(std::optional<MoodType> mood_, bool useRandom_, float duration_, bool autoDisable_,
                      EmojiType emojiType_, bool enableLoop_, float loopInterval_, float startDelay_)
        : mood(mood_),
          useRandom(useRandom_),
          duration(duration_),
          autoDisable(autoDisable_),
          emojiType(emojiType_),
          enableLoop(enableLoop_),
          loopInterval(loopInterval_),
          startDelay(startDelay_) {}
};
