/*
 * Checks which colliders a point or a ray hits, and in what order. Each test builds objects in a
 * fresh harness and calls RaycastAll: a zero direction asks which colliders contain the point, any
 * other direction casts a ray of limited length. Hits are compared by object name, so the expected
 * lists also fix the order. The cases cover placement, switching off, ties, concave polygons,
 * content files and shapes without area.
 */
#include "engine/physics/physics2d.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/testing.h"

namespace engine {
namespace {

class PickingTest : public ::testing::Test {
  protected:
    static testing::HarnessOptions Options() {
        testing::HarnessOptions o;
        o.openStore = false;
        return o;
    }
    // Creates an object with one collider of type C and returns the collider, so a test can go on
    // to set its shape. Without that, a box is 1 x 1 and a circle has a radius of 0.5, before
    // scaling.
    template <class C>
    C& Make(const char* name, Vec3 at, Vec3 euler = {}, Vec3 scale = {1, 1, 1}) {
        SceneObject* o = SceneObject::Create(name);
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetEulerAngles(euler);
        o->GetTransform().SetLocalScale(scale);
        return o->AddComponent<C>();
    }
    // Names of the objects hit, in order.
    static std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
        std::vector<std::string> out;
        for (const auto& h : hits) out.push_back(h.collider->Name());
        return out;
    }
    static std::vector<std::string> At(Vec2 p) { return Names(RaycastAll(p, {0, 0}, 100)); }
    using Names_ = std::vector<std::string>;

