#pragma once
// Runs the game for a parsed command line; returns the process exit code.
#include "app/CommandLine.h"

int RunApp(const Options& options);

#if defined(__EMSCRIPTEN__)
// The page was hidden (true) or shown again: the game pauses as in the background, its
// save is committed and its log folded in.
void SetPageHidden(bool hidden);
#endif
