#pragma once
// A one-line text entry. A click focuses it (and opens the on-screen keyboard where there
// is one); typed text arrives through PointerInput::TextInput and editing keys through
// PointerInput::Key. Enter, or pressing anything else, ends the edit and raises onEndEdit;
// Escape restores the text from before the edit and ends it. Characters the content type
// does not allow are dropped as they arrive:
//   Standard       anything printable
//   IntegerNumber  digits, and a minus sign as the first character
//   DecimalNumber  digits, one decimal point, and a minus sign as the first character
// characterLimit (0 = none) caps the length in characters. The text is shown by
// textComponent (with a blinking caret while focused); placeholder shows while it is empty.
#include <string>

#include "scene/Object.h"
#include "ui/Selectable.h"
#include "ui/Text.h"
#include "util/Event.h"

enum class InputContentType { Standard, IntegerNumber, DecimalNumber };

class InputField final : public Selectable {
public:
    InputContentType contentType = InputContentType::Standard;
    int characterLimit = 0;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Sets the text (filtered by the content type and limit).
    void SetText(const std::string& s);
    void SetTextWithoutNotify(const std::string& s);
    bool isFocused() const { return focused_; }
    void ActivateInputField();    // focus, as a click does
    void DeactivateInputField();  // end the edit

    // `current` with `typed` appended, keeping only what the content type and limit allow.
    static std::string Filter(InputContentType type, const std::string& current, const std::string& typed, int limit);

    void OnPointerClick(const PointerEventData& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnTextInput(const std::string& utf8) override;
    void OnKey(UiKey key) override;
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    friend struct InputFieldFields;
    void UpdateDisplay();
    std::string text_;
    std::string before_;  // text when the edit began
    std::string shown_;
    bool focused_ = false;
};
