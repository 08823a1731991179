/*
 * Registers a component without fields; UiRenderer reads only its presence and enabled state.
 */
#include "ui/UiKeepClear.h"

#include "scene/Reflection.h"

REGISTER_COMPONENT(UiKeepClear, 0, [](auto&) {});
