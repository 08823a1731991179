#include "util/Random.h"

#include <algorithm>

namespace Random {
namespace {

// PCG32 as published by its author: state advances by a 64-bit LCG, output is the
// xorshift-high, random-rotate permutation of the old state.
struct Pcg32 {
    uint64_t state = 0;
    uint64_t inc = 0;

    uint32_t Next() {
        const uint64_t old = state;
        state = old * 6364136223846793005ULL + inc;
        const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    // The reference seeding (initial state, stream selector).
    void Seed(uint64_t initState, uint64_t stream) {
        state = 0;
        inc = (stream << 1u) | 1u;
        Next();
        state += initState;
        Next();
    }
};

// Stream 54 is the one of the reference demo, whose printed outputs pin our algorithm.
constexpr uint64_t kStream = 54;

Pcg32 MakeDefault() {
    Pcg32 g;
    g.Seed(0, kStream);
    return g;
}

Pcg32 generator = MakeDefault();

// 24 random bits, the precision of a float's significand.
constexpr float kUnitSteps = 16777215.0f;  // 2^24 - 1

}  // namespace

void Seed(uint64_t seed) { generator.Seed(seed, kStream); }

uint32_t NextUInt() { return generator.Next(); }

int Range(int a, int b) {
    if (b <= a) return a;
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    // Multiply-shift with rejection of the biased low part: exact uniformity, and on
    // average barely more than one draw.
    uint64_t m = static_cast<uint64_t>(generator.Next()) * span;
    auto low = static_cast<uint32_t>(m);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = static_cast<uint64_t>(generator.Next()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32u));
}

float Value() {
    // k / (2^24 - 1) for k in 0..2^24-1: both 0 and 1 are reachable, the division is
    // correctly rounded everywhere.
    return static_cast<float>(generator.Next() >> 8u) / kUnitSteps;
}

float Range(float a, float b) {
    const float t = Value();
    // In double, (b - a) of two floats and its product with a 24-bit t are exact for all
    // but extreme spans, so a fused multiply-add rounds the same way as separate steps.
    // t == 1 gives exactly b and t == 0 exactly a.
    const double da = a;
    const double db = b;
    const double v = t >= 1.0f ? db : da + (db - da) * static_cast<double>(t);
    const auto f = static_cast<float>(v);
    return std::clamp(f, std::min(a, b), std::max(a, b));
}

namespace {

// Sums of squares of floats, each square exact in double, rounded once per addition.
double SquaredLength(float x, float y, float z = 0.0f) {
    const double dx = x, dy = y, dz = z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

glm::vec2 InsideUnitCircle() {
    // Rejection from the enclosing square keeps the distribution uniform and uses no
    // trigonometry, whose last bits differ between maths libraries.
    for (;;) {
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        if (SquaredLength(x, y) <= 1.0) return {x, y};
    }
}

glm::vec3 InsideUnitSphere() {
    for (;;) {
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const float z = Range(-1.0f, 1.0f);
        if (SquaredLength(x, y, z) <= 1.0) return {x, y, z};
    }
}

}  // namespace Random
