#pragma once
// Opening a web page in the system browser (privacy policy, store page, ...).
//
// Only absolute http:// and https:// addresses with a host are opened; anything else (file:,
// javascript:, custom schemes, bare program names, text with spaces or control characters)
// is refused with a warning, so text from outside can never launch a program.
//
// Headless (SDL_VIDEODRIVER is "offscreen" or "dummy") or after SetWebPagesDisabled(true)
// nothing is launched: the address is logged as "Open web page: <url>" and counts as opened.
#include <string>

// True when the page was opened (or, headless, logged); false when refused or the system
// could not open it.
bool OpenWebPage(const std::string& url);

void SetWebPagesDisabled(bool disabled);
bool WebPagesDisabled();

// The address of the last page opened (or logged headless); empty before any.
std::string LastOpenedWebPage();
