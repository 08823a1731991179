#pragma once
// The line along the bottom of the HUD that tells the player, in plain words, that progress
// is not being saved and why ("Your progress cannot be saved: the device is full."). The UI
// manager puts one on its canvas at start; it shows while the save store reports a problem
// and hides again once saving works.
#include <string>

#include "scene/Component.h"
#include "scene/Object.h"
#include "ui/Text.h"

class Canvas;

class SaveProblemNotice : public Component {
public:
    static constexpr const char* kPrefix = "Your progress cannot be saved: ";

    Ref<Text> label;

    // Creates the notice, hidden, as a bottom strip of `canvas`.
    static SaveProblemNotice* Create(Canvas* canvas);

    void Update() override;

private:
    std::string shown_;  // the problem on screen now; empty while hidden
};
