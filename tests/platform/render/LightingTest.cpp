/*
 * Checks three ways in which components feed lighting: Light keeps a list from which the sun is
 * picked, RenderEnvironment writes its fields into the static RenderSettings when it is enabled,
 * and BlobShadow works out a floor position, diameter and opacity from its object's height.
 * Because RenderSettings is global, the fixture resets it both before and after each test.
 */
#include <gtest/gtest.h>

#include "render/BlobShadow.h"
#include "render/Light.h"
#include "render/RenderEnvironment.h"
#include "render/RenderSettings.h"
#include "scene/GameObject.h"
#include "scene/Transform.h"
#include "support/EngineFixture.h"

namespace {

class LightingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RenderSettings::Reset();
    }
    void TearDown() override {
        RenderSettings::Reset();
        EngineTest::TearDown();
    }
    Light* MakeLight(const char* name, LightType type) {
        Light* l = scene().CreateObject(name)->AddComponent<Light>();
        l->type = type;
        return l;
    }
};

TEST_F(LightingTest, SunIsTheFirstEnabledDirectionalLight) {
    EXPECT_EQ(Light::Sun(), nullptr);
    Light* lamp = MakeLight("Lamp", LightType::Point);
    EXPECT_EQ(Light::Sun(), nullptr) << "a point light is never the sun";
    Light* day = MakeLight("DaySun", LightType::Directional);
    Light* night = MakeLight("NightMoon", LightType::Directional);
    EXPECT_EQ(Light::Sun(), day);
    day->gameObject()->SetActive(false);
    EXPECT_EQ(Light::Sun(), night) << "the night rig takes over when the day rig is off";
    // The day light wins again although the night one has been active without a break, so
    // switching a light off and on doesn't cost it its place.
    day->gameObject()->SetActive(true);
    EXPECT_EQ(Light::Sun(), day);
    EXPECT_EQ(Light::allLights().size(), 3u);
    // Destruction takes the light off the list at once; lamp is a dangling pointer from here on.
    DestroyImmediate(lamp->gameObject());
    EXPECT_EQ(Light::allLights().size(), 2u);
}

TEST_F(LightingTest, EnvironmentComponentAppliesWhenEnabled) {
    GameObject* dayGo = scene().CreateObject("Day");
    GameObject* nightGo = scene().CreateObject("Night");
    // Inactive before the component is added, so the night values can be filled in while the day
    // values stay in force.
    nightGo->SetActive(false);
    auto* day = dayGo->AddComponent<RenderEnvironment>();
    auto* night = nightGo->AddComponent<RenderEnvironment>();
    night->ambientSkyColor = Color(0.1f, 0.1f, 0.25f);
    night->fogMode = FogMode::Exponential;
    night->fogDensity = 0.05f;
    night->shadowDistance = -5.0f;  // bad value: clamped
    EXPECT_EQ(RenderSettings::ambientSkyColor, day->ambientSkyColor);
    EXPECT_EQ(RenderSettings::fogMode, FogMode::Off);
    nightGo->SetActive(true);
    EXPECT_EQ(RenderSettings::ambientSkyColor, Color(0.1f, 0.1f, 0.25f));
    EXPECT_EQ(RenderSettings::fogMode, FogMode::Exponential);
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity, 0.05f);
    // The clamp has a lower limit: -5 arrives in RenderSettings as 1.
    EXPECT_FLOAT_EQ(RenderSettings::shadowDistance, 1.0f);
}

TEST_F(LightingTest, BlobShadowShrinksAndFadesWithHeight) {
    GameObject* go = scene().CreateObject("Shopper");
    auto* blob = go->AddComponent<BlobShadow>();
    blob->size = 1.0f;
    blob->opacity = 0.4f;
    blob->fadeHeight = 2.0f;
    struct Case {
        float height, diameter, alpha;
    };
    // With t = height / fadeHeight held to 0..1, the expected values follow diameter = 1 - 0.4t
    // and alpha = 0.4(1 - t). Height 1 gives t = 0.5, so 0.8 and 0.2. Height 5 stays at the t = 1
    // values, and a height below the floor counts as 0.
    const Case cases[] = {{0.0f, 1.0f, 0.4f}, {1.0f, 0.8f, 0.2f}, {2.0f, 0.6f, 0.0f}, {5.0f, 0.6f, 0.0f}, {-1.0f, 1.0f, 0.4f}};
    for (const Case& c : cases) {
        go->transform()->SetPosition({3, c.height, -2});
        glm::vec3 at;
        float d, a;
        // All three arguments are outputs; d and a hold nothing usable before this call.
        blob->Current(at, d, a);
        EXPECT_NEAR(d, c.diameter, 1e-5f) << c.height;
        EXPECT_NEAR(a, c.alpha, 1e-5f) << c.height;
        EXPECT_EQ(at.x, 3.0f);
        EXPECT_EQ(at.z, -2.0f);
        EXPECT_NEAR(at.y, 0.015f, 1e-6f) << "on the floor, whatever the height";
    }
}

}  // namespace
