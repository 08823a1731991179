/*
 * Checks ParseCommandLine by feeding it argument lists and comparing the options or the error text
 * it returns. An accepted line leaves the error empty, and a refused one must give its message
 * word for word, so rewording a message in the parser means changing the table here too.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, ValidLinesParse) {
    ParseResult r = ParseCommandLine({"--headless", "--autoplay", "--minutes", "2.5", "--seed", "42", "--save-dir",
                                      "/tmp/s", "--report", "r.json"});
    // Stops here if the line was refused, since comparing the options after that would only bury
    // the real message.
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_DOUBLE_EQ(r.options.minutes, 2.5);
    EXPECT_EQ(r.options.seed.value(), 42u);
    EXPECT_EQ(r.options.saveDir, "/tmp/s");
    EXPECT_EQ(r.options.reportFile, "r.json");
    // No arguments at all is a valid line.
    EXPECT_TRUE(ParseCommandLine({}).error.empty());
    EXPECT_TRUE(ParseCommandLine({"--check-scene"}).options.checkScene);
    ParseResult shape = ParseCommandLine({"--size", "1170x2532", "--safe-area", "0,141,0,102", "--gallery", "g"});
    ASSERT_EQ(shape.error, "");
    EXPECT_EQ(shape.options.width, 1170);
    EXPECT_EQ(shape.options.height, 2532);
    // The four counts are given as left, top, right, bottom, so 141 is the top inset and 102 the
    // bottom one.
    EXPECT_EQ(shape.options.safeInsets, (SafeInsets{0, 141, 0, 102}));
    EXPECT_EQ(shape.options.galleryDir, "g");
}

TEST(CommandLineTest, BadLinesNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The rows cover a missing value, a malformed or out-of-range one, an unknown option and
    // options that exclude each other. An option name is not taken as a value: "--report" followed
    // by "--headless" reports a missing value. Minutes must be plain decimal digits, so "1e1" and
    // "0x10" fail although C's strtod would read them as 10 and 16, and so does " 5" for its
    // leading space.
    const Case cases[] = {
        {{"--minutes"}, "--minutes needs a value"},
        {{"--minutes", "ten"}, "--minutes needs a positive number, got \"ten\""},
        {{"--minutes", "-3"}, "--minutes needs a positive number, got \"-3\""},
        {{"--minutes", "0"}, "--minutes needs a positive number, got \"0\""},
        {{"--minutes", "nan"}, "--minutes needs a positive number, got \"nan\""},
        {{"--seed", "1.5"}, "--seed needs a whole number, got \"1.5\""},
        {{"--seed", "99999999999999999999999"}, "--seed needs a whole number, got \"99999999999999999999999\""},
        {{"--fly"}, "unknown option \"--fly\""},
        {{"--check-scene", "--reset-save"}, "--check-scene and --reset-save cannot be combined"},
        {{"--report", "--headless"}, "--report needs a value"},
        {{"--minutes", "0x10"}, "--minutes needs a positive number, got \"0x10\""},
        {{"--minutes", "1e1"}, "--minutes needs a positive number, got \"1e1\""},
        {{"--minutes", " 5"}, "--minutes needs a positive number, got \" 5\""},
        {{"--save-dir", ""}, "--save-dir needs a folder, got an empty text"},
        {{"--report", ""}, "--report needs a file name, got an empty text"},
        {{"--screenshot", ""}, "--screenshot needs a file name, got an empty text"},
        {{"--size", "720"}, "--size needs WIDTHxHEIGHT in pixels between 64 and 8192, got \"720\""},
        {{"--size", "720x-5"}, "--size needs WIDTHxHEIGHT in pixels between 64 and 8192, got \"720x-5\""},
        {{"--size", "10x10"}, "--size needs WIDTHxHEIGHT in pixels between 64 and 8192, got \"10x10\""},
        {{"--safe-area", "1,2,3"}, "--safe-area needs four pixel counts LEFT,TOP,RIGHT,BOTTOM, got \"1,2,3\""},
        {{"--safe-area", "1,2,3,x"}, "--safe-area needs four pixel counts LEFT,TOP,RIGHT,BOTTOM, got \"1,2,3,x\""},
        {{"--reset-save", "--gallery", "g"}, "--check-scene and --reset-save run alone"},
        {{"--gallery", ""}, "--gallery needs a folder, got an empty text"},
    };
    // The whole text is compared, including the quoted argument, and EXPECT lets the remaining
    // rows run after a mismatch.
    for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
}

}  // namespace
