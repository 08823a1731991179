#include <gtest/gtest.h>

#include "log/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests assert on captured lines; the console stays quiet unless something is wrong.
    Log::SetConsoleLevel(LogLevel::Error);
    return RUN_ALL_TESTS();
}
