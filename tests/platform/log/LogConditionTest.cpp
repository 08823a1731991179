// A repeated condition is one story in the log: a line when it begins, a sum-up a minute,
// the count when it ends.
#include <gtest/gtest.h>

#include "log/LogCondition.h"
#include "time/Time.h"

namespace {

void AdvanceTo(double seconds) {
    while (Time::time() + 1e-9 < seconds) Time::BeginFrame(0.5f);
}

TEST(LogConditionTest, SaidOnceWhenItBeginsSummedUpEveryMinuteAndCountedWhenItEnds) {
    Time::Reset();
    Log::Capture log;
    LogCondition c(LogLevel::Warning, "Nothing free.");
    for (int i = 0; i < 100; ++i) {
        c.Hit();
        AdvanceTo(Time::time() + 0.5);
    }
    // 50 s of trying twice a second: one line.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "Nothing free.");
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    for (int i = 0; i < 30; ++i) {
        c.Hit();
        AdvanceTo(Time::time() + 0.5);
    }
    ASSERT_EQ(log.Lines().size(), 2u) << "a sum-up after a minute";
    EXPECT_NE(log.Lines()[1].text.find("still"), std::string::npos) << log.Lines()[1].text;
    c.Clear();
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_NE(log.Lines()[2].text.find("130 times"), std::string::npos) << log.Lines()[2].text;
    EXPECT_EQ(log.Lines()[2].level, LogLevel::Info);
    c.Clear();
    EXPECT_EQ(log.Lines().size(), 3u) << "ended once";
    c.Hit();
    EXPECT_EQ(log.Lines().size(), 4u) << "begins again";
    EXPECT_EQ(log.Lines()[3].text, "Nothing free.");
    Time::Reset();
}

}  // namespace
