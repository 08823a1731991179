/*
 * Casts rays and overlaps spheres against a handful of boxes and balls, and compares the hits with
 * distances read off the layout. Queries see new colliders, moves and size changes straight away,
 * so most tests here never step the world. The two kinds of query differ in their defaults: a ray
 * passes through triggers unless asked, a sphere reports them.
 */
#include "physics/Physics.h"
#include "platform/physics/PhysicsTest.h"

namespace {

using QueryTest = PhysicsTest;

// point and normal are compared only when hits is true, so the misses leave them empty.
struct RayCase {
    const char* name;
    glm::vec3 origin, direction;
    float maxDistance;
    bool hits;
    glm::vec3 point, normal;
};

class RaycastTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

// A 2 m box at (0, 0, 10) and a ball of radius 1 at (10, 0, 0), never stepped. Colliders
// around the ray's origin are not hit.
TEST_P(RaycastTest, HitsTheNearestSurfaceOrMisses) {
    const RayCase& c = GetParam();
    Box(Object("Crate", {0, 0, 10}), {2, 2, 2});
    Object("Ball", {10, 0, 0})->AddComponent<SphereCollider>()->radius = 1.0f;
    RaycastHit hit;
    bool got = Physics::Raycast(c.origin, c.direction, c.maxDistance, &hit);
    ASSERT_EQ(got, c.hits) << c.name;
    if (!got) return;
    EXPECT_NEAR(glm::length(hit.point - c.point), 0.0f, 0.01f) << c.name;
    EXPECT_NEAR(glm::dot(hit.normal, c.normal), 1.0f, 1e-3f) << c.name;
    EXPECT_NEAR(hit.distance, glm::length(c.point - c.origin), 0.01f) << c.name;
    ASSERT_NE(hit.collider, nullptr);
    EXPECT_EQ(hit.rigidbody, nullptr);
}

// Distances are in metres whatever the length of the direction: the box_side ray starts 4 m from
// the face at x = 1 with a direction of length 3, and 4 is expected. too_short stops at 8.5,
// before the face at z = 9, and passes_beside runs at y = 1.5, above the box's top at 1. The case
// names become part of the test names, where letters, digits and underscores are allowed.
INSTANTIATE_TEST_SUITE_P(
    Rays, RaycastTest,
    ::testing::Values(
        RayCase{"box_front", {0, 0, 0}, {0, 0, 1}, Physics::kInfinity, true, {0, 0, 9}, {0, 0, -1}},
        RayCase{"box_side_unnormalised_direction", {5, 0.5f, 10}, {-3, 0, 0}, 20, true, {1, 0.5f, 10}, {1, 0, 0}},
        RayCase{"ball", {0, 0, 0}, {1, 0, 0}, 50, true, {9, 0, 0}, {-1, 0, 0}},
        RayCase{"too_short", {0, 0, 0}, {0, 0, 1}, 8.5f, false, {}, {}},
        RayCase{"wrong_way", {0, 0, 0}, {0, 0, -1}, 100, false, {}, {}},
        RayCase{"passes_beside", {0, 1.5f, 0}, {0, 0, 1}, 100, false, {}, {}},
        RayCase{"zero_direction", {0, 0, 0}, {0, 0, 0}, 100, false, {}, {}},
        RayCase{"from_inside_the_box", {0, 0, 10}, {0, 0, 1}, 100, false, {}, {}},
        RayCase{"from_inside_the_ball", {10, 0, 0}, {0, 1, 0}, 100, false, {}, {}},
        RayCase{"nan_origin", {std::nanf(""), 0, 0}, {0, 0, 1}, 100, false, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QueryTest, RaycastSkipsTriggersUnlessAskedAndFiltersByLayer) {
    GameObject* zone = Object("Zone", {0, 0, 5});
    Box(zone, {2, 2, 2}, true);
    GameObject* wall = Object("Wall", {0, 0, 10});
    wall->SetLayer(8);
    Box(wall, {2, 2, 2});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject(), wall);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Layers::kAll, true));
    EXPECT_EQ(hit.collider->gameObject(), zone);
    EXPECT_NEAR(hit.distance, 4.0f, 0.01f);
    // Leaving out layer 8 removes the wall, and the zone is still skipped as a trigger, so nothing
    // is left.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, nullptr, ~(1u << 8)));
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, nullptr, 1u << 8));
}

TEST_F(QueryTest, RaycastReportsTheBodyAndSeesMovesBeforeTheNextStep) {
    GameObject* cart = Object("Cart", {0, 0, 10});
    Rigidbody* rb = Kinematic(cart);
    Box(cart, {1, 1, 1});
    Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.rigidbody, rb);
    EXPECT_NEAR(hit.distance, 9.5f, 0.01f);

    cart->transform()->SetPosition({0, 0, 4});  // no step in between
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 0.01f);
    cart->transform()->Rotate({0, 45, 0});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    // Turned by 45 degrees the box points an edge at the ray, half a diagonal or 0.707 from its
    // centre, so the hit comes at about 3.29.
    EXPECT_NEAR(hit.distance, 4.0f - std::sqrt(0.5f), 0.01f);
}

TEST_F(QueryTest, OverlapSphereFindsCollidersByMaskInCreationOrder) {
    auto make = [&](const char* name, const glm::vec3& p, int layer, bool trigger) {
        GameObject* go = Object(name, p);
        go->SetLayer(layer);
        return Box(go, {1, 1, 1}, trigger);
    };
    BoxCollider* shelf = make("Shelf", {1, 0, 0}, 0, false);
    BoxCollider* goods = make("Goods", {0, 0, 1.2f}, 8, false);
    BoxCollider* zone = make("Zone", {-1.4f, 0, 0}, 9, true);
    BoxCollider* far = make("Far", {5, 0, 0}, 8, false);
    (void)far;

    using List = std::vector<Collider*>;
    // The nearest faces are 0.5, 0.7 and 0.9 from the centre, and 4.5 for the far box, so a radius
    // of 1 takes in three and 0.3 none.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f), (List{shelf, goods, zone}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, 1u << 8), (List{goods}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, (1u << 8) | (1u << 9)), (List{goods, zone}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f, Layers::kAll, false), (List{shelf, goods}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 0.3f), List{});

    // Disabled colliders are not found; resized ones are found at their new size at once.
    shelf->SetEnabled(false);
    // The shrunken box has its face at 1.2 - 0.1 = 1.1, now out of reach.
    goods->size = {0.2f, 0.2f, 0.2f};
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.0f), (List{zone}));
}

TEST_F(QueryTest, BadQueryArgumentsFindNothingAndSay) {
    Box(Object("Crate", {0, 0, 0}), {1, 1, 1});
    Log::Capture cap;
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1.0f).empty());
    EXPECT_TRUE(Physics::OverlapSphere({0, std::nanf(""), 0}, 1.0f).empty());
    EXPECT_TRUE(cap.ContainsSubstring("OverlapSphere"));
    // With a valid length this ray would hit the crate 4.5 m ahead.
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, -3.0f));
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, std::nanf("")));
}

// No collider or body is created here, so the queries have to cope with a bare scene.
TEST_F(QueryTest, QueriesWithoutAnyPhysicsFindNothing) {
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 10).empty());
}

}  // namespace
