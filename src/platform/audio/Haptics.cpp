/*
 * Maps a preset to a strength and a length and sends that pulse to one open device, a haptic
 * device if there is one, otherwise a controller. All state sits in a single State object reached
 * through S(), including the request counts, the enabled flag and which SDL subsystems were
 * started here. Play counts the request first, then looks for a device if none has been looked
 * for, then rumbles. Shutdown closes the device but keeps the counts and the enabled flag.
 */
#include "audio/Haptics.h"

#include <SDL.h>

#include <algorithm>
#include <array>

#include "log/Log.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"

REGISTER_ENUM(HapticPreset, {"Selection", "LightImpact", "MediumImpact", "HeavyImpact", "Success"});

namespace {

struct State {
    bool enabled = true;
    bool probed = false;
    Uint32 subsystems = 0;  // SDL subsystems we started
    SDL_Haptic* haptic = nullptr;
    SDL_GameController* controller = nullptr;
    std::array<std::size_t, Haptics::kPresetCount> counts{};
};

State& S() {
    static State s;
    return s;
}

// Keeps a value cast from a bad integer from indexing outside the pulse and count arrays.
int Index(HapticPreset p) {
    const int i = static_cast<int>(p);
    return i >= 0 && i < Haptics::kPresetCount ? i : static_cast<int>(HapticPreset::LightImpact);
}

// Notes the flag only if the subsystem was not running yet, so Shutdown stops just what was
// started here.
bool StartSubsystem(Uint32 flag) {
    if (SDL_WasInit(flag)) return true;
    if (SDL_InitSubSystem(flag) != 0) return false;
    S().subsystems |= flag;
    return true;
}

}  // namespace

Haptics::Pulse Haptics::PresetPulse(HapticPreset preset) {
    static constexpr std::array<Pulse, kPresetCount> pulses = {{
        {0.15f, 10},  // Selection: the lightest tick
        {0.3f, 15},   // LightImpact
        {0.55f, 25},  // MediumImpact
        {0.9f, 40},   // HeavyImpact
        {0.5f, 60},   // Success: a longer, softer buzz
    }};
    return pulses[static_cast<std::size_t>(Index(preset))];
}

bool Haptics::Init() {
    State& s = S();
    if (s.probed) return hasDevice();
    // Set before the search, so a machine without a device is not scanned again on each Play.
    s.probed = true;

    if (StartSubsystem(SDL_INIT_HAPTIC)) {
        const int n = SDL_NumHaptics();
        for (int i = 0; i < n && !s.haptic; ++i) {
            SDL_Haptic* h = SDL_HapticOpen(i);
            if (!h) continue;
            // SDL_HapticRumblePlay works only after a successful SDL_HapticRumbleInit, so a device
            // that fails either test is closed and the next one is tried.
            if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
                s.haptic = h;
            else
                SDL_HapticClose(h);
        }
    }
    if (!s.haptic && StartSubsystem(SDL_INIT_GAMECONTROLLER)) {
        const int n = SDL_NumJoysticks();
        for (int i = 0; i < n && !s.controller; ++i) {
            if (!SDL_IsGameController(i)) continue;
            SDL_GameController* c = SDL_GameControllerOpen(i);
            if (!c) continue;
            if (SDL_GameControllerHasRumble(c) == SDL_TRUE)
                s.controller = c;
            else
                SDL_GameControllerClose(c);
        }
    }
    if (s.haptic)
        Log::Info("Haptics: rumbling on {0}.", SDL_HapticName(SDL_HapticIndex(s.haptic)) ? SDL_HapticName(SDL_HapticIndex(s.haptic)) : "a haptic device");
    else if (s.controller)
        Log::Info("Haptics: rumbling on {0}.", SDL_GameControllerName(s.controller) ? SDL_GameControllerName(s.controller) : "a game controller");
    return hasDevice();
}

bool Haptics::hasDevice() { return S().haptic != nullptr || S().controller != nullptr; }

void Haptics::Shutdown() {
    State& s = S();
    // Devices are closed while their subsystems still run, then the subsystems go.
    if (s.haptic) SDL_HapticClose(s.haptic);
    if (s.controller) SDL_GameControllerClose(s.controller);
    s.haptic = nullptr;
    s.controller = nullptr;
    if (s.subsystems) SDL_QuitSubSystem(s.subsystems);
    s.subsystems = 0;
    s.probed = false;
}

void Haptics::Play(HapticPreset preset) {
    State& s = S();
    if (!s.enabled) return;
    const int i = Index(preset);
    ++s.counts[static_cast<std::size_t>(i)];
    // A headless game opens no device from here, though the request has already been counted.
    if (!s.probed && !Engine::Get().headless()) Init();
    const Pulse p = PresetPulse(preset);
    if (s.haptic) {
        SDL_HapticRumblePlay(s.haptic, p.strength, p.millis);
    } else if (s.controller) {
        // Scales 0..1 to SDL's 16-bit range, dropping the fraction: 0.3 becomes 19660. Both motors
        // get the same level.
        const auto level = static_cast<Uint16>(std::clamp(p.strength, 0.0f, 1.0f) * 65535.0f);
        SDL_GameControllerRumble(s.controller, level, level, p.millis);
    }
}

void Haptics::SetEnabled(bool on) { S().enabled = on; }
bool Haptics::enabled() { return S().enabled; }

std::size_t Haptics::PlayCount(HapticPreset preset) { return S().counts[static_cast<std::size_t>(Index(preset))]; }

std::size_t Haptics::TotalPlayCount() {
    std::size_t n = 0;
    for (std::size_t c : S().counts) n += c;
    return n;
}

void Haptics::ResetCounts() { S().counts.fill(0); }
