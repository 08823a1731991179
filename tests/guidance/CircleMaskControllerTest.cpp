/*
 * Checks a full-screen mask that darkens the screen except for a round hole over a target, with a
 * glowing ring around it. The controller makes its own copy of a mask material when it wakes, then
 * in each frame writes the target's normalised position, the screen's aspect and its own fields
 * into that copy. Tests change fields, the target or the screen, run a frame, and read the copy's
 * properties or evaluate the shading at a pixel. StartRadiusReduction animates the radius from 1
 * down to its resting value.
 */
#include "guidance/CircleMaskController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/UiFixture.h"
#include "render/Material.h"
#include "render/Materials.h"
#include "tween/Ease.h"
#include "ui/CanvasScaler.h"

namespace {

// A full-screen mask image over a 720 x 1280 screen and a 200 x 100 button to point at,
// centred on a normalised point of the canvas.
class CircleMaskControllerTest : public UiTest {
protected:
    // Builds the canvas, button and mask in one batch, so the controller wakes with its target and
    // colours set. The material copy exists on return, but the target's position is written by a
    // later frame.
    CircleMaskController* MakeMask(glm::vec2 targetAt = {0.5f, 0.5f}, bool scaled = false) {
        scene().BeginBatch();
        Canvas* canvas = MakeCanvas();
        if (scaled) {
            // Matching by height gives a scale of 1280 / 1920 = 2/3, so canvas units and screen
            // pixels differ and a mix-up of the two would show.
            auto* s = canvas->gameObject()->AddComponent<CanvasScaler>();
            s->referenceResolution = {1080, 1920};
            s->matchWidthOrHeight = 1.0f;
        }
        GameObject* b = scene().CreateObject("Button", canvas->transform());
        target = b->AddComponent<RectTransform>();
        // With both anchors on one point and no offset, the button's centre lies at that fraction
        // of the canvas.
        target->anchorMin = target->anchorMax = targetAt;
        target->sizeDelta = {200, 100};
        GameObject* m = scene().CreateObject("Mask", canvas->transform());
        m->AddComponent<RectTransform>()->Stretch();
        image = m->AddComponent<Image>();
        image->spriteName = "white";
        auto* mask = m->AddComponent<CircleMaskController>();
        mask->circleTarget = target;
        mask->innerColor = Color(1, 1, 1, 0);
        mask->glowColor = Color(1, 1, 0, 1);
        scene().EndBatch();
        return mask;
    }
    // The hole's centre as it was last written to the material, in fractions of the canvas from 0
    // to 1.
    static glm::vec2 Center(const CircleMaskController* m) { return glm::vec2(m->runtimeMat->GetVector("_Center")); }
    // What the mask's shader draws at a screen pixel (the mask covers the whole screen).
    static Color ShadeAtPixel(const CircleMaskController* m, glm::vec2 screen) {
        // Pixels are turned into fractions of the fixture's 720 x 1280 screen, so this holds only
        // while a test keeps that size.
        return CircleMaskController::ShadeAt(*m->runtimeMat, {screen.x / 720.0f, screen.y / 1280.0f});
    }

