/*
 * Checks how a material on a UI graphic is chosen and how it splits the drawing into batches. A
 * graphic finds its material by name in the library or takes one set directly, and the renderer
 * starts a new batch where the material changes between neighbours. Batches follow the hierarchy
 * order, since overlapping graphics depend on it.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "log/Log.h"
#include "render/Material.h"
#include "render/Materials.h"
#include "render/UiDraw.h"
#include "scene/Engine.h"
#include "scene/Reflection.h"
#include "ui/Text.h"
#include "ui/UiRenderer.h"

namespace {

class GraphicMaterialTest : public UiTest {
protected:
    // The draw list and the material library are reached through static calls and outlive the
    // fixture, so they are emptied here before the base class takes down the rest.
    void TearDown() override {
        UiDraw::Clear();
        Materials::ResetLibrary();
        UiTest::TearDown();
    }
};

// A bright backdrop, a full-screen mask drawn with a material, and a button above it: the
// mask gets a batch (and a draw command) of its own between the two, although all three
// share the plain white texture.
TEST_F(GraphicMaterialTest, AMaterialBreaksTheBatchAndKeepsItsPlaceInTheDrawOrder) {
    Canvas* c = MakeCanvas();
    MakeImage(c->transform(), "Backdrop", {0, 0}, {720, 1280});
    Image* mask = MakeImage(c->transform(), "Mask", {0, 0}, {720, 1280});
    mask->materialName = "SpotlightMask";
    Image* button = MakeImage(c->transform(), "Button", {300, 600}, {120, 80});
    button->color = Color(0, 1, 0);
    UiDraw::Clear();
    UiRenderer::Instance().Draw();

    const auto& batches = UiRenderer::Instance().mesh().batches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].material, nullptr);
    EXPECT_EQ(batches[1].material, Materials::Get("SpotlightMask"));
    EXPECT_EQ(batches[2].material, nullptr);
    EXPECT_EQ(batches[0].texture, batches[2].texture);

    const auto& cmds = UiDraw::Commands();
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[1].material, Materials::Get("SpotlightMask"));
    // Each plain image is one quad of six vertices, so the mask's range starts right after the
    // backdrop's and the button's starts at 12.
    EXPECT_EQ(cmds[1].first, 6u);
    EXPECT_EQ(cmds[1].count, 6u);
    EXPECT_EQ(UiDraw::Vertices()[cmds[2].first].color, Color(0, 1, 0)) << "the button draws last, above the mask";

    // Two neighbours with the same material still draw at once.
    MakeImage(c->transform(), "Mask2", {0, 0}, {10, 10})->SetMaterial(mask->activeMaterial());
    // The button lies between the two masks in the hierarchy and would keep them apart. With it
    // hidden they are neighbours and share one batch of 2 * 6 = 12 vertices.
    button->gameObject()->SetActive(false);
    UiRenderer::Instance().Build();
    ASSERT_EQ(UiRenderer::Instance().mesh().batches().size(), 2u);
    EXPECT_EQ(UiRenderer::Instance().mesh().batches()[1].count, 12u);
}

TEST_F(GraphicMaterialTest, ScenesNameTheMaterialAndClonesDrawWithTheSame) {
    for (const char* type : {"Image", "Text"}) {
        // Scene data uses the field name "material", although the member in code is materialName.
        const ComponentType* t = TypeRegistry::Get().Find(type);
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->FindField("material"), nullptr) << type;
    }
    Canvas* c = MakeCanvas();
    Image* img = MakeImage(c->transform(), "Mask", {0, 0}, {10, 10});
    EXPECT_EQ(img->activeMaterial(), nullptr) << "none unless one is named";
    img->materialName = "SpotlightMask";
    EXPECT_EQ(img->activeMaterial(), Materials::Get("SpotlightMask"));

    auto own = img->activeMaterial()->Instantiate();
    own->SetFloat("_Radius", 0.4f);
    img->SetMaterial(own);
    EXPECT_EQ(img->activeMaterial(), own) << "an explicit material wins over the name";
    Image* clone = Instantiate(img, c->transform());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->activeMaterial(), own);

    // Assigning the name also drops the material set directly before, so the image is left with
    // none.
    img->materialName = "";
    EXPECT_EQ(img->activeMaterial(), nullptr) << "clearing the name draws plain again";
}

TEST_F(GraphicMaterialTest, AnUnknownMaterialNameSaysSoAndDrawsTheFallback) {
    Canvas* c = MakeCanvas();
    Image* img = MakeImage(c->transform(), "Typo", {0, 0}, {10, 10});
    img->materialName = "SpotlihgtMask";
    // The capture has to exist before activeMaterial is called, because the lookup is what logs
    // the message.
    Log::Capture cap;
    EXPECT_EQ(img->activeMaterial(), Materials::Fallback());
    EXPECT_TRUE(cap.ContainsSubstring("Unknown material \"SpotlihgtMask\""));
}

}  // namespace
