/*
 * Passes each call straight to the UiEventSystem singleton, with ids and positions unchanged. It
 * keeps no state of its own, so IsDown and DownCount answer from what that system tracks.
 */
#include "ui/PointerInput.h"

#include "ui/UiEventSystem.h"

namespace PointerInput {

void Down(int id, glm::vec2 px) { UiEventSystem::Instance().PointerDown(id, px); }
void Move(int id, glm::vec2 px) { UiEventSystem::Instance().PointerMove(id, px); }
void Up(int id, glm::vec2 px) { UiEventSystem::Instance().PointerUp(id, px); }
void TextInput(const std::string& utf8) { UiEventSystem::Instance().TextInput(utf8); }
void Key(UiKey key) { UiEventSystem::Instance().Key(key); }
void CancelAll() { UiEventSystem::Instance().CancelAll(); }
bool IsDown(int id) { return UiEventSystem::Instance().IsPointerDown(id); }
int DownCount() { return UiEventSystem::Instance().PointerDownCount(); }

}  // namespace PointerInput
