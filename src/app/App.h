#pragma once
// Runs the game for a parsed command line; returns the process exit code.
#include "app/CommandLine.h"

int RunApp(const Options& options);
