/*
 * Plays a burst of particles on a UI element and inspects its mesh and live count to check spread,
 * overlap and expiry while game time is stopped.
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
    // A particle is a quad of two triangles, so 8 particles give 48 vertices.
    EXPECT_EQ(mb.vertexCount(), 8u * 6u);

    Time::SetTimeScale(0.0f);  // the game is paused; the effect still plays out
    RunFor(0.2f);
    mb.Clear();
    burst->BuildMesh(mb, rt->rect(), 1.0f);
    float farthest = 0;
    for (const UiVertex& v : mb.vertices()) farthest = std::max(farthest, glm::length(v.pos));
    EXPECT_GT(farthest, 30.0f);  // particles left the origin
    EXPECT_LT(farthest, 150.0f);
    burst->Play({20, 0});  // a second burst overlaps the first
    EXPECT_EQ(burst->liveParticles(), 16u);
    // By the end of this the first burst has run 0.8 s and the second 0.6 s, both past the 0.5 s
    // duration.
    RunFor(0.6f);
    EXPECT_FALSE(burst->isPlaying());
    Time::SetTimeScale(1.0f);
    EXPECT_FALSE(burst->raycastTarget);
}

}  // namespace
