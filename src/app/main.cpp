/*
 * Parses the arguments and runs the app; a bad command line prints the usage and exits with 2.
 */
#include <iostream>

#include "app/App.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "supermarket: " << parsed.error << "\n\n" << UsageText();
        return 2;
    }
    return RunApp(parsed.options);
}
