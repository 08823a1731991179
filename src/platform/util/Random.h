#pragma once
// The game's one random number generator. Everything that rolls dice in the game draws
// from it, so a run started with the same seed (--seed) plays out the same way.
//
// The generator is PCG32 (XSH-RR, 64-bit state) on a fixed stream, and every mapping from
// its 32-bit outputs to ranges below is integer arithmetic or exactly specified float
// arithmetic, so a seed gives the same numbers on every platform and compiler. Before the
// first Seed call it behaves as if seeded with 0.
//
// Each call draws a fixed number of outputs (one per float or integer, rejection loops
// aside), so adding a call in one place shifts everything after it: that is expected.
#include <cstdint>

#include <glm/glm.hpp>

namespace Random {

void Seed(uint64_t seed);

// The next raw 32-bit output.
uint32_t NextUInt();

// Uniform integer in [a, b); returns a when b <= a.
int Range(int a, int b);
// Uniform float in [a, b], both ends included. Works with b < a as well (then in [b, a]).
float Range(float a, float b);
// Uniform float in [0, 1], both ends included.
float Value();

// Uniform point inside (or on) the unit circle / unit sphere.
glm::vec2 InsideUnitCircle();
glm::vec3 InsideUnitSphere();

}  // namespace Random