    testing::Harness h{Options()};
};

TEST_F(PickingTest, AZeroDirectionFindsEveryColliderContainingThePoint) {
    Make<BoxCollider2D>("box", {0, 0, 0}).SetSize({2, 2});
    Make<CircleCollider2D>("circle", {1, 0, 0}).SetRadius(0.5f);
    Make<BoxCollider2D>("far", {5, 5, 0});
    // The box reaches from -1 to 1 on both axes and the circle from 0.5 to 1.5 on x. So x = 0.75
    // lies in both, and 1.45 in the circle alone.
    EXPECT_EQ(At({0.75f, 0}), (Names_{"box", "circle"}));
    EXPECT_EQ(At({-0.9f, 0.9f}), (Names_{"box"}));
    EXPECT_EQ(At({1.45f, 0}), (Names_{"circle"}));
    EXPECT_TRUE(At({3, 3}).empty());
    auto hits = RaycastAll({0.75f, 0}, {0, 0}, 100);
    for (const auto& hit : hits) {
        EXPECT_EQ(hit.distance, 0);
        EXPECT_EQ(hit.point, Vec2(0.75f, 0));
    }
}

TEST_F(PickingTest, RotatedAndScaledCollidersFollowTheirObject) {
    // A 1 x 1 box scaled to 4 x 0.5 and turned by 90 degrees stands 0.5 wide and 4 tall.
    Make<BoxCollider2D>("bar", {0, 0, 0}, {0, 0, 90}, {4, 0.5f, 1});
    EXPECT_EQ(At({0, 1.9f}), (Names_{"bar"}));
    EXPECT_EQ(At({0.2f, -1.9f}), (Names_{"bar"}));
    EXPECT_TRUE(At({1.9f, 0}).empty());
    EXPECT_TRUE(At({0.3f, 0}).empty());

    // A turned diamond: the box's corner lies on the axis.
    Make<BoxCollider2D>("diamond", {10, 0, 0}, {0, 0, 45});
    // The corner reaches 0.707 from the centre, so 0.68 is inside. The point (0.45, 0.45) from the
    // centre would be inside the unturned box, but 0.45 + 0.45 = 0.9 is past the diamond's side.
    EXPECT_EQ(At({10.68f, 0}), (Names_{"diamond"}));
    EXPECT_TRUE(At({10.45f, 0.45f}).empty());

    // Circles take the larger scale; an offset turns and scales with the object.
    auto& circle = Make<CircleCollider2D>("circle", {0, 10, 0}, {0, 0, 90}, {3, 1, 1});
    circle.SetOffset({1, 0});
    EXPECT_EQ(At({0, 13}), (Names_{"circle"}));  // offset (1, 0) scaled by 3 and turned to +y
    // The radius is 0.5 * 3 = 1.5 around (0, 13), so the circle ends at y = 14.5. The object's own
    // position, 3 below that centre, is outside.
    EXPECT_EQ(At({0, 14.4f}), (Names_{"circle"}));
    EXPECT_TRUE(At({0, 10}).empty());

    // A child follows its parent's placement.
    SceneObject* parent = SceneObject::Create("parent");
    parent->GetTransform().SetPosition({-10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 1});
    SceneObject* child = SceneObject::Create("child", &parent->GetTransform());
    // The parent's scale doubles both the offset and the box: the centre is at -10 + 2 * 1 = -8
    // and the box covers x from -9 to -7 and y from -1 to 1.
    child->GetTransform().SetLocalPosition({1, 0, 0});
    child->AddComponent<BoxCollider2D>();
    EXPECT_EQ(At({-7.1f, 0.9f}), (Names_{"child"}));
}

TEST_F(PickingTest, MovingAnObjectMovesItsColliderForTheNextQuery) {
    auto& box = Make<BoxCollider2D>("box", {0, 0, 0});
    EXPECT_EQ(At({0, 0}), (Names_{"box"}));
    // No frame is stepped anywhere in this test: a query must see changes to the transform or the
    // size made just before it.
    box.GetTransform().SetPosition({3, 0, 0});
    EXPECT_TRUE(At({0, 0}).empty());
    EXPECT_EQ(At({3, 0}), (Names_{"box"}));
    box.SetSize({10, 1});
    // Ten wide around x = 3, the box covers -2 to 8. The quarter turn below makes it ten tall
    // instead, from y = -5 to 5.
    EXPECT_EQ(At({-1.5f, 0}), (Names_{"box"}));
    box.GetTransform().SetEulerAngles({0, 0, 90});
    EXPECT_EQ(At({3, 4.5f}), (Names_{"box"}));
}

TEST_F(PickingTest, SwitchedOffCollidersAreNotHit) {
    auto& disabled = Make<BoxCollider2D>("disabled", {0, 0, 0});
    auto& inactive = Make<BoxCollider2D>("inactive", {0, 0, 0});
    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* child = SceneObject::Create("child", &parent->GetTransform());
    child->AddComponent<CircleCollider2D>();
    EXPECT_EQ(At({0, 0}).size(), 3u);

    // Three ways to switch a collider off: the component itself, its object, and a parent of its
    // object.
    disabled.SetEnabled(false);
    inactive.Owner().SetActive(false);
    parent->SetActive(false);
    EXPECT_TRUE(At({0, 0}).empty());
    EXPECT_FALSE(disabled.OverlapPoint({0, 0}));

    disabled.SetEnabled(true);
    parent->SetActive(true);
    // Switching back on keeps the order of creation. The object named "inactive" was left off and
    // stays out.
    EXPECT_EQ(At({0, 0}), (Names_{"disabled", "child"}));
    EXPECT_TRUE(disabled.OverlapPoint({0.4f, 0.4f}));
    // Destroys the collider along with its object, so the reference must not be used after this.
    DestroyImmediate(&disabled.Owner());
    EXPECT_EQ(At({0, 0}), (Names_{"child"}));
}

TEST_F(PickingTest, ARayReturnsEveryHitNearestFirst) {
    // Made out of order on purpose, so that the result shows sorting by distance. The ray ends at
    // 20, before "beyond" starts at 29.5, and "aside" begins at y = 2.5, above the ray.
    Make<BoxCollider2D>("third", {9, 0, 0});
    Make<CircleCollider2D>("first", {3, 0, 0});
    Make<BoxCollider2D>("second", {6, 0.4f, 0});
    Make<BoxCollider2D>("beyond", {30, 0, 0});
    Make<BoxCollider2D>("aside", {6, 3, 0});
    auto hits = RaycastAll({0, 0}, {2, 0}, 20);  // the direction's length does not matter
    ASSERT_EQ(Names(hits), (Names_{"first", "second", "third"}));
    // Distances are in world units, not in multiples of the direction (2, 0): the circle at 3 with
    // radius 0.5 is met at 2.5.
    EXPECT_NEAR(hits[0].distance, 2.5f, 1e-4);
    EXPECT_TRUE(NearlyEqual(Vec3(hits[0].point), Vec3(2.5f, 0, 0)));
    EXPECT_TRUE(NearlyEqual(Vec3(hits[0].normal), Vec3(-1, 0, 0)));
    EXPECT_NEAR(hits[1].distance, 5.5f, 1e-4);
    EXPECT_NEAR(hits[2].distance, 8.5f, 1e-4);

    // A ray that starts inside a collider hits it at distance 0.
    hits = RaycastAll({6, 0.5f}, {0, 1}, 3);
    ASSERT_EQ(Names(hits), (Names_{"second", "aside"}));
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_NEAR(hits[1].distance, 2, 1e-4);
}

TEST_F(PickingTest, TiesComeInTheOrderTheCollidersWereMade) {
    // The names are not in alphabetical order, and the queries are repeated, so neither sorting by
    // name nor a changing order would pass.
    for (const char* name : {"c", "a", "d", "b"}) Make<BoxCollider2D>(name, {0, 0, 0});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(At({0.1f, 0.1f}), (Names_{"c", "a", "d", "b"}));
        EXPECT_EQ(Names(RaycastAll({-5, 0}, {1, 0}, 10)), (Names_{"c", "a", "d", "b"}));
    }
}

