/*
 * Checks a component that, on waking, moves its renderer's material into a chosen render queue.
 * The change goes to the renderer's own copy, so a second renderer with the same material name
 * keeps its queue.
 */
#include "guidance/ForceRenderOrder.h"

#include <gtest/gtest.h>

#include "render/Material.h"
#include "render/MeshRenderer.h"
#include "support/EngineFixture.h"

namespace {

class ForceRenderOrderTest : public EngineTest {};

TEST_F(ForceRenderOrderTest, PutsItsOwnMaterialCopyIntoTheChosenQueue) {
    GameObject* marker = scene().CreateObject("Marker");
    auto* renderer = marker->AddComponent<MeshRenderer>();
    renderer->materialName = "Highlight";
    GameObject* other = scene().CreateObject("Other");
    auto* otherRenderer = other->AddComponent<MeshRenderer>();
    otherRenderer->materialName = "Highlight";
    // Read before the component exists, as the value to compare with afterwards.
    const int sharedQueue = otherRenderer->sharedMaterial()->renderQueue();

    // The queue is applied on waking, so the batch leaves time to replace the default 3000 with
    // 3100 first.
    scene().BeginBatch();
    auto* order = marker->AddComponent<ForceRenderOrder>();
    EXPECT_EQ(order->renderQueue, 3000);
    order->renderQueue = 3100;
    scene().EndBatch();

    EXPECT_EQ(renderer->material()->renderQueue(), 3100);
    EXPECT_EQ(otherRenderer->sharedMaterial()->renderQueue(), sharedQueue) << "the shared material is left alone";
    EXPECT_NE(renderer->material(), otherRenderer->sharedMaterial());
}

// A missing renderer is reported by name and is not fatal.
TEST_F(ForceRenderOrderTest, WithoutARendererItSaysSo) {
    Log::Capture cap;
    scene().CreateObject("Empty")->AddComponent<ForceRenderOrder>();
    EXPECT_TRUE(cap.ContainsSubstring("ForceRenderOrder on Empty has no renderer"));
}

}  // namespace
