#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/Screen.h"

struct Options {
    bool headless = false;
    bool autoplay = false;
    double minutes = -1;  // -1: until the window closes (windowed) or 10 (headless)
    std::optional<std::uint64_t> seed;
    std::string saveDir;
    std::string reportFile;
    std::string screenshotFile;
    std::string lessonShotsDir;  // a screenshot of every new guidance element into this folder
    bool checkScene = false;
    bool resetSave = false;
    bool help = false;
    bool devPanel = false;
    bool unlockAll = false;
    int width = 0, height = 0;        // --size; 0: the default portrait 720x1280
    SafeInsets safeInsets;            // --safe-area: a phone's notch and home bar, simulated
    std::string galleryDir;           // --gallery: screenshots of the game's main moments
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is valid
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();
