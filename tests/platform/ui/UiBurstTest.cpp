/*
 * Plays particle bursts on a small canvas element and inspects the quads they build. The first
 * test follows lifetime and overlap while the game's time scale is 0, and the second follows
 * particle size and tumbling over time. Both read positions from the mesh, so BuildMesh must be
 * called again after time has run.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/UiBurst.h"
#include "ui/UiMeshBuilder.h"

namespace {

class UiBurstTest : public UiTest {};

TEST_F(UiBurstTest, BurstFliesOutFadesAndEndsOnUnscaledTime) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeRect(canvas->transform(), "Coins", {300, 300}, {10, 10});
    auto* burst = rt->gameObject()->AddComponent<UiBurst>();
    burst->count = 8;
    burst->duration = 0.5f;
    burst->distance = 100;
    burst->Play();
    EXPECT_EQ(burst->liveParticles(), 8u);
    UiMeshBuilder mb;
    burst->BuildMesh(mb, rt->rect(), 1.0f);
    EXPECT_EQ(mb.vertexCount(), 8u * 6u);

    Time::SetTimeScale(0.0f);  // the game is paused; the effect still plays out
    RunFor(0.2f);
    mb.Clear();
    burst->BuildMesh(mb, rt->rect(), 1.0f);
    float farthest = 0;
    for (const UiVertex& v : mb.vertices()) farthest = std::max(farthest, glm::length(v.pos));
    EXPECT_GT(farthest, 30.0f);  // particles left the origin
    // The limit lies above the flight distance of 100 to leave room for the particle's own size.
    EXPECT_LT(farthest, 150.0f);
    burst->Play({20, 0});  // a second burst overlaps the first
    // The first burst is 0.2 s into its 0.5 s, so its 8 particles still count beside the 8 new
    // ones.
    EXPECT_EQ(burst->liveParticles(), 16u);
    RunFor(0.6f);
    EXPECT_FALSE(burst->isPlaying());
    // The time scale is global, so it is set back for whatever runs next.
    Time::SetTimeScale(1.0f);
    EXPECT_FALSE(burst->raycastTarget);
}

TEST_F(UiBurstTest, CoinsPopOutBigAndTumble) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeRect(canvas->transform(), "Coins", {300, 300}, {10, 10});
    auto* burst = rt->gameObject()->AddComponent<UiBurst>();
    burst->spriteName = "coin";
    burst->count = 12;
    burst->duration = 1.0f;
    burst->particleSize = 40;
    burst->endScale = 1.0f;
    burst->popScale = 1.5f;
    burst->spin = 2.0f;
    burst->Play();
    // Each particle is one quad (6 vertices); its extent is its size.
    auto extents = [&] {
        UiMeshBuilder mb;
        burst->BuildMesh(mb, rt->rect(), 1.0f);
        std::vector<glm::vec2> out;
        const auto& v = mb.vertices();
        // Steps one quad at a time; the i + 5 bound keeps an incomplete last group from being
        // read.
        for (std::size_t i = 0; i + 5 < v.size(); i += 6) {
            glm::vec2 lo(1e9f), hi(-1e9f);
            for (std::size_t k = i; k < i + 6; ++k) {
                lo = glm::min(lo, glm::vec2(v[k].pos));
                hi = glm::max(hi, glm::vec2(v[k].pos));
            }
            out.push_back(hi - lo);
        }
        return out;
    };
    // 40 * 1.5 = 60. Height is used because tumbling narrows only the width.
    for (const glm::vec2& e : extents()) EXPECT_NEAR(e.y, 60.0f, 0.5f) << "a coin starts at the pop size";
    RunFor(0.4f);
    float narrowest = 1e9f;
    for (const glm::vec2& e : extents()) {
        EXPECT_NEAR(e.y, 40.0f, 0.5f) << "and settles to its own size";
        narrowest = std::min(narrowest, e.x / e.y);
    }
    // The coins need not turn in step, so one clearly narrowed coin is enough.
    EXPECT_LT(narrowest, 0.9f) << "no coin turned over";
}

}  // namespace
