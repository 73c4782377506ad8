// Content: object trees with fields of every kind, load-time problems with their place,
// template copies whose references point into the copy, callback lists.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/content.h"
#include "engine/content/record_json.h"
#include "engine/content/resources.h"
#include "engine/core/callback_list.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"
#include "engine/tween/curve.h"

using namespace engine;
namespace et = engine::testing;

namespace {

enum class Mood : int32_t { None = -1, Calm = 0, Cross = 1 };
// Static, so the names are registered before the tests run. Content writes a mood by name, and the
// refusal of "Happy" lists the names in this order.
static EnumRegistration<Mood> moodEnum("Mood", {{"None", -1}, {"Calm", 0}, {"Cross", 1}});

struct Range {
    float min = 0, max = 0;
};
// Registered as a type of its own, so it reads as a nested object and a problem inside it is
// placed as range.max.
static TypeRegistration<Range> rangeType("TestRange", [](auto& t) {
    t.Field("min", &Range::min);
    t.Field("max", &Range::max);
});

// Parallel lists rebuilt into a map after reading, as designers store maps.
struct NamesById {
    std::vector<int32_t> keys;
    std::vector<std::string> values;
    // Not registered as a field, so it is Rebuild that fills it from the two lists.
    std::map<int32_t, std::string> map;
    // Walks to the end of the shorter list and lets a later duplicate win: keys 1, 2, 1 with a, b,
    // c give {1: c, 2: b}. Clearing first keeps a repeated call from leaving old entries behind.
    void Rebuild() {
        map.clear();
        for (size_t i = 0; i < keys.size() && i < values.size(); ++i) map[keys[i]] = values[i];
    }
};
static TypeRegistration<NamesById> namesType("TestNamesById", [](auto& t) {
    t.Field("keys", &NamesById::keys);
    t.Field("values", &NamesById::values);
    // Runs once both lists are in place, since Rebuild pairs them by index.
    t.AfterRead(&NamesById::Rebuild);
});

class Step : public PolyValue {
public:
    // Kept when content gives no interval, as for the second step of kTree.
    float interval = 0.25f;
};
class Say : public Step {
public:
    std::string text;
};
class Push : public Step {
public:
    // A reference inside an owned list element: copying a tree has to redirect it into the copy,
    // just like one held directly by a component.
    Ref<Transform> target;
    Vec3 by;
};
static TypeRegistration<Step> stepType("TestStep", [](auto& t) {
    // Content may not name TestStep itself as a type, though the C++ class could be created; it
    // serves as the base of the two types below.
    t.Abstract();
    t.Field("interval", &Step::interval);
});
static TypeRegistration<Say> sayType("TestSay", [](auto& t) {
    // Brings in the interval field of the base. The `template` keyword is needed because the type
    // of `t` depends on the lambda's parameter.
    t.template Base<Step>();
    t.Field("text", &Say::text);
});
static TypeRegistration<Push> pushType("TestPush", [](auto& t) {
    t.template Base<Step>();
    t.Field("target", &Push::target);
    t.Field("by", &Push::by);
});

// One component with many kinds of field, so that a single tree can exercise reading, copying and
// problem reports. The plain members after the callback lists are not registered; they record
// which operations ran and with what.
class Everything : public Component {
public:
    bool flag = false;
    int32_t count = 0;
    float speed = 0;
    std::string label;
    Vec2 size;
    Vec3 offset;
    Color tint;
    Quat turn;
    AnimationCurve curve;
    std::vector<int32_t> ids;
    Range range;
    NamesById names;
    Mood mood = Mood::None;
    Ref<SceneObject> other;
    Ref<SpriteRenderer> renderer;
    Ref<Transform> anchor;
    std::shared_ptr<Template> prefab;
    std::vector<std::unique_ptr<Step>> steps;
    CallbackList<> onEvent;
    CallbackList<int32_t> onNumber;

