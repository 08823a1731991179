/*
 * Checks an address, then either logs it or hands it to SDL, and records it as the last one opened
 * when that succeeds. The check comes first, so a refused address is neither launched nor
 * remembered, headless or not. The off switch is atomic and the last address sits behind a mutex,
 * so one thread can read them while another writes.
 */
#include "util/WebPage.h"

#include "log/Log.h"

#include <SDL.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace {

std::atomic<bool> disabled{false};
std::mutex lastMutex;
std::string lastOpened;

// `prefix` is lowercase.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool IsAllowedUrl(std::string_view url) {
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "https://")) rest = 8;
    else if (StartsWithNoCase(url, "http://")) rest = 7;
    else return false;
    // Printable ASCII only: no spaces, no control characters that a shell or launcher
    // could read as a separator. International addresses come percent-encoded.
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;
    }
    // A host must follow the scheme.
    const std::string_view after = url.substr(rest);
    // The host runs to the first '/', '?' or '#', or to the end when there is none. Text up to the
    // last '@' is user info and is dropped: "user@host:80/x" leaves "host:80", while "user@/x"
    // leaves nothing and is refused.
    const std::size_t hostEnd = after.find_first_of("/?#");
    std::string_view host = after.substr(0, hostEnd);
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    return !host.empty() && host.front() != ':';
}

// What we print of text we refused: control characters would garble the log.
std::string Printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Each control byte becomes four characters, such as \x0A for a line feed; bytes from 0x80
        // up pass unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 0x0f];
        } else {
            out += c;
        }
    }
    return out;
}

bool Headless() {
    if (disabled.load()) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver) return false;
    const std::string_view d(driver);
    // Equal length plus a matching prefix makes a whole-name comparison, so "Dummy" counts and
    // "dummy2" does not.
    auto is = [d](std::string_view name) { return d.size() == name.size() && StartsWithNoCase(d, name); };
    return is("offscreen") || is("dummy");
}

void Remember(const std::string& url) {
    std::lock_guard lock(lastMutex);
    lastOpened = url;
}

}  // namespace

bool OpenWebPage(const std::string& url) {
    if (!IsAllowedUrl(url)) {
        Log::Warning("Refused to open web page \"{0}\": not a plain http or https address.", Printable(url));
        return false;
    }
    if (Headless()) {
        Log::Info("Open web page: {0}", url);
        Remember(url);
        return true;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("Could not open web page {0}: {1}", url, SDL_GetError());
        return false;
    }
    Remember(url);
    return true;
}

void SetWebPagesDisabled(bool on) { disabled.store(on); }
bool WebPagesDisabled() { return disabled.load(); }

std::string LastOpenedWebPage() {
    std::lock_guard lock(lastMutex);
    return lastOpened;
}
