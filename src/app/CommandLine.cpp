/*
 * Turns the argument list into an Options value, or into one error text that callers must check
 * before using the options. A single loop walks the arguments, and an option that takes a value
 * pulls it from the next argument and hands it to a strict number, seed or integer-list parser.
 * The loop stops at the first error, so later mistakes go unreported. Conflicts between options
 * are judged only after the loop, which makes their order on the command line irrelevant.
 */
#include "app/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

// The literals join into one static string that the caller must not free. The parser does not read
// this text, so a new option has to be added both here and in ParseCommandLine.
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
           "  --unlock-all        unlock every pad at start (developer option)\n"
           "  --size WxH          screen size in pixels (default 720x1280; 1280x720 is landscape)\n"
           "  --safe-area L,T,R,B pixels a notch, rounded corners or home bar take from each edge\n"
           "  --gallery DIR       play with the autopilot and save pictures of the main moments in DIR\n";
}

namespace {

// Plain decimal digits with an optional fraction ("30", "2.5"): no sign, exponent, hex or
// spaces, so a typing slip is never read as some other number.
bool ParseNumber(const std::string& text, double& out) {
    std::size_t digits = 0, dots = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++dots;
        else return false;
    }
    // Refuses an empty text and a lone ".", while "5." and ".5" still pass with one digit and one
    // dot.
    if (digits == 0 || dots > 1) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // The end check also catches a locale whose decimal mark is not a dot: strtod would stop at
    // the "." of "2.5" and leave ".5" unread. An overflowing number sets errno.
    return errno == 0 && end && *end == '\0' && std::isfinite(out);
}

bool ParseSeed(const std::string& text, std::uint64_t& out) {
    // strtoull accepts "-1" and wraps it to the largest 64-bit value, so a leading sign is refused
    // before the call.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (errno != 0 || !end || *end != '\0') return false;
    out = v;
    return true;
}

// Splits the text into exactly count whole numbers. "720x1280" with 'x' gives 720 from positions 0
// to 2, then 1280 from position 4 to the end. On failure, out may already hold the earlier
// numbers.
bool ParseInts(const std::string& text, char sep, int* out, int count) {
    std::size_t at = 0;
    for (int k = 0; k < count; ++k) {
        // The last piece takes all that remains, so a surplus separator lands in it and fails the
        // digit test: "1,2,3,4,5" read as four numbers ends with "4,5".
        const std::size_t end = k + 1 < count ? text.find(sep, at) : text.size();
        if (end == std::string::npos) return false;
        const std::string part = text.substr(at, end - at);
        // Six digits at most keep the value at 999999 or below, which fits an int, so atoi cannot
        // overflow.
        if (part.empty() || part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        out[k] = std::atoi(part.c_str());
        at = end + 1;
    }
    return true;
}

}  // namespace

// Every element is read as an option, so the program's own name must not be in args. When an
// option is repeated, the last value wins.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    auto value = [&](std::size_t& i, const std::string& flag, std::string& out) {
        // A following "--" word is taken as the next option, so "--report --headless" reports a
        // missing value. A single dash gets through: "--minutes -5" is then refused by the number
        // parser.
        if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
            r.error = flag + " needs a value";
            return false;
        }
        // Moves the caller's index onto the value, so the loop does not read it again as an
        // option.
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
            // Zero and negative values are refused, which keeps the default of -1 free to mean
            // that no length was given.
            if (!ParseNumber(v, m) || m <= 0 || m > 100000) r.error = "--minutes needs a positive number, got \"" + v + "\"";
            else o.minutes = m;
        } else if (a == "--seed") {
            if (!value(i, a, v)) break;
            std::uint64_t s = 0;
            if (!ParseSeed(v, s)) r.error = "--seed needs a whole number, got \"" + v + "\"";
            else o.seed = s;
        } else if (a == "--save-dir") {
            // An empty folder would quietly mean the per-user save: refused instead.
            if (!value(i, a, v)) break;
            if (v.empty()) r.error = "--save-dir needs a folder, got an empty text";
            else o.saveDir = v;
        } else if (a == "--report" || a == "--screenshot") {
            if (!value(i, a, v)) break;
            if (v.empty()) r.error = a + " needs a file name, got an empty text";
            else (a == "--report" ? o.reportFile : o.screenshotFile) = v;
        } else if (a == "--size") {
            int wh[2] = {0, 0};
            if (!value(i, a, v)) break;
            if (!ParseInts(v, 'x', wh, 2) || wh[0] < 64 || wh[1] < 64 || wh[0] > 8192 || wh[1] > 8192)
                r.error = "--size needs WIDTHxHEIGHT in pixels between 64 and 8192, got \"" + v + "\"";
            // Stored even when the check above failed; the error text is what marks the result as
            // unusable.
            o.width = wh[0];
            o.height = wh[1];
        } else if (a == "--safe-area") {
            int in[4] = {0, 0, 0, 0};
            if (!value(i, a, v)) break;
            if (!ParseInts(v, ',', in, 4))
                r.error = "--safe-area needs four pixel counts LEFT,TOP,RIGHT,BOTTOM, got \"" + v + "\"";
            o.safeInsets = {in[0], in[1], in[2], in[3]};
        } else if (a == "--gallery") {
            if (!value(i, a, v)) break;
            if (v.empty()) r.error = "--gallery needs a folder, got an empty text";
            else o.galleryDir = v;
        } else if (a == "--lesson-shots") {
            if (!value(i, a, v)) break;
            if (v.empty()) r.error = "--lesson-shots needs a folder, got an empty text";
            else o.lessonShotsDir = v;
        } else {
            r.error = "unknown option \"" + a + "\"";
        }
    }
    if (r.error.empty()) {
        // Each bool counts as 0 or 1, so both flags together give 2. Options such as --save-dir
        // may still accompany either one.
        int modes = o.checkScene + o.resetSave;
        if (modes > 1) r.error = "--check-scene and --reset-save cannot be combined";
        else if (modes == 1 && (o.autoplay || !o.screenshotFile.empty() || !o.galleryDir.empty() || !o.lessonShotsDir.empty()))
            r.error = "--check-scene and --reset-save run alone";
    }
    return r;
}
