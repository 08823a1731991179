#pragma once
// Random identifiers for saved objects and sessions.
#include <string>

// A random (version 4) GUID as lowercase text, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" with
// y one of 8, 9, a, b. Drawn from the operating system's entropy, never from the game's
// seeded generator, so making GUIDs does not change a seeded run.
std::string NewGuid();
