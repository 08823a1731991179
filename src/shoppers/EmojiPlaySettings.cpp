/*
 * Registers the names of both enums, listed in value order.
 */
#include "shoppers/EmojiPlaySettings.h"

#include "scene/Reflection.h"

REGISTER_ENUM(EmojiType, {"Queue", "Instant"});
REGISTER_ENUM(MoodType, {"CuteHappy", "Happy", "Sad", "Angry"});
