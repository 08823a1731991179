/*
 * Checks that repeated initialisation takes effect once and logs one line at most, even if the
 * process had already initialised it.
 */
#include "util/Analytics.h"

#include "log/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(AnalyticsTest, InitialisesOnceAndLogsOnce) {
    // Another test in this process may have initialised it already.
    const bool before = Analytics::IsInitialized();
    Log::Capture capture;
    Analytics::Initialize();
    Analytics::Initialize();
    Analytics::Initialize();
    EXPECT_TRUE(Analytics::IsInitialized());
    std::size_t lines = 0;
    for (const auto& line : capture.Lines())
        if (line.level == LogLevel::Info && line.text == "Analytics initialised.") ++lines;
    EXPECT_EQ(lines, before ? 0u : 1u);
    // Equal totals mean that no other line was logged, at any level.
    EXPECT_EQ(capture.Lines().size(), lines);
}

}  // namespace
