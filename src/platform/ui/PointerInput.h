#pragma once
// Entry points for touches, text entry and editing keys. The window forwards its events
// here; tests and the autopilot call the same functions to act like a player's fingers.
// Positions are screen pixels, origin bottom-left, y up. Pointer ids are free integers
// (finger ids, 0 for the mouse).
#include <string>

#include <glm/glm.hpp>

enum class UiKey { Backspace, Delete, Enter, Escape, Left, Right, Home, End };

namespace PointerInput {
void Down(int id, glm::vec2 px);
void Move(int id, glm::vec2 px);
void Up(int id, glm::vec2 px);
// Text typed while an input field has focus (UTF-8, possibly several characters).
void TextInput(const std::string& utf8);
void Key(UiKey key);
// Releases every pointer as cancelled (the app lost focus or paused).
void CancelAll();
bool IsDown(int id);
int DownCount();
}  // namespace PointerInput
