#include "core/LegalPanel.h"

#include "scene/GameObject.h"
#include "scene/Reflection.h"

REGISTER_COMPONENT(LegalPanel, 0, [](auto& t) {
    t.Field("titleText", &LegalPanel::titleText);
    t.Field("bodyText", &LegalPanel::bodyText);
    t.Field("closeBtn", &LegalPanel::closeBtn);
    t.Operation("ShowPrivacyNotice", &LegalPanel::ShowPrivacyNotice);
    t.Operation("ShowTerms", &LegalPanel::ShowTerms);
    t.Operation("Close", &LegalPanel::Close);
});

const char* const LegalPanel::kPrivacyTitle = "PRIVACY";
const char* const LegalPanel::kPrivacyText =
    "This game collects nothing about you.\n\n"
    "It has no accounts, no advertising and no tracking, and it never connects to the internet: "
    "it works entirely offline.\n\n"
    "Your progress and your sound and music settings are saved only on this device, in the game's "
    "own save file. Nobody else can see them and nothing is sent anywhere. Uninstalling the game "
    "deletes them.\n\n"
    "Because no data leaves your device, there is nothing we could share, sell or delete on your "
    "behalf.";
const char* const LegalPanel::kTermsTitle = "TERMS OF USE";
const char* const LegalPanel::kTermsText =
    "You may play this game for your own enjoyment on any device you own.\n\n"
    "The game is offered as it is, without any warranty. It contains no purchases, no ads and no "
    "online features; all money in it is play money with no value outside the game.\n\n"
    "Your saved progress lives only on this device. Keep in mind that it is lost if the game's "
    "data is deleted.\n\n"
    "Please do not copy, resell or redistribute the game as your own.";

void LegalPanel::Start() {
    Ref<LegalPanel> self(this);
    if (Button* b = closeBtn.Get()) {
        b->onClick.RemoveAll();
        b->onClick.Add([self] {
            if (self) self->Close();
        });
    }
}

void LegalPanel::Show(const char* title, const char* body) {
    if (Text* t = titleText.Get()) t->SetText(title);
    if (Text* t = bodyText.Get()) t->SetText(body);
    gameObject()->SetActive(true);
}

void LegalPanel::ShowPrivacyNotice() { Show(kPrivacyTitle, kPrivacyText); }
void LegalPanel::ShowTerms() { Show(kTermsTitle, kTermsText); }
void LegalPanel::Close() { gameObject()->SetActive(false); }
bool LegalPanel::isOpen() const { return gameObject()->activeSelf(); }
