#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

const char* UsageText() {
    return "usage:\n"
           "  supermarket                          play in a window (portrait 720x1280, resizable)\n"
           "  supermarket --headless --autoplay --minutes 30 [--seed N] [--save-dir DIR] [--report FILE.json]\n"
           "  supermarket --screenshot FILE.png [--autoplay --minutes M]\n"
           "  supermarket --lesson-shots DIR --autoplay --minutes M [--seed N] [--save-dir DIR]\n"
           "  supermarket --check-scene | --reset-save | --help\n"
           "options:\n"
           "  --headless          no window, no sound device; simulated time as fast as the CPU allows\n"
           "  --autoplay          the autopilot plays through the joystick (also in a window)\n"
           "  --minutes M         simulated minutes to play (headless default 10)\n"
           "  --seed N            seed of the game's random numbers (default: from the clock)\n"
           "  --save-dir DIR      folder of the save database (default: the per-user data folder)\n"
           "  --report FILE       write the run's report as JSON\n"
           "  --screenshot FILE   render one frame (after the given minutes) to a PNG file\n"
           "  --lesson-shots DIR  headless: a PNG of every lesson step (hint, hand, arrow) as it shows\n"
           "  --check-scene       validate every scene and template file and exit\n"
           "  --reset-save        delete the saved progress and exit\n"
           "  --dev-panel         show the developer money panel\n"
           "  --unlock-all        unlock every pad at start (developer option)\n";
}

namespace {

bool ParseNumber(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

bool ParseSeed(const std::string& text, std::uint64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0') return false;
    out = v;
    return true;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    auto value = [&](std::size_t& i, const std::string& flag, std::string& out) {
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
            r.error = flag + " needs a value";
            return false;
        }
        out = args[++i];
        return true;
    };
    for (std::size_t i = 0; i < args.size() && r.error.empty(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--check-scene") o.checkScene = true;
        else if (a == "--reset-save") o.resetSave = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--dev-panel") o.devPanel = true;
        else if (a == "--unlock-all") o.unlockAll = true;
        else if (a == "--minutes") {
            if (!value(i, a, v)) break;
            double m = 0;
            if (!ParseNumber(v, m) || m <= 0 || m > 100000) r.error = "--minutes needs a positive number, got \"" + v + "\"";
            else o.minutes = m;
        } else if (a == "--seed") {
            if (!value(i, a, v)) break;
            std::uint64_t s = 0;
            if (!ParseSeed(v, s)) r.error = "--seed needs a whole number, got \"" + v + "\"";
            else o.seed = s;
        } else if (a == "--save-dir") {
            if (value(i, a, v)) o.saveDir = v;
        } else if (a == "--report") {
            if (value(i, a, v)) o.reportFile = v;
        } else if (a == "--screenshot") {
            if (value(i, a, v)) o.screenshotFile = v;
        } else if (a == "--lesson-shots") {
            if (value(i, a, v)) o.lessonShotsDir = v;
        } else {
            r.error = "unknown option \"" + a + "\"";
        }
    }
    if (r.error.empty()) {
        int modes = o.checkScene + o.resetSave;
        if (modes > 1) r.error = "--check-scene and --reset-save cannot be combined";
        else if (modes == 1 && (o.autoplay || !o.screenshotFile.empty() || !o.lessonShotsDir.empty()))
            r.error = "--check-scene and --reset-save run alone";
    }
    return r;
}