TEST_F(PickingTest, PolygonsMayBeConcave) {
    // An L: the notch at the top right is empty.
    auto& l = Make<PolygonCollider2D>("L", {0, 0, 0});
    l.SetPoints({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    EXPECT_EQ(At({0.5f, 1.5f}), (Names_{"L"}));
    EXPECT_EQ(At({1.5f, 0.5f}), (Names_{"L"}));
    EXPECT_TRUE(At({1.5f, 1.5f}).empty());
    // Clockwise points work the same, and a ray meets the polygon once.
    auto& cw = Make<PolygonCollider2D>("cw", {10, 0, 0});
    cw.SetPoints({{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}});
    EXPECT_TRUE(At({11.5f, 1.5f}).empty());
    // The ray enters at the left side, x = 10, and leaves at x = 12; only the entry is reported,
    // at distance 2.
    auto hits = RaycastAll({8, 0.5f}, {1, 0}, 10);
    ASSERT_EQ(Names(hits), (Names_{"cw"}));
    EXPECT_NEAR(hits[0].distance, 2, 1e-4);
}

TEST_F(PickingTest, ReadFromContentAndDegenerateShapesAreReported) {
    SceneObject* o = h.Spawn(R"({"name": "item", "transform": {"position": [2, 0, 0]}, "components": [
        {"type": "BoxCollider2D", "size": [1, 0.5], "offset": [0, 1]},
        {"type": "PolygonCollider2D", "points": [[0, 0], [1, 0], [0, 1]]}]})");
    ASSERT_NE(o, nullptr);
    // The box is centred at (2, 1) and covers y from 0.75 to 1.25; the triangle has its corners at
    // (2, 0), (3, 0) and (2, 1). The point (1.9, 0.6) is below the one and left of the other.
    EXPECT_EQ(At({2, 1.2f}), (Names_{"item"}));
    EXPECT_EQ(At({2.2f, 0.2f}), (Names_{"item"}));
    EXPECT_TRUE(At({1.9f, 0.6f}).empty());

    auto& flat = Make<BoxCollider2D>("flat", {0, -5, 0}, {}, {1, 0, 1});
    // Emptied just before the query, so that the name found below comes from the query meeting the
    // box of zero height.
    h.Log().Clear();
    EXPECT_TRUE(At({0, -5}).empty());
    EXPECT_TRUE(h.Log().ContainsSubstring("flat"));
    flat.GetTransform().SetLocalScale({1, 1, 1});
    EXPECT_EQ(At({0, -5}), (Names_{"flat"}));
}

}  // namespace
}  // namespace engine
