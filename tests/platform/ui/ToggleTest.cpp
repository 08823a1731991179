/*
 * Taps a toggle built from a box image with a child check mark, and checks that its state, the
 * mark's visibility and the change event stay in step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "ui/Toggle.h"

namespace {

class ToggleTest : public UiTest {};

TEST_F(ToggleTest, ClickFlipsAndShowsTheCheckMark) {
    Canvas* canvas = MakeCanvas();
    Image* box = MakeImage(canvas->transform(), "Sound", {0, 0}, {80, 80});
    auto* toggle = box->gameObject()->AddComponent<Toggle>();
    Image* check = MakeImage(box->transform(), "Check", {10, 10}, {60, 60});
    // The mark spans 10 to 70 on both axes and so covers the tap point (40, 40); with this off,
    // the box is what gets hit.
    check->raycastTarget = false;
    toggle->graphic = check;
    toggle->SetIsOnWithoutNotify(true);
    std::vector<bool> seen;
    toggle->onValueChanged.Add([&](bool on) { seen.push_back(on); });
    EXPECT_TRUE(check->enabled());
    UiEventSystem::Instance().Tap({40, 40});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->enabled());
    UiEventSystem::Instance().Tap({40, 40});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    toggle->SetIsOn(true);  // no change, no event
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