    // Operations that callback lists call.
    int hits = 0;
    int lastNumber = 0;
    float lastFloat = 0;
    Mood lastMood = Mood::None;
    void Hit() { ++hits; }
    void TakeNumber(int32_t n) { lastNumber = n; }
    void TakeFloat(float f) { lastFloat = f; }
    void TakeMood(Mood m) { lastMood = m; }
    // Lets the tests see that a throwing action is logged and does not end the list.
    void Fail() { throw std::runtime_error("failed on purpose"); }
    // Runs the list from inside an operation; a list that names this operation therefore calls
    // itself, which the loop test uses.
    void Fire() { onEvent.Invoke(); }
    void OnValidate() override {
        // Fills the reference only when it is empty, so a renderer named in content stays. Without
        // one, the sprite renderer on the same object is taken.
        if (!renderer) renderer = GetComponent<SpriteRenderer>();
    }
};
static TypeRegistration<Everything> everythingType("TestEverything", [](auto& t) {
    t.Field("flag", &Everything::flag);
    t.Field("count", &Everything::count);
    t.Field("speed", &Everything::speed);
    t.Field("label", &Everything::label);
    t.Field("size", &Everything::size);
    t.Field("offset", &Everything::offset);
    t.Field("tint", &Everything::tint);
    t.Field("turn", &Everything::turn);
    t.Field("curve", &Everything::curve);
    t.Field("ids", &Everything::ids);
    t.Field("range", &Everything::range);
    t.Field("names", &Everything::names);
    t.Field("mood", &Everything::mood);
    t.Field("other", &Everything::other);
    t.Field("renderer", &Everything::renderer);
    t.Field("anchor", &Everything::anchor);
    t.Field("prefab", &Everything::prefab);
    t.Field("steps", &Everything::steps);
    t.Field("onEvent", &Everything::onEvent);
    t.Field("onNumber", &Everything::onNumber);
    // The order of these lines shows up in the message about an unknown operation, after
    // SetEnabled; a new or moved line changes that expected text.
    t.Op("Hit", &Everything::Hit);
    t.Op("TakeNumber", &Everything::TakeNumber);
    t.Op("TakeFloat", &Everything::TakeFloat);
    t.Op("TakeMood", &Everything::TakeMood);
    t.Op("Fail", &Everything::Fail);
    t.Op("Fire", &Everything::Fire);
});

// The values are chosen for what the tests look at: key 1 appears twice in names, the second step
// omits its interval, the renderer is left out for OnValidate to find, and Fail stands between two
// Hit calls so that the list must carry on past an exception.
const char* kTree = R"({
  "name": "root",
  "transform": {"position": [1, 2, 0], "rotation": [0, 0, 90], "scale": [2, 2, 1]},
  "components": [
    {"type": "SpriteRenderer", "sprite": "sprites/dot.svg", "sortingOrder": 3, "color": "#FF000080"},
    {"type": "TestEverything",
     "flag": true, "count": 7, "speed": 1.5, "label": "hello", "size": [1, 2], "offset": [3, 4, 5],
     "tint": [0.5, 0.25, 1], "turn": [0, 0, 45],
     "curve": {"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]},
     "ids": [1, 3], "range": {"min": 100, "max": 300},
     "names": {"keys": [1, 2, 1], "values": ["a", "b", "c"]},
     "mood": "Cross", "other": "door", "anchor": "door/knob", "prefab": "templates/small.json",
     "steps": [{"type": "TestSay", "interval": 0, "text": "hi"},
               {"type": "TestPush", "target": "door", "by": [1, 0, 0]}],
     "onEvent": [{"target": "door", "call": "SceneObject.SetActive", "args": [false]},
                 {"target": ".", "call": "TestEverything.Hit"},
                 {"target": ".", "call": "TestEverything.Fail"},
                 {"target": ".", "call": "TestEverything.Hit"}],
     "onNumber": [{"target": ".", "call": "TestEverything.TakeNumber"},
                  {"target": ".", "call": "TestEverything.TakeFloat"},
                  {"target": ".", "call": "TestEverything.TakeMood", "args": ["Calm"]}]}
  ],
  "children": [
    {"name": "door", "children": [{"name": "knob", "active": false}]}
  ]
})";

