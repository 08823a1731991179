#pragma once
// Marks a screen-space element (a HUD band, a panel), with everything under it, that
// world-space UI must keep clear of:
// a world-space canvas (a price tag, a counter, an icon over a rack) whose drawn rectangle on
// screen overlaps a marked element, or any button shown on a screen-space canvas, is not
// drawn that frame. Buttons need no mark.
#include "scene/Component.h"

class UiKeepClear final : public Component {};
