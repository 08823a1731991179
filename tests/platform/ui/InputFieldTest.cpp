/*
 * Checks how text is filtered on its way into an input field, first by calling the filter directly
 * over a table of cases, then by driving a field on a canvas with taps, typed text and keys.
 * MakeField hooks the field's change and end-of-edit callbacks to two vectors, which the tests
 * compare with the field's text. Typed text is taken while the field has focus, so the scenarios
 * tap (200, 130), inside the 300 x 60 field at (100, 100), before they expect typing to work.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/InputField.h"
#include "ui/PointerInput.h"
#include "ui/Text.h"

namespace {

// The expected string is the whole text after typing, current part included: "1" followed by "-2"
// gives "12". A limit of 0 means no limit.
struct FilterCase {
    InputContentType type;
    const char* current;
    const char* typed;
    int limit;
    const char* expected;
};

class InputFilterCases : public ::testing::TestWithParam<FilterCase> {};

TEST_P(InputFilterCases, KeepsOnlyWhatTheContentTypeAllows) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(InputField::Filter(c.type, c.current, c.typed, c.limit), c.expected)
        << "typed \"" << c.typed << "\" after \"" << c.current << "\"";
}

// Rejected characters are skipped and reading goes on, so "--7.5" becomes "-75" for an integer.
// What is already in the field counts as well: after "2." the dot in "5." is a second one and is
// dropped. The limit counts characters, not bytes: three two-byte letters with a limit of 2 leave
// two letters, which are four bytes.
INSTANTIATE_TEST_SUITE_P(
    Types, InputFilterCases,
    ::testing::Values(FilterCase{InputContentType::IntegerNumber, "", "12a3", 0, "123"},
                      FilterCase{InputContentType::IntegerNumber, "", "-5", 0, "-5"},
                      FilterCase{InputContentType::IntegerNumber, "1", "-2", 0, "12"},
                      FilterCase{InputContentType::IntegerNumber, "", "--7.5", 0, "-75"},
                      FilterCase{InputContentType::IntegerNumber, "", "\xEF\xBC\x95 9", 0, "9"},  // full-width 5
                      FilterCase{InputContentType::DecimalNumber, "", "3.1.4", 0, "3.14"},
                      FilterCase{InputContentType::DecimalNumber, "", "-.5", 0, "-.5"},
                      FilterCase{InputContentType::DecimalNumber, "2.", "5.", 0, "2.5"},
                      FilterCase{InputContentType::Standard, "", "Hi\n\tthere", 0, "Hithere"},
                      FilterCase{InputContentType::Standard, "ab", "cdef", 3, "abc"},
                      FilterCase{InputContentType::Standard, "", "\xC3\x84\xC3\x96\xC3\x9C", 2, "\xC3\x84\xC3\x96"},
                      FilterCase{InputContentType::Standard, "", "\xFF\xFEok", 0, "ok"}));  // malformed bytes

class InputFieldTest : public UiTest {
protected:
    InputField* MakeField(InputContentType type) {
        Canvas* canvas = MakeCanvas();
        Image* bg = MakeImage(canvas->transform(), "Field", {100, 100}, {300, 60});
        auto* field = bg->gameObject()->AddComponent<InputField>();
        field->contentType = type;
        GameObject* textGo = scene().CreateObject("Text", bg->transform());
        textGo->AddComponent<RectTransform>()->Stretch();
        field->textComponent = textGo->AddComponent<Text>();
        GameObject* ph = scene().CreateObject("Placeholder", bg->transform());
        ph->AddComponent<RectTransform>()->Stretch();
        Text* phText = ph->AddComponent<Text>();
        phText->text = "Amount";
        field->placeholder = phText;
        // Both callbacks append to the fixture's own vectors, so two fields made in one test would
        // mix their entries.
        field->onValueChanged.Add([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.Add([this](const std::string& s) { ends.push_back(s); });
        return field;
    }
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, TypingAnIntegerFiltersEditsAndEndsOnEnter) {
    InputField* f = MakeField(InputContentType::IntegerNumber);
    PointerInput::TextInput("5");  // not focused yet: ignored
    EXPECT_EQ(f->text(), "");

    UiEventSystem::Instance().Tap({200, 130});
    ASSERT_TRUE(f->isFocused());
    EXPECT_FALSE(f->placeholder->enabled());
    PointerInput::TextInput("4x2");
    EXPECT_EQ(f->text(), "42");
    PointerInput::Key(UiKey::Backspace);
    EXPECT_EQ(f->text(), "4");
    PointerInput::TextInput("-");  // a minus only leads
    EXPECT_EQ(f->text(), "4");
    // One typed chunk gives one notification, not one per character. The ignored "5" and the
    // rejected "-" left the text as it was and so add no entry.
    EXPECT_EQ(changes, (std::vector<std::string>{"42", "4"}));
    // With a start position of 0, rfind can match at the very beginning and nowhere else, which
    // makes this a prefix test.
    EXPECT_EQ(f->textComponent->text.rfind("4", 0), 0u);  // shown, perhaps with a caret

    PointerInput::Key(UiKey::Enter);
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"4"}));
    // Once the edit has ended the shown text must match exactly, with no caret left behind.
    EXPECT_EQ(f->textComponent->text, "4");
    PointerInput::TextInput("9");
    EXPECT_EQ(f->text(), "4");
}

TEST_F(InputFieldTest, PressingElsewhereEndsTheEditAndEscapeRestores) {
    InputField* f = MakeField(InputContentType::Standard);
    f->SetText("abc");
    changes.clear();
    UiEventSystem::Instance().Tap({200, 130});
    PointerInput::TextInput("de");
    EXPECT_EQ(f->text(), "abcde");
    // Escape returns to the text the field had when it gained focus, and still ends the edit, so
    // the callback receives "abc" and not "abcde".
    PointerInput::Key(UiKey::Escape);
    EXPECT_EQ(f->text(), "abc");
    EXPECT_EQ(ends, (std::vector<std::string>{"abc"}));

    UiEventSystem::Instance().Tap({200, 130});
    PointerInput::TextInput("!");
    // The field covers (100, 100) to (400, 160), so this tap misses it. Unlike Escape, it keeps
    // what was typed.
    UiEventSystem::Instance().Tap({600, 600});  // the world
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ends.back(), "abc!");

    f->SetText("");
    EXPECT_TRUE(f->placeholder->enabled());
}

TEST_F(InputFieldTest, SetTextIsFilteredToo) {
    InputField* f = MakeField(InputContentType::DecimalNumber);
    // The dot counts towards the limit: "12.345" is cut to the four characters "12.3".
    f->characterLimit = 4;
    f->SetText("12.345");
    EXPECT_EQ(f->text(), "12.3");
    // The new text replaces the old one, so "x7" is filtered on its own to "7". The silent setter
    // filters too but leaves no entry in changes.
    f->SetTextWithoutNotify("x7");
    EXPECT_EQ(f->text(), "7");
    EXPECT_EQ(changes, (std::vector<std::string>{"12.3"}));
}

}  // namespace