class ContentTest : public ::testing::Test {
protected:
    ContentTest() {
        content.Write("sprites/dot.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="20"></svg>)");
        content.Write("templates/small.json", R"({"name": "small"})");
        // Built here rather than in the member list, so that the files exist when the engine
        // starts.
        h = std::make_unique<et::Harness>(et::HarnessOptions{.contentDirs = {content.Path()}});
    }
    std::shared_ptr<Template> Build(const std::string& json, ReadContext& ctx) {
        // Text that is not JSON throws from parse; problems in what the JSON says go into `ctx`
        // instead, and a template may still come back with them. The resources are there for the
        // sprites and templates that a tree names.
        return ContentBuilder::BuildTemplate(nlohmann::json::parse(json), ctx, &h->GetEngine().GetResources());
    }
    // Declared before h, so that the folder outlives the engine that reads from it.
    et::TempDir content;
    std::unique_ptr<et::Harness> h;
};

TEST_F(ContentTest, ReadsFieldsOfEveryKind) {
    ReadContext ctx("tree.json");
    auto t = Build(kTree, ctx);
    ASSERT_TRUE(t);
    // Each problem becomes a failure of its own, so a broken tree shows what was wrong with it and
    // not just that something was.
    for (auto& p : ctx.Problems()) ADD_FAILURE() << p.ToString();
    SceneObject& root = t->Root();
    EXPECT_TRUE(root.IsPrototype());
    EXPECT_TRUE(NearlyEqual(root.GetTransform().LocalPosition(), {1, 2, 0}));
    EXPECT_TRUE(NearlyEqual(root.GetTransform().LocalEulerAngles().z, 90, 1e-3f));
    auto* e = root.GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->count, 7);
    EXPECT_FLOAT_EQ(e->speed, 1.5f);
    EXPECT_EQ(e->label, "hello");
    EXPECT_EQ(e->size, Vec2(1, 2));
    EXPECT_EQ(e->offset, Vec3(3, 4, 5));
    // Content gives three numbers; the alpha left out is 1.
    EXPECT_EQ(e->tint, Color(0.5f, 0.25f, 1, 1));
    EXPECT_TRUE(NearlyEqual(e->turn.EulerAngles().z, 45, 1e-3f));
    // Both keys have zero slope, so the curve eases in and out and by symmetry passes the middle
    // at 0.5.
    EXPECT_FLOAT_EQ(e->curve.Evaluate(0.5f), 0.5f);
    EXPECT_EQ(e->ids, (std::vector<int32_t>{1, 3}));
    EXPECT_FLOAT_EQ(e->range.max, 300);
    EXPECT_EQ(e->names.map, (std::map<int32_t, std::string>{{1, "c"}, {2, "b"}}));
    EXPECT_EQ(e->mood, Mood::Cross);
    EXPECT_EQ(e->other.Get(), &root.GetTransform().Find("door")->Owner());
    EXPECT_EQ(e->anchor.Get(), root.GetTransform().Find("door/knob"));
    ASSERT_TRUE(e->prefab);
    EXPECT_EQ(e->prefab->Root().Name(), "small");
    ASSERT_EQ(e->steps.size(), 2u);
    EXPECT_EQ(dynamic_cast<Say*>(e->steps[0].get())->text, "hi");
    EXPECT_FLOAT_EQ(e->steps[0]->interval, 0);
    EXPECT_FLOAT_EQ(e->steps[1]->interval, 0.25f);  // default kept
    // OnValidate filled what an editor would fill.
    ASSERT_TRUE(e->renderer);
    EXPECT_EQ(e->renderer->sortingOrder, 3);
    EXPECT_EQ(e->renderer->sprite->PixelWidth(), 50);
    // "#FF000080" carries its alpha last: hex 80 is 128 of 255.
    EXPECT_NEAR(e->renderer->color.a, 128 / 255.0f, 1e-4f);
}

