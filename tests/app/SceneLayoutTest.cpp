// The forecourt in front of the shop, where every shopper comes in and goes out, trolleys are
// fetched from their bay and pushed to the trolley ground, leaves room to pass: two
// obstacles there (and an obstacle and the trolley bay) are either too close for anyone to
// step between or at least two of the widest agents apart, and nothing stands inside the
// trolley bay.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "autoplay/GameRun.h"
#include "items/TrollyArea.h"
#include "nav/NavMeshAgent.h"
#include "nav/NavMeshObstacle.h"
#include "physics/BoxCollider.h"
#include "scene/GameObject.h"
#include "scene/SceneLoader.h"

namespace {

struct Footprint {
    std::string name;
    glm::vec2 min{0.0f}, max{0.0f};
    float top = 0;  // height of its top above the floor
};

Footprint Of(const std::string& name, const std::array<glm::vec3, 8>& corners) {
    Footprint f{name, glm::vec2(1e9f), glm::vec2(-1e9f), -1e9f};
    for (const glm::vec3& c : corners) {
        f.min = glm::min(f.min, glm::vec2(c.x, c.z));
        f.max = glm::max(f.max, glm::vec2(c.x, c.z));
        f.top = std::max(f.top, c.y);
    }
    return f;
}

// Distance between two rectangles; 0 when they touch or overlap.
float Gap(const Footprint& a, const Footprint& b) {
    const float dx = std::max({0.0f, b.min.x - a.max.x, a.min.x - b.max.x});
    const float dz = std::max({0.0f, b.min.y - a.max.y, a.min.y - b.max.y});
    return std::sqrt(dx * dx + dz * dz);
}

bool Overlap(const Footprint& a, const Footprint& b, float by = 0.02f) {
    return a.min.x + by < b.max.x && b.min.x + by < a.max.x && a.min.y + by < b.max.y && b.min.y + by < a.max.y;
}

// Everything in front of the shop's front wall (the wall included).
constexpr float kFrontWallOutside = -11.8f;

TEST(SceneLayoutTest, TheForecourtsWalkwaysAreAtLeastTwoAgentsWide) {
    GameRun game;
    GameRun::FreshSave();
    Options o;
    o.headless = true;
    ASSERT_TRUE(game.Start(o, 1));
    Scene& s = Engine::Get().scene();
    // The widest walker of the game's templates.
    float widest = 0;
    for (const char* t : {"Shopper", "Worker", "Chef", "Waiter", "Trolly"})
        if (GameObject* p = SceneLoader::Prefab(t))
            if (NavMeshAgent* a = p->GetComponentInChildren<NavMeshAgent>(true)) widest = std::max(widest, 2.0f * a->radius);
    ASSERT_GT(widest, 0.5f);
    const float needed = 2.0f * widest;

    std::vector<Footprint> solid;
    for (NavMeshObstacle* ob : s.FindAll<NavMeshObstacle>()) {
        Footprint f = Of(ob->gameObject()->transform()->Path(), ob->WorldCorners());
        if (f.max.y <= kFrontWallOutside) solid.push_back(f);
    }
    std::vector<Footprint> bays;
    for (TrollyArea* bay : s.FindAll<TrollyArea>(true))
        if (BoxCollider* box = bay->GetComponent<BoxCollider>()) {
            std::array<glm::vec3, 8> corners;
            const glm::vec3 h = box->size * 0.5f;
            for (int i = 0; i < 8; ++i)
                corners[static_cast<std::size_t>(i)] = bay->transform()->TransformPoint(
                    box->center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
            bays.push_back(Of(bay->name(), corners));
        }
    ASSERT_FALSE(bays.empty());

    std::vector<std::string> pinches;
    for (std::size_t i = 0; i < solid.size(); ++i)
        for (std::size_t j = i + 1; j < solid.size(); ++j) {
            // Narrower than one agent nobody steps in; one agent wide up to two is a pinch.
            const float g = Gap(solid[i], solid[j]);
            if (g >= widest && g < needed)
                pinches.push_back(solid[i].name + " and " + solid[j].name + ": " + std::to_string(g) + " m");
        }
    for (const Footprint& bay : bays)
        for (const Footprint& ob : solid) {
            if (Overlap(bay, ob)) pinches.push_back(ob.name + " stands in trolley bay " + bay.name);
            const float g = Gap(bay, ob);
            if (g >= widest && g < needed)
                pinches.push_back(ob.name + " and trolley bay " + bay.name + ": " + std::to_string(g) + " m");
        }
    std::string all;
    for (const std::string& p : pinches) all += "\n  " + p;
    EXPECT_TRUE(pinches.empty()) << "walkways narrower than " << needed << " m:" << all;
    game.End();
}

}  // namespace
