#pragma once
// Scene-wide look: ambient light, fog and shadow settings. Game code changes them at run
// time (the night look); a RenderEnvironment component sets them from a scene file.
//
// Ambient light is a hemisphere: surfaces facing up get `ambientSkyColor`, facing down
// `ambientGroundColor`, blended in between, which gives low-poly shapes soft shading even
// away from the sun.
//
// Shadows: the sun casts a depth-map shadow over `shadowDistance` metres in front of the
// main camera, filtered with four bilinear comparisons (LightShadows::Soft; Hard takes one).
// Soft was chosen because it keeps the edges smooth at 720x1280 where one tap shows stair
// steps; on the software renderer the whole shadow path (a depth pass without the small
// goods, see shadowCasterMinSize, plus the filtered lookups) costs a little under what the
// scene costs without it. A BlobShadow under each character adds a soft contact shadow for
// one quad; with `shadows = false` the blobs alone remain, the cheap look for weak devices.
#include "scene/Color.h"

enum class FogMode { Off, Linear, Exponential, ExponentialSquared };

class RenderSettings {
public:
    static inline Color ambientSkyColor = Color::Hex(0x8C919E);
    static inline Color ambientGroundColor = Color::Hex(0x5C544C);
    static inline float ambientIntensity = 1.0f;

    static inline FogMode fogMode = FogMode::Off;
    static inline Color fogColor = Color::Hex(0xC9DDE8);
    static inline float fogStart = 30.0f;
    static inline float fogEnd = 80.0f;
    static inline float fogDensity = 0.02f;

    static inline bool shadows = true;
    static inline float shadowDistance = 30.0f;
    static inline int shadowMapSize = 2048;  // texels a side, 256..4096
    // Renderers whose bounding sphere is narrower than this (metres) cast no shadow: small
    // goods on shelves add little to the picture but would double the vertex work.
    static inline float shadowCasterMinSize = 0.25f;

    // Multisampling of offscreen frames (screenshots, benchmarks); 0 or 1 is off.
    static inline int screenshotSamples = 4;

    // Both ambient colours from one (the ground a little darker).
    static void SetAmbientLight(const Color& c);
    static void Reset();
};
