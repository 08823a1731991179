/*
 * Checks which addresses are accepted for opening, what is logged and what is remembered as the
 * last one opened. In headless mode an accepted address is logged instead of launched, so the log
 * and LastOpenedWebPage() stand in for the browser. The fixture turns the disabling flag on for
 * each test and puts the earlier value back afterwards.
 */
#include "util/WebPage.h"

#include "log/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Never launch a browser from a test, whatever the environment says.
class WebPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        wasDisabled_ = WebPagesDisabled();
        SetWebPagesDisabled(true);
    }
    void TearDown() override { SetWebPagesDisabled(wasDisabled_); }
    bool wasDisabled_ = false;
};

TEST_F(WebPageTest, HeadlessLogsTheAddressInsteadOfOpening) {
    const std::vector<std::string> urls = {"https://example.com/privacy", "http://example.com",
                                           "HTTPS://Example.com/a?b=c#d", "https://user@example.com:8080/"};
    for (const auto& url : urls) {
        Log::Capture capture;
        EXPECT_TRUE(OpenWebPage(url)) << url;
        EXPECT_TRUE(capture.Contains(LogLevel::Info, "Open web page: " + url)) << url;
        EXPECT_EQ(LastOpenedWebPage(), url);
    }
}

TEST_F(WebPageTest, RefusesAnythingButHttpAndHttps) {
    // Opens one good address first, so the loop can show that a refusal leaves the last opened
    // page as it was.
    ASSERT_TRUE(OpenWebPage("https://example.com/kept"));
    // The entry with an embedded null passes its length of 22 explicitly; built from the literal
    // alone, the string would stop at the null and become a valid address.
    const std::vector<std::string> refused = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com/file",
        "mailto:someone@example.com",
        "calc.exe",
        "/usr/bin/xterm",
        "http:example.com",
        "https://",
        "http:///path-without-host",
        "https://exa mple.com",
        "https://example.com/\n--arg",
        std::string("https://example.com/\0x", 22),
        " https://example.com",
        "https://example.com/caf\xC3\xA9",
        "steam://run/1",
    };
    for (const auto& url : refused) {
        Log::Capture capture;
        EXPECT_FALSE(OpenWebPage(url)) << url;
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1u) << url;
        EXPECT_EQ(capture.Count(LogLevel::Info), 0u) << url;
        EXPECT_EQ(LastOpenedWebPage(), "https://example.com/kept") << url;
    }
}

TEST_F(WebPageTest, RefusedTextIsLoggedWithoutControlCharacters) {
    Log::Capture capture;
    EXPECT_FALSE(OpenWebPage("file:///x\n\x1b[2J"));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text.find('\n'), std::string::npos);
    EXPECT_EQ(capture.Lines()[0].text.find('\x1b'), std::string::npos);
}

TEST_F(WebPageTest, OffscreenAndDummyVideoDriversCountAsHeadless) {
    // With the flag off, the video driver setting is all that keeps the calls below headless.
    SetWebPagesDisabled(false);
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned. Afterwards the
    // pointer is just tested for null, to choose between restoring and unsetting.
    const std::string saved = old ? old : "";
    for (const char* driver : {"offscreen", "dummy", "DUMMY"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        Log::Capture capture;
        EXPECT_TRUE(OpenWebPage("https://example.com/" + std::string(driver))) << driver;
        EXPECT_TRUE(capture.Contains(LogLevel::Info, "Open web page: https://example.com/" + std::string(driver)));
    }
    if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