TEST_F(ContentTest, CopiesPointIntoTheCopyAndRunCallbackLists) {
    ReadContext ctx("tree.json");
    auto t = Build(kTree, ctx);
    ASSERT_TRUE(t);
    SceneObject* parent = SceneObject::Create("parent");
    // The parent stands away from the origin so that local and world placement differ: 100 + 1
    // gives the x of 101 below.
    parent->GetTransform().SetPosition({100, 0, 0});
    SceneObject* copy = Instantiate(*t, &parent->GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->IsPrototype());
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_TRUE(NearlyEqual(copy->GetTransform().LocalPosition(), {1, 2, 0}));  // local placement kept
    EXPECT_TRUE(NearlyEqual(copy->GetTransform().Position(), {101, 2, 0}));
    auto* e = copy->GetComponent<Everything>();
    SceneObject* door = &copy->GetTransform().Find("door")->Owner();
    EXPECT_EQ(e->other.Get(), door);
    EXPECT_EQ(e->renderer.Get(), copy->GetComponent<SpriteRenderer>());
    EXPECT_EQ(dynamic_cast<Push*>(e->steps[1].get())->target.Get(), &door->GetTransform());
    EXPECT_EQ(e->names.map.size(), 2u);
    EXPECT_FALSE(copy->GetTransform().Find("door/knob")->Owner().ActiveSelf());

    e->onEvent.Invoke();
    EXPECT_FALSE(door->ActiveSelf());
    EXPECT_EQ(e->hits, 2);  // the failing action is logged and the next one still runs
    EXPECT_TRUE(h->Log().ContainsSubstring("callback TestEverything.Fail on 'root': failed on purpose"));
    // 42 goes to the first two actions, as an integer and converted to a float. The third has its
    // own argument in the content, so it gets Calm whatever was passed.
    e->onNumber.Invoke(42);
    EXPECT_EQ(e->lastNumber, 42);
    EXPECT_FLOAT_EQ(e->lastFloat, 42);
    EXPECT_EQ(e->lastMood, Mood::Calm);
    // The definition itself is untouched.
    EXPECT_TRUE(t->Root().GetTransform().Find("door")->Owner().ActiveSelf());
}

TEST_F(ContentTest, ReportsEveryProblemWithItsPlace) {
    const char* broken = R"({
      "name": "root",
      "colour": 1,
      "components": [
        {"type": "NoSuchThing"},
        {"type": "TestEverything", "count": "seven", "speed": true, "colour": 2, "mood": "Happy",
         "other": "nowhere", "renderer": "door", "ids": [1, "x"], "prefab": "templates/missing.json",
         "steps": [{"type": "TestStep"}, {"type": "TestNope"}],
         "onEvent": [{"target": "door", "call": "TestEverything.Hit"},
                     {"target": ".", "call": "TestEverything.Jump"},
                     {"target": ".", "call": "TestEverything.TakeNumber"},
                     {"target": ".", "call": "SceneObject.SetActive", "args": [3]}]}
      ],
      "children": [{"name": "door"}]
    })";
    LogCapture quiet;
    ReadContext ctx("broken.json");
    Build(broken, ctx);
    std::vector<std::string> lines;
    for (auto& p : ctx.Problems()) lines.push_back(p.ToString());
    // Compares whole lines and goes on after a miss, so one run names each text that was not
    // reported.
    auto has = [&](const std::string& s) {
        for (auto& l : lines)
            if (l == s) return true;
        ADD_FAILURE() << "missing: " << s;
        return false;
    };
    has("broken.json: colour: an object has no member 'colour'");
    has("broken.json: components[0].type: there is no component type 'NoSuchThing'");
    has("broken.json: components[1].count: expected an integer, found the text \"seven\"");
    has("broken.json: components[1].speed: expected a number, found true");
    has("broken.json: components[1]: TestEverything has no field 'colour'");
    has("broken.json: components[1].mood: expected one of None, Calm, Cross, found the text \"Happy\"");
    has("broken.json: components[1].other: there is no object 'nowhere'");
    has("broken.json: components[1].renderer: the object 'door' has no SpriteRenderer");
    has("broken.json: components[1].ids[1]: expected an integer, found the text \"x\"");
    has("broken.json: components[1].prefab: there is no asset 'templates/missing.json'");
    has("broken.json: components[1].steps[0].type: 'TestStep' is abstract");
    has("broken.json: components[1].steps[1].type: there is no value type 'TestNope'");
    has("broken.json: components[1].onEvent[0].target: the object 'door' has no TestEverything");
    has("broken.json: components[1].onEvent[1].call: TestEverything has no operation 'Jump' (it has: SetEnabled, "
        "Hit, TakeNumber, TakeFloat, TakeMood, Fail, Fire)");
    // onEvent passes no value, so an operation with a parameter needs one written in the content;
    // in onNumber the same entry of kTree is accepted.
    has("broken.json: components[1].onEvent[2]: TestEverything.TakeNumber needs an argument: \"args\": [an integer]");
    has("broken.json: components[1].onEvent[3].args[0]: expected a bool, found the number 3");
    // As many as the checks above, so an extra problem fails the test too.
    EXPECT_EQ(lines.size(), 16u);
}

