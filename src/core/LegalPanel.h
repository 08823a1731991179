#pragma once
// The in-game pages of the game's privacy notice and terms of use, opened from the settings
// panel. The game collects nothing and plays offline, so both are short texts shipped with
// it; the panel shows one at a time over everything else and closes with its button.
#include <string>

#include "scene/Component.h"
#include "scene/Object.h"
#include "ui/Button.h"
#include "ui/Text.h"

class LegalPanel final : public Component {
public:
    static const char* const kPrivacyTitle;
    static const char* const kPrivacyText;
    static const char* const kTermsTitle;
    static const char* const kTermsText;

    // Editor values.
    Ref<Text> titleText;
    Ref<Text> bodyText;
    Ref<Button> closeBtn;

    void ShowPrivacyNotice();
    void ShowTerms();
    void Close();
    bool isOpen() const;

    void Start() override;

private:
    void Show(const char* title, const char* body);
};
