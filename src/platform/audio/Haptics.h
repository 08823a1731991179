#pragma once
// Short vibrations for game feedback.
//
// Haptics::Play(HapticPreset::LightImpact) rumbles the first device that can: the phone's
// vibrator or a haptic device through SDL haptics, else a game controller with rumble. With
// no such device (desktops, build machines, headless runs) it does nothing. Either way each
// request made while haptics are enabled is counted per preset, so tests and the autopilot
// can check that feedback was asked for.
//
// Devices are looked for on the first Play of a windowed game (never headless), or by an
// explicit Init.
#include <cstddef>
#include <cstdint>

enum class HapticPreset { Selection, LightImpact, MediumImpact, HeavyImpact, Success };

class Haptics {
public:
    static constexpr int kPresetCount = 5;

    struct Pulse {
        float strength;        // 0..1
        std::uint32_t millis;  // length of the rumble
    };

    static void Play(HapticPreset preset);

    // The player's setting: while disabled, Play does nothing and counts nothing.
    static void SetEnabled(bool on);
    static bool enabled();

    // Requests played (while enabled) since start or ResetCounts.
    static std::size_t PlayCount(HapticPreset preset);
    static std::size_t TotalPlayCount();
    static void ResetCounts();

    // Looks for a device now (once; later calls return the same answer). Returns hasDevice().
    static bool Init();
    static bool hasDevice();
    // Closes the device; the next Init looks again.
    static void Shutdown();

    // Strength and length of each preset; an out-of-range value reads as LightImpact.
    static Pulse PresetPulse(HapticPreset preset);
};