    RectTransform* target = nullptr;
    Image* image = nullptr;
};

// One row for the centre test: where the button is anchored, whether the canvas is scaled, and the
// centre expected in the material.
struct CenterCase {
    glm::vec2 at;
    bool scaled;
    glm::vec2 expected;
};

class CircleMaskCenterCases : public CircleMaskControllerTest, public ::testing::WithParamInterface<CenterCase> {};

TEST_P(CircleMaskCenterCases, CenterIsTheTargetInCanvasCoordinates) {
    const CenterCase& c = GetParam();
    CircleMaskController* mask = MakeMask(c.at, c.scaled);
    Frame();
    ASSERT_TRUE(mask->runtimeMat);
    const glm::vec2 got = Center(mask);
    EXPECT_NEAR(got.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(got.y, c.expected.y, 1e-4f);
    EXPECT_FLOAT_EQ(mask->runtimeMat->GetFloat("_Aspect"), 720.0f / 1280.0f);
}

// On the scaled canvas the anchor (0.8, 0.9) lies at (864, 1728) in canvas units and at (576,
// 1152) in pixels; both are the same fraction, so scaling must not change the result. A coordinate
// outside 0..1 is held at the nearest limit by itself: 1.3 becomes 1 and -0.2 becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Targets, CircleMaskCenterCases,
    ::testing::Values(CenterCase{{0.5f, 0.5f}, false, {0.5f, 0.5f}},     // screen centre
                      CenterCase{{0.25f, 0.75f}, false, {0.25f, 0.75f}},
                      CenterCase{{0.5f, 0.5f}, true, {0.5f, 0.5f}},      // scaled canvas
                      CenterCase{{0.9f, 0.95f}, false, {0.9f, 0.95f}},   // upper right: u^2 + v^2 > 1, kept
                      CenterCase{{0.8f, 0.9f}, true, {0.8f, 0.9f}},
                      CenterCase{{1.3f, -0.2f}, false, {1.0f, 0.0f}}));  // off screen: held at the edge

TEST_F(CircleMaskControllerTest, WritesEveryPropertyIntoItsOwnMaterialCopy) {
    CircleMaskController* mask = MakeMask();
    // These fields change after the controller has woken, so the checks show that they are read
    // again in the frame, not just once at the start.
    mask->radius = 0.25f;
    mask->feather = 0.2f;
    mask->glowWidth = 0.1f;
    Frame();
    const Material& m = *mask->runtimeMat;
    EXPECT_FLOAT_EQ(m.GetFloat("_Radius"), 0.25f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Feather"), 0.2f);
    EXPECT_FLOAT_EQ(m.GetFloat("_GlowWidth"), 0.1f);
    EXPECT_EQ(m.GetColor("_InnerColor"), Color(1, 1, 1, 0));
    // MakeMask does not set the outer colour, so this is the component's default: black at three
    // quarters opacity.
    EXPECT_EQ(m.GetColor("_OuterColor"), Color(0, 0, 0, 0.75f));
    EXPECT_EQ(m.GetColor("_GlowColor"), Color(1, 1, 0, 1));
    auto shared = Materials::Get(CircleMaskController::kMaskMaterial);
    EXPECT_NE(mask->runtimeMat, shared);
    EXPECT_FALSE(shared->HasProperty("_Radius")) << "the shared material is never changed";
}

TEST_F(CircleMaskControllerTest, ShrinksFromFullScreenToTheRadius) {
    CircleMaskController* mask = MakeMask();
    // The default radius is the end point of the shrink and gives the 0.7 used below (1 - 0.3), so
    // the test stops here if it differs.
    ASSERT_FLOAT_EQ(mask->radius, 0.3f);
    mask->StartRadiusReduction(0.5f, Ease::OutQuad);
    EXPECT_FLOAT_EQ(mask->radius, 1.0f);
    float before = 1.0f;
    for (int k = 1; k <= 30; ++k) {
        Frame();
        // Half a second is 30 frames. OutQuad is 1 - (1 - t)^2, so halfway, at k = 15, it is 0.75
        // and the radius is 1 - 0.7 * 0.75 = 0.475.
        const float expected = 1.0f - 0.7f * Evaluate(Ease::OutQuad, static_cast<float>(k) / 30.0f);
        EXPECT_NEAR(mask->radius, expected, 1e-3f) << "frame " << k;
        EXPECT_LE(mask->radius, before);
        // The material must already hold this frame's radius, so the write has to come after the
        // tween has moved it.
        EXPECT_FLOAT_EQ(mask->runtimeMat->GetFloat("_Radius"), mask->radius) << "drawn the frame it moves";
        before = mask->radius;
    }
    EXPECT_FLOAT_EQ(mask->radius, 0.3f);
    EXPECT_FALSE(mask->radiusTween.IsActive()) << "the finished shrink is forgotten";
}

TEST_F(CircleMaskControllerTest, ACutShortShrinkStillEndsOnTheRadius) {
    CircleMaskController* mask = MakeMask();
    mask->StartRadiusReduction(0.5f, Ease::OutQuad);
    RunFor(0.2f);
    // Twelve frames in, t is 0.4 and the radius about 0.55. A restart that took this value as its
    // end point would leave the hole too large, so the resting radius has to be kept apart from
    // the animated one.
    ASSERT_GT(mask->radius, 0.35f);
    mask->StartRadiusReduction(0.5f, Ease::OutQuad);  // the next tutorial step comes early
    EXPECT_FLOAT_EQ(mask->radius, 1.0f);
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(mask->radius, 0.3f);

    mask->StartRadiusReduction(0.5f, Ease::OutQuad);
    RunFor(0.1f);
    mask->gameObject()->SetActive(false);  // hidden mid-shrink
    // Hiding ends the shrink within the SetActive call: the radius jumps from about 0.75 to its
    // resting value with no frame in between.
    EXPECT_FLOAT_EQ(mask->radius, 0.3f);
    mask->gameObject()->SetActive(true);
    mask->StartRadiusReduction(0.5f, Ease::OutQuad);
    RunFor(0.6f);
    EXPECT_FLOAT_EQ(mask->radius, 0.3f);
}

TEST_F(CircleMaskControllerTest, ShadesAClearHoleAGlowRingAndDarknessAround) {
    CircleMaskController* mask = MakeMask();
    Frame();
    ASSERT_TRUE(mask->runtimeMat);
    EXPECT_EQ(image->activeMaterial(), mask->runtimeMat) << "the image draws with the mask's own copy";
    EXPECT_EQ(mask->runtimeMat->shader(), ShaderKind::SpotlightMask);
    EXPECT_EQ(ShadeAtPixel(mask, {360, 640}).a, 0.0f) << "clear over the button";
    // Pixel (5, 5) is about 0.57 screen heights from the centre, well outside the hole of radius
    // 0.3 and its ring.
    const Color corner = ShadeAtPixel(mask, {5, 5});
    EXPECT_EQ(corner.r, 0.0f);
    EXPECT_FLOAT_EQ(corner.a, 0.75f) << "the outer colour";
    // The ring sits just outside the hole: radius + glowWidth / 2 screen heights above it.
    const Color ring = ShadeAtPixel(mask, {360, 640 + (0.3f + 0.025f) * 1280.0f});
    // The glow is blended, so bounds are used instead of exact values. The glow colour is yellow:
    // high red and green, low blue.
    EXPECT_GT(ring.r, 0.8f);
    EXPECT_GT(ring.g, 0.8f);
    EXPECT_LT(ring.b, 0.25f);
    EXPECT_GT(ring.a, 0.8f);
    // Round on screen: distances across are measured in screen heights too, so a point
    // 0.2 screen heights to the side (0.36 screen widths) is still inside the hole.
    EXPECT_EQ(ShadeAtPixel(mask, {360 + 0.2f * 1280.0f, 640}).a, 0.0f);
}

TEST_F(CircleMaskControllerTest, FollowsTheTargetEveryFrame) {
    CircleMaskController* mask = MakeMask();
    Frame();
    // Moving the anchors moves the button without telling the mask, which has to read the position
    // again in the next frame.
    target->anchorMin = target->anchorMax = {0.3f, 0.3f};
    Frame();
    EXPECT_NEAR(Center(mask).x, 0.3f, 1e-4f);
    EXPECT_NEAR(Center(mask).y, 0.3f, 1e-4f);
    Screen::SetSize(1280, 720);  // turned sideways
    Frame();
    EXPECT_FLOAT_EQ(mask->runtimeMat->GetFloat("_Aspect"), 1280.0f / 720.0f);
}

TEST_F(CircleMaskControllerTest, HidingAndShowingKeepsTheSameMaterialCopy) {
    CircleMaskController* mask = MakeMask();
    Frame();
    // Holding a shared pointer keeps the first copy alive, so a new copy could not reuse its
    // address and pass the comparison below by chance.
    const std::shared_ptr<Material> copy = mask->runtimeMat;
    mask->gameObject()->SetActive(false);
    mask->gameObject()->SetActive(true);
    Frame();
    EXPECT_EQ(mask->runtimeMat, copy);
    EXPECT_EQ(image->activeMaterial(), copy);
}

struct SourceCase {
    const char* imageMaterial;  // the image's "material" in the scene
    const char* copiedFrom;     // the material the mask's copy is made of
    bool warns;
};

class CircleMaskSourceCases : public CircleMaskControllerTest, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(CircleMaskSourceCases, CopiesTheImagesMaskMaterial) {
    const SourceCase& c = GetParam();
    // The library of materials is shared between tests, so this entry is registered for the test
    // and ResetLibrary drops it at the end.
    auto custom = Material::Create("SoftMask", ShaderKind::SpotlightMask);
    Materials::Register(custom);
    Log::Capture cap;
    scene().BeginBatch();
    Canvas* canvas = MakeCanvas();
    GameObject* m = scene().CreateObject("Mask", canvas->transform());
    m->AddComponent<RectTransform>()->Stretch();
    // The name is set inside the batch, before the controller wakes, because that is when it
    // chooses the material to copy. No frame is run before the checks.
    m->AddComponent<Image>()->materialName = c.imageMaterial;
    auto* mask = m->AddComponent<CircleMaskController>();
    scene().EndBatch();
    ASSERT_TRUE(mask->runtimeMat);
    EXPECT_EQ(mask->runtimeMat->name(), std::string(c.copiedFrom) + " (Instance)");
    EXPECT_NE(mask->runtimeMat, Materials::Get(c.copiedFrom));
    EXPECT_EQ(m->GetComponent<Image>()->activeMaterial(), mask->runtimeMat);
    // Compared with the flag in both directions: an image with no material falls back silently,
    // while one with an unsuitable material also logs a warning.
    EXPECT_EQ(cap.ContainsSubstring("does not draw a spotlight mask"), c.warns);
    Materials::ResetLibrary();
}

INSTANTIATE_TEST_SUITE_P(Sources, CircleMaskSourceCases,
                         ::testing::Values(SourceCase{"SoftMask", "SoftMask", false},
                                           SourceCase{"", "SpotlightMask", false},         // no material named
                                           SourceCase{"Default", "SpotlightMask", true}));  // not a mask

TEST_F(CircleMaskControllerTest, WithoutATargetNothingIsWritten) {
    CircleMaskController* mask = MakeMask();
    // The target is cleared before the first frame, so a missing _Center shows that neither waking
    // nor the later frames wrote it.
    mask->circleTarget.Reset();
    RunFor(0.1f);
    ASSERT_TRUE(mask->runtimeMat);
    EXPECT_FALSE(mask->runtimeMat->HasProperty("_Center"));
}

TEST_F(CircleMaskControllerTest, OutOfRangeValuesAreReportedAndClamped) {
    scene().BeginBatch();
    Canvas* canvas = MakeCanvas();
    GameObject* m = scene().CreateObject("Mask", canvas->transform());
    m->AddComponent<RectTransform>()->Stretch();
    m->AddComponent<Image>();
    auto* mask = m->AddComponent<CircleMaskController>();
    // The values are set inside the batch, so they are checked when the component wakes in
    // EndBatch; the capture is opened just before that. The lower limit of feather is 0.001, not
    // zero, while glowWidth may be zero.
    mask->radius = 1.5f;
    mask->feather = 0.0f;
    mask->glowWidth = -1.0f;
    Log::Capture cap;
    scene().EndBatch();
    EXPECT_FLOAT_EQ(mask->radius, 1.0f);
    EXPECT_FLOAT_EQ(mask->feather, 0.001f);
    EXPECT_FLOAT_EQ(mask->glowWidth, 0.0f);
    EXPECT_TRUE(cap.ContainsSubstring("radius 1.5 is outside 0..1"));
    EXPECT_TRUE(cap.ContainsSubstring("feather 0 is outside"));
    EXPECT_TRUE(cap.ContainsSubstring("glowWidth -1 is outside"));
}

TEST_F(CircleMaskControllerTest, WithoutImageOrCanvasItSaysSo) {
    Log::Capture cap;
    GameObject* loose = scene().CreateObject("Loose");
    // No batch is used, so the component wakes inside AddComponent and both messages are logged
    // there. The frames run afterwards check that its update copes without an image or canvas.
    loose->AddComponent<CircleMaskController>();
    EXPECT_TRUE(cap.ContainsSubstring("CircleMaskController on Loose has no Image"));
    EXPECT_TRUE(cap.ContainsSubstring("CircleMaskController on Loose is not under a canvas"));
    RunFor(0.05f);
}

}  // namespace