TEST_F(ContentTest, ReferencesOutsideTheCopiedTreeStayAsTheyAre) {
    ReadContext ctx("tree.json");
    auto t = Build(kTree, ctx);
    SceneObject* a = Instantiate(*t);
    SceneObject* outside = SceneObject::Create("outside");
    auto* e = a->GetComponent<Everything>();
    // This object is not below `a`, so the second copy has no counterpart of its own to point to.
    e->other = outside;
    SceneObject* b = Instantiate(*a);  // copying a live object
    EXPECT_EQ(b->GetComponent<Everything>()->other.Get(), outside);
    // The renderer does lie inside the copied tree, so this reference moves to the copy's own
    // component.
    EXPECT_NE(b->GetComponent<Everything>()->renderer.Get(), e->renderer.Get());
}

TEST_F(ContentTest, AnObjectCanBeACopyOfATemplateWithItsOwnPlacement) {
    content.Write("templates/tree.json", kTree);
    // The outer component refers to "big/door", an object that exists only through the template
    // copy, so the copy must be in place before such paths are looked up.
    const char* outer = R"({
      "name": "level",
      "components": [{"type": "TestEverything", "other": "big/door", "anchor": "big"}],
      "children": [
        {"template": "templates/tree.json", "name": "big", "transform": {"position": [5, 0, 0]}},
        {"template": "templates/tree.json", "active": false}
      ]})";
    ReadContext ctx("outer.json");
    auto t = Build(outer, ctx);
    ASSERT_TRUE(t);
    for (auto& p : ctx.Problems()) ADD_FAILURE() << p.ToString();
    SceneObject* level = Instantiate(*t);
    Transform* big = level->GetTransform().Find("big");
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(NearlyEqual(big->LocalPosition(), {5, 0, 0}));
    EXPECT_TRUE(NearlyEqual(big->LocalScale(), {2, 2, 1}));  // the rest of the placement is the template's
    auto* inner = big->Owner().GetComponent<Everything>();
    EXPECT_EQ(inner->other.Get(), &big->Find("door")->Owner());  // points into its own copy
    EXPECT_EQ(level->GetComponent<Everything>()->other.Get(), &big->Find("door")->Owner());
    // The second child gives no name, so it keeps the template's own, "root".
    Transform* second = level->GetTransform().Find("root");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->Owner().ActiveSelf());
    // Two copies of one template each point to their own door.
    EXPECT_NE(second->Owner().GetComponent<Everything>()->other.Get(), inner->other.Get());

    ReadContext bad("bad.json");
    LogCapture quiet;
    // The second child is refused even though its component list is empty: the mere presence of
    // the member counts.
    Build(R"({"name": "x", "children": [{"template": "templates/none.json"},
                                         {"template": "templates/tree.json", "components": []}]})", bad);
    ASSERT_EQ(bad.Problems().size(), 2u);
    EXPECT_EQ(bad.Problems()[0].ToString(), "bad.json: children[0].template: there is no asset 'templates/none.json'");
    EXPECT_EQ(bad.Problems()[1].ToString(), "bad.json: children[1].components: an object made from a template takes "
                                            "only \"name\", \"active\" and \"transform\"");
}

std::vector<std::string> ProblemLines(const ReadContext& ctx) {
    std::vector<std::string> lines;
    for (const auto& p : ctx.Problems()) lines.push_back(p.ToString());
    return lines;
}

