#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLineTest, ValidLinesParse) {
    ParseResult r = ParseCommandLine({"--headless", "--autoplay", "--minutes", "2.5", "--seed", "42", "--save-dir",
                                      "/tmp/s", "--report", "r.json"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_TRUE(r.options.autoplay);
    EXPECT_DOUBLE_EQ(r.options.minutes, 2.5);
    EXPECT_EQ(r.options.seed.value(), 42u);
    EXPECT_EQ(r.options.saveDir, "/tmp/s");
    EXPECT_EQ(r.options.reportFile, "r.json");
    EXPECT_TRUE(ParseCommandLine({}).error.empty());
    EXPECT_TRUE(ParseCommandLine({"--check-scene"}).options.checkScene);
}

TEST(CommandLineTest, BadLinesNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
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
    };
    for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
}

}  // namespace
