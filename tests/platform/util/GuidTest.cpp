/*
 * Checks the layout and uniqueness of generated GUIDs, and that making one takes nothing from the
 * seeded random sequence.
 */
#include "util/Guid.h"

#include "util/Random.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace {

TEST(GuidTest, HasVersionFourLayout) {
    const std::regex layout("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    for (int i = 0; i < 200; ++i) {
        const std::string g = NewGuid();
        EXPECT_TRUE(std::regex_match(g, layout)) << g;
    }
}

TEST(GuidTest, AreDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) EXPECT_TRUE(seen.insert(NewGuid()).second);
}

TEST(GuidTest, DoNotDisturbTheSeededGenerator) {
    Random::Seed(77);
    // The comma operator drops the first output and keeps the second, the value that must still
    // come next after a GUID is made.
    const uint32_t undisturbed = (Random::NextUInt(), Random::NextUInt());
    Random::Seed(77);
    Random::NextUInt();
    (void)NewGuid();
    EXPECT_EQ(Random::NextUInt(), undisturbed);
}

}  // namespace