// A file of thousands of wrong entries lists the first hundred problems and a line that counts
// the rest; what was left out still decides whether the file has errors, and a read that met a
// left-out problem still fails.
TEST_F(ContentTest, AFileListsItsFirstHundredProblemsAndCountsTheRest) {
    // 150 wrong list entries, then 5 objects whose position is wrong, all past the hundredth.
    std::string ids, children;
    // 150 wrong ids and 5 wrong positions make 155 problems; with 100 listed, the last line counts
    // the other 55.
    for (int i = 0; i < 150; ++i) ids += std::string(i ? ", " : "") + "\"x\"";
    // x is a valid 5, but the wrong y spoils the position as a whole, so the check below expects x
    // to be 0.
    for (int i = 0; i < 5; ++i)
        children += std::string(i ? ", " : "") + R"({"name": "c)" + std::to_string(i) +
                    R"(", "transform": {"position": [5, "y", 0]}})";
    ReadContext ctx("f.json");
    LogCapture quiet;
    auto t = Build(R"({"name": "root", "children": [{"name": "holder", "components": [{"type": "TestEverything", "ids": [)" +
                       ids + R"(]}], "children": [)" + children + "]}]}",
                   ctx);
    std::vector<std::string> lines = ProblemLines(ctx);
    ASSERT_EQ(lines.size(), kMaxProblemsPerFile + 1);
    EXPECT_EQ(lines.back(), "f.json: and 55 more problems in this file (the first 100 are listed)");
    EXPECT_TRUE(ctx.HasErrors());
    ASSERT_TRUE(t);
    // A position that was not read keeps its default, listed or not.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t->Root().GetTransform().Find("holder/c" + std::to_string(i))->LocalPosition().x, 0) << i;

    ReadContext warned("w.json");
    // 105 warnings: 100 are listed and the last line, itself a warning, counts the other 5.
    for (size_t i = 0; i < kMaxProblemsPerFile + 5; ++i) warned.Warning("odd");
    EXPECT_FALSE(warned.HasErrors());
    EXPECT_EQ(warned.Problems().back().ToString(), "w.json: warning: and 5 more problems in this file (the first 100 are listed)");
    // Past the limit an error gets no line of its own, but it still turns HasErrors true, and the
    // list stays at 101 lines.
    warned.Error("wrong");
    EXPECT_TRUE(warned.HasErrors());
    EXPECT_EQ(warned.Problems().size(), kMaxProblemsPerFile + 1);
}

TEST_F(ContentTest, NumbersBeyondWhatAFloatHoldsAreRefusedWhereTheyStand) {
    // 1e39 fits a double, so the JSON itself parses; the refusal comes when the value is to go
    // into a float.
    const std::string range = " is out of range (numbers here lie between -3.4e38 and 3.4e38)";
    struct Case {
        const char* member;  // in the TestEverything component, or the object's transform
        std::string problem;
    } cases[] = {
        {R"("speed": 1e39)", "components[0].speed: the number 1e+39" + range},
        {R"("speed": -1e39)", "components[0].speed: the number -1e+39" + range},
        {R"("size": [1, 1e39])", "components[0].size: the number 1e+39" + range},
        {R"("offset": [1e39, 0, 0])", "components[0].offset: the number 1e+39" + range},
        {R"("tint": [1, 1, 1, 1e39])", "components[0].tint: the number 1e+39" + range},
        {R"("turn": [0, 0, 1e39])", "components[0].turn: the number 1e+39" + range},
        {R"("turn": {"x": 0, "y": 0, "z": 0, "w": 1e39})", "components[0].turn: the number 1e+39" + range},
        {R"("range": {"min": 0, "max": 1e39})", "components[0].range.max: the number 1e+39" + range},
        {R"("curve": {"keys": [[0, 0], [1, 1e39]]})", "components[0].curve.keys[1]: the number 1e+39" + range},
        {R"("steps": [{"type": "TestSay", "interval": 1e39}])",
         "components[0].steps[0].interval: the number 1e+39" + range},
        {R"("onNumber": [{"target": ".", "call": "TestEverything.TakeFloat", "args": [1e39]}])",
         "components[0].onNumber[0].args[0]: expected a number, found the number 1e+39"},
        {R"("transform": {"position": [0, 1e39, 0]})", "transform.position: the number 1e+39" + range},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        std::string member = c.member;
        // Tells by the start of the text where the member belongs: a transform goes on the object,
        // anything else into the TestEverything component.
        std::string json = member.rfind("\"transform\"", 0) == 0
                               ? R"({"name": "root", )" + member + "}"
                               : R"({"name": "root", "components": [{"type": "TestEverything", )" + member + "}]}";
        ReadContext ctx("f.json");
        LogCapture quiet;
        Build(json, ctx);
        // Comparing the full list also shows that one bad number gives one problem. For a vector
        // or a colour the place is the field, not the element.
        EXPECT_EQ(ProblemLines(ctx), std::vector<std::string>{"f.json: " + c.problem});
    }

    // The ends of the range itself, as a float field writes them, still read.
    ReadContext ctx("f.json");
    // The speed and the first size are the largest float, up and down, written out as doubles.
    // 1e-45 is below the smallest normal float, and that is not refused.
    auto t = Build(R"({"name": "root", "components": [{"type": "TestEverything",
                       "speed": 3.4028234663852886e+38, "size": [-3.4028234663852886e+38, 1e-45]}]})",
                   ctx);
    ASSERT_TRUE(t);
    // The text after << is evaluated only when the check fails, so front() is not reached on an
    // empty list.
    EXPECT_TRUE(ctx.Problems().empty()) << ProblemLines(ctx).front();
    auto* e = t->Root().GetComponent<Everything>();
    EXPECT_EQ(e->speed, FLT_MAX);
    EXPECT_EQ(e->size.x, -FLT_MAX);
}

