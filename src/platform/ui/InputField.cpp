/*
 * Holds one string, narrows what enters it through Filter, and mirrors it into the text component
 * and the placeholder. Focus belongs to UiEventSystem: activating and deactivating only ask it to
 * select or clear, and focused_ changes in OnSelect and OnDeselect alone. Typed text and keys are
 * ignored without focus.
 */
#include "ui/InputField.h"

#include <SDL.h>

#include <cmath>

#include "scene/Reflection.h"
#include "time/Time.h"
#include "ui/UiEventSystem.h"
#include "ui/Utf8.h"

struct InputFieldFields {
    template <class B>
    static void Describe(B& t) {
        t.template Base<Selectable>();
        t.Field("text", &InputField::text_);
        t.Field("contentType", &InputField::contentType);
        t.Field("characterLimit", &InputField::characterLimit);
        t.Field("textComponent", &InputField::textComponent);
        t.Field("placeholder", &InputField::placeholder);
    }
};

REGISTER_ENUM(InputContentType, {"Standard", "IntegerNumber", "DecimalNumber"});
REGISTER_COMPONENT(InputField, 0, [](auto& t) { InputFieldFields::Describe(t); });

// Works one code point at a time and skips refused ones. DecimalNumber with current "1." and typed
// "5.2" gives "1.52": the second point is dropped, the digits stay.
std::string InputField::Filter(InputContentType type, const std::string& current, const std::string& typed,
                               int limit) {
    std::string out = current;
    std::size_t length = Utf8::Length(out);
    for (std::size_t i = 0; i < typed.size();) {
        char32_t cp = Utf8::Next(typed, i);
        // The limit counts code points, not bytes. A `current` already over the limit is returned
        // whole.
        if (limit > 0 && length >= static_cast<std::size_t>(limit)) break;
        bool ok = false;
        switch (type) {
            case InputContentType::Standard:
                ok = cp >= 0x20 && cp != 0x7F && cp != 0xFFFD;
                break;
            case InputContentType::IntegerNumber:
                // The minus is tested against the result so far, not the typed position: "a-5"
                // gives "-5".
                ok = (cp >= '0' && cp <= '9') || (cp == '-' && out.empty());
                break;
            case InputContentType::DecimalNumber:
                ok = (cp >= '0' && cp <= '9') || (cp == '-' && out.empty()) ||
                     (cp == '.' && out.find('.') == std::string::npos);
                break;
        }
        if (!ok) continue;
        Utf8::Append(out, cp);
        ++length;
    }
    return out;
}

void InputField::SetText(const std::string& s) {
    std::string next = Filter(contentType, "", s, characterLimit);
    // The filtered text is compared, so input that differs only in refused characters raises no
    // event.
    if (next == text_) return;
    text_ = std::move(next);
    UpdateDisplay();
    onValueChanged(text_);
}

void InputField::SetTextWithoutNotify(const std::string& s) {
    text_ = Filter(contentType, "", s, characterLimit);
    UpdateDisplay();
}

void InputField::Awake() {
    Selectable::Awake();
    // Text loaded through the described field has not passed Filter yet.
    text_ = Filter(contentType, "", text_, characterLimit);
    UpdateDisplay();
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    UiEventSystem::Instance().Select(this);
}

void InputField::DeactivateInputField() {
    // Without this test, an unfocused field would clear a selection that belongs to another
    // element.
    if (focused_) UiEventSystem::Instance().ClearSelection();
}

void InputField::OnPointerClick(const PointerEventData& /*e*/) { ActivateInputField(); }

void InputField::OnSelect() {
    if (focused_) return;
    focused_ = true;
    before_ = text_;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    UpdateDisplay();
}

void InputField::OnDeselect() {
    if (!focused_) return;
    // Cleared before onEndEdit, so a listener that deactivates the field again does nothing.
    focused_ = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    UpdateDisplay();
    onEndEdit(text_);
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!focused_ || !IsInteractable()) return;
    std::string next = Filter(contentType, text_, utf8, characterLimit);
    if (next == text_) return;
    text_ = std::move(next);
    UpdateDisplay();
    onValueChanged(text_);
}

void InputField::OnKey(UiKey key) {
    if (!focused_) return;
    switch (key) {
        case UiKey::Backspace:
            if (!text_.empty()) {
                Utf8::PopBack(text_);
                UpdateDisplay();
                onValueChanged(text_);
            }
            break;
        case UiKey::Enter:
            DeactivateInputField();
            break;
        case UiKey::Escape:
            // The old text goes back before the edit ends, so onEndEdit reports the restored text.
            if (text_ != before_) {
                text_ = before_;
                onValueChanged(text_);
            }
            DeactivateInputField();
            break;
        default:
            break;  // the caret stays at the end: other keys do nothing
    }
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::LateUpdate() {
    Selectable::LateUpdate();
    // The caret blinks by the clock, with no event to trigger it, so the display is refreshed
    // here.
    UpdateDisplay();
}

void InputField::UpdateDisplay() {
    if (Text* t = textComponent.Get()) {
        // The caret shows in the first half of each unscaled second: on at 12.3, off at 12.7. It
        // is added to shown_ only, so text_ never contains it.
        bool caret = focused_ && std::fmod(Time::unscaledTime(), 1.0) < 0.5;
        shown_ = text_;
        if (caret) shown_ += '|';
        if (t->text != shown_) t->text = shown_;
    }
    if (Graphic* p = placeholder.Get()) {
        bool show = text_.empty() && !focused_;
        if (p->enabled() != show) p->SetEnabled(show);
    }
}
