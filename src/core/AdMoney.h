#pragma once
// The developer panel: three input fields whose numbers add money to the player and set the
// two shopper spawn intervals when their buttons are pressed. The buttons' clicks are bound
// to OnBtnPress, OnMallButtonPress and OnCafeButtonPress in the scene.
#include "scene/Component.h"
#include "scene/Object.h"
#include "ui/InputField.h"

class AdMoney : public Component {
public:
    static constexpr const char* kInvalidInput = "Invalid input. Please enter a valid number.";

    Ref<InputField> moneyInput;  // a 32-bit whole number
    Ref<InputField> mallInput;   // seconds between supermarket shoppers
    Ref<InputField> cafeInput;   // seconds taken off that interval per unlocked rack

    // Each reads its field; on text that is not such a number it logs kInvalidInput and
    // changes nothing.
    void OnBtnPress();         // adds the amount to the hub's economy
    void OnMallButtonPress();  // sets the supermarket spawn interval and its label
    void OnCafeButtonPress();  // sets the interval decrease per rack unlock
};
