#pragma once
// Analytics hook. The game initialises it once at start-up; it sends no events and opens no
// connection, it only marks the point where a real service would start.
namespace Analytics {

// Initialises once and logs "Analytics initialised."; later calls do nothing.
void Initialize();
bool IsInitialized();

}  // namespace Analytics