// An object tree `levels` deep, one object a line.
std::string Nested(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        // A newline after each object but the last puts object n on line n. An object adds two
        // JSON levels, its braces and its children list.
        open += R"({"name": "n", "children": [)" + std::string(i + 1 < levels ? "\n" : "");
        close += "]}";
    }
    return open + close;
}

TEST_F(ContentTest, TextsNestedPastTheLimitAreRefusedBeforeAnythingIsBuilt) {
    struct Case {
        std::string text;
        std::string error;  // how the reason begins; empty: parses
    } cases[] = {
        {std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'), ""},
        {std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'),
         "nested more than 512 levels deep (line 1)"},
        {"{\"a\":\n\n" + std::string(600, '[') + std::string(600, ']') + "}", "nested more than 512 levels deep (line 3)"},
        // Brackets in texts are not nesting, an escaped quote does not end a text.
        {"[\"" + std::string(600, '[') + "\\\"" + std::string(600, '{') + "\"]", ""},
        {"[1e400]", "not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
        {"{\"a\": }", "not valid JSON: [json.exception.parse_error.101] parse error at line 1, column 7"},
    };
    for (const auto& c : cases) {
        // Some of the texts run to over a thousand characters, so the trace keeps the first 40.
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string error;
        auto j = ParseJson(c.text, &error);
        EXPECT_EQ(j.has_value(), c.error.empty());
        // Compares just the beginning of the message; with an empty expected text this holds for
        // any message, and has_value alone decides.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }

    // A record shares the limit.
    Range record;
    // Range has no member "deep", yet the error is about the depth and not about the unknown name.
    auto read = RecordFromJson(record, R"({"min": 1, "deep": )" + std::string(600, '[') + std::string(600, ']') + "}");
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, "nested more than 512 levels deep (line 1)");
}

TEST_F(ContentTest, ObjectTreesNestedPastTheLimitAreRefusedWithTheirPlace) {
    Resources& resources = h->GetEngine().GetResources();
    // A tree as deep as the limit loads; one level more does not, nor one far deeper (which once
    // ran the loader out of stack).
    content.Write("templates/deepest.json", Nested(kMaxObjectDepth));
    content.Write("templates/deeper.json", Nested(kMaxObjectDepth + 1));
    content.Write("templates/abyss.json", Nested(20000));
    content.Write("templates/huge.json", R"({"name": "n", "components": [{"type": "TestEverything", "speed": 1e400}]})");
    auto deepest = std::dynamic_pointer_cast<Template>(resources.Load("templates/deepest.json", typeid(Template)));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->Height(), kMaxObjectDepth);
    LogCapture quiet;
    for (const char* file : {"templates/deeper.json", "templates/abyss.json", "templates/huge.json"}) {
        SCOPED_TRACE(file);
        ReadContext ctx("outer.json");
        // Load gives null here, and the messages checked below name the refused file rather than
        // outer.json.
        EXPECT_FALSE(resources.Load(file, typeid(Template), &ctx));
    }
    EXPECT_TRUE(h->Log().ContainsSubstring("templates/deeper.json: is nested more than 512 levels deep (line 257)"));
    EXPECT_TRUE(h->Log().ContainsSubstring("templates/abyss.json: is nested more than 512 levels deep (line 257)"));
    EXPECT_TRUE(h->Log().ContainsSubstring(
        "templates/huge.json: is not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e400'"));

    // Copies of templates count with the tree they are copied into: a copy of a 250-level tree
    // fits at level 7 and not at level 8.
    content.Write("templates/tall.json", Nested(kMaxObjectDepth - 6));
    auto under = [](int levels) {
        std::string open, close;
        // Wraps the template in levels - 1 objects, so that its root stands at the level asked
        // for.
        for (int i = 1; i < levels; ++i) {
            open += R"({"name": "n", "children": [)";
            close += "]}";
        }
        return open + R"({"template": "templates/tall.json"})" + close;
    };
    ReadContext fits("outer.json");
    auto t = Build(under(7), fits);
    ASSERT_TRUE(t);
    EXPECT_TRUE(fits.Problems().empty()) << ProblemLines(fits).front();
    EXPECT_EQ(t->Height(), kMaxObjectDepth);
    ReadContext over("outer.json");
    // Seven objects above a tree of 250 make 257. The outer text is itself just 15 JSON levels
    // deep, so it is the count of objects, not of brackets, that refuses it.
    Build(under(8), over);
    std::string path;
    // One children[0] for each of the seven steps down to the template entry, joined by dots.
    for (int i = 1; i < 8; ++i) path += "children[0]" + std::string(i < 7 ? "." : "");
    EXPECT_EQ(ProblemLines(over), std::vector<std::string>{"outer.json: " + path +
                                                           ": objects are nested more than 256 levels deep"});
}

TEST_F(ContentTest, ActionsOnDestroyedTargetsAreSkipped) {
    ReadContext ctx("tree.json");
    auto t = Build(kTree, ctx);
    SceneObject* a = Instantiate(*t);
    auto* e = a->GetComponent<Everything>();
    // Destroyed at once, so the first action of onEvent has lost its target before the list runs.
    DestroyImmediate(&a->GetTransform().Find("door")->Owner());
    // A baseline, so that errors logged before the list runs do not count.
    int errors = h->Log().Count(LogLevel::Error);
    e->onEvent.Invoke();
    EXPECT_EQ(e->hits, 2);
    EXPECT_EQ(h->Log().Count(LogLevel::Error), errors + 1);  // only the failing action
}

// A list wired to call itself again (content can do this by mistake) is a loop: it stops at a
// fixed depth with an error, instead of overflowing the stack, and the frame goes on.
TEST_F(ContentTest, AListThatCallsItselfStopsWithAnError) {
    ReadContext ctx("loop.json");
    // Fire stands ahead of Hit, so the list goes down through the nested calls first and the hits
    // are counted on the way back up.
    auto t = Build(R"({"name": "button", "components": [{"type": "TestEverything",
        "onEvent": [{"target": ".", "call": "TestEverything.Fire"},
                    {"target": ".", "call": "TestEverything.Hit"}],
        "onNumber": [{"target": ".", "call": "TestEverything.TakeNumber"}]}]})", ctx);
    ASSERT_TRUE(t);
    auto* e = Instantiate(*t)->GetComponent<Everything>();
    e->Fire();
    // The lists at depths 1 to 64 run and the call that would be the 65th is refused; each of the
    // 64 then reaches its Hit.
    EXPECT_EQ(e->hits, 64);  // every level but the refused one goes on to its next action
    EXPECT_TRUE(h->Log().ContainsSubstring(
        "Callback lists call each other more than 64 deep (a loop; the innermost is TestEverything.Fire on 'button')"));
    e->hits = 0;
    e->onNumber.Invoke(1);  // the depth is back to zero: other lists run as before
    EXPECT_EQ(e->lastNumber, 1);
}

}  // namespace
