// Resources and scenes: the overlay content folder, resource paths, broken assets, and
// asynchronous scene loads with activation held back.
#include <gtest/gtest.h>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/testing.h"

using namespace engine;
namespace et = engine::testing;

namespace {

// Test asset with one plain value and one field that refers to another asset. In the JSON, shape
// holds a content path, which is how loop.json manages to point back at itself.
class Settings : public Asset {
public:
    int32_t level = 0;
    std::shared_ptr<Template> shape;
};
// Adds no fields, so whatever a file of this type sets must come from Settings. It exists to show
// that a subtype can be loaded alone or along with its base.
class SpecialSettings : public Settings {};
// The string is what a JSON file puts under "type". Registration happens during static
// initialisation, before main runs a test, so the type is known by the time a harness loads files.
static TypeRegistration<Settings> settingsType("TestSettings", [](auto& t) {
    t.Field("level", &Settings::level);
    t.Field("shape", &Settings::shape);
});
// Naming the base here goes with reading inherited fields: deep/b.json sets level to 2 although
// SpecialSettings registers no field itself.
static TypeRegistration<SpecialSettings> specialType("TestSpecialSettings",
                                                     [](auto& t) { t.template Base<Settings>(); });

class ResourcesTest : public ::testing::Test {
protected:
    // The order of contentDirs is the search order, overlay before base. Tests write their files
    // first and then call this; R() and h-> dereference h, which is null until it has run.
    void Start() {
        h = std::make_unique<et::Harness>(et::HarnessOptions{.contentDirs = {overlay.Path(), base.Path()}});
    }
    Resources& R() { return h->GetEngine().GetResources(); }
    // Declared before h because members are destroyed in reverse order, so the harness goes away
    // before the two folder objects it was given.
    et::TempDir overlay, base;
    std::unique_ptr<et::Harness> h;
};

TEST_F(ResourcesTest, OverlayFolderIsSearchedFirst) {
    base.Write("resources/Chapter 1/Level_1.json", R"({"type": "TestSettings", "level": 1})");
    base.Write("resources/Chapter 1/Level_2.json", R"({"type": "TestSettings", "level": 2})");
    // Level_1 is in both folders, with 100 here and 1 in base, so the value loaded tells which
    // copy was picked. Level_2 is only in base and shows the fall-through.
    overlay.Write("resources/Chapter 1/Level_1.json", R"({"type": "TestSettings", "level": 100})");
    Start();
    EXPECT_EQ(R().LoadResource<Settings>("Chapter 1/Level_1")->level, 100);
    EXPECT_EQ(R().LoadResource<Settings>("Chapter 1/Level_2")->level, 2);
    EXPECT_EQ(R().LoadResource<Settings>("Chapter 1/Level_3"), nullptr);
    // The same asset comes back on every load.
    EXPECT_EQ(R().LoadResource<Settings>("Chapter 1/Level_2"), R().LoadResource<Settings>("Chapter 1/Level_2"));
}

TEST_F(ResourcesTest, LoadAllFindsEveryAssetOfTheTypeAndItsSubtypes) {
    base.Write("resources/a.json", R"({"type": "TestSettings", "level": 1})");
    base.Write("resources/deep/b.json", R"({"type": "TestSpecialSettings", "level": 2})");
    // Without a "type" entry this file is an object tree, which loads as a Template and must stay
    // out of the Settings results.
    base.Write("resources/tree.json", R"({"name": "not settings"})");
    base.Write("resources/dot.svg", R"(<svg width="4" height="4"/>)");
    Start();
    auto all = R().LoadAllResources<Settings>();
    // ASSERT rather than EXPECT, since the next lines index the vector and would read out of
    // bounds if it were shorter.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->level, 1);
    EXPECT_EQ(all[1]->level, 2);
    EXPECT_EQ(R().LoadAllResources<SpecialSettings>().size(), 1u);
    // The argument limits the search to a subfolder. Only b.json is in there, and it counts as
    // Settings through its base.
    EXPECT_EQ(R().LoadAllResources<Settings>("deep").size(), 1u);
    // LoadResource takes paths relative to resources/ and without an extension: "tree" finds
    // tree.json and "dot" finds dot.svg.
    EXPECT_NE(R().LoadResource<Template>("tree"), nullptr);
    EXPECT_NE(R().LoadResource<Sprite>("dot"), nullptr);
    EXPECT_EQ(R().LoadResource<Template>("a"), nullptr);  // a settings file is not a tree
}

TEST_F(ResourcesTest, ABrokenAssetIsReportedOnceAndCountsAsMissing) {
    base.Write("resources/bad.json", R"({"type": "TestSettings", "level": "high"})");
    base.Write("resources/garbled.json", R"({"type": )");
    base.Write("resources/loop.json", R"({"type": "TestSettings", "shape": "resources/loop.json"})");
    base.Write("resources/notsvg.svg", "hello");
    Start();
    EXPECT_EQ(R().LoadResource<Settings>("bad"), nullptr);
    // The repeat is deliberate: the error count below must still be 1 after two failed loads.
    EXPECT_EQ(R().LoadResource<Settings>("bad"), nullptr);
    EXPECT_EQ(h->Log().Count(LogLevel::Error,
                             "resources/bad.json: level: expected an integer, found the text \"high\""),
              1);
    // Load, unlike LoadResource, takes the whole content path, with the resources/ prefix and the
    // extension.
    EXPECT_EQ(R().Load<Settings>("resources/garbled.json"), nullptr);
    EXPECT_TRUE(h->Log().ContainsSubstring("resources/garbled.json: is not valid JSON"));
    EXPECT_EQ(R().Load<Sprite>("resources/notsvg.svg"), nullptr);
    EXPECT_TRUE(h->Log().ContainsSubstring("notsvg.svg: is not an SVG picture"));
    EXPECT_EQ(R().Load<Settings>("resources/loop.json"), nullptr);  // a self reference ends, it does not recurse
    EXPECT_FALSE(R().Problems().empty());
    // Paths never leave the content folders.
    EXPECT_FALSE(R().Locate("../etc/passwd"));
}

TEST_F(ResourcesTest, AsyncLoadHoldsActivationAtNinetyPercentUntilAllowed) {
    base.Write("scenes/First.json", R"({"objects": [{"name": "first"}]})");
    base.Write("scenes/Next.json", R"({"objects": [{"name": "next"}, {"name": "other", "children": [{"name": "c"}]}]})");
    Start();
    ASSERT_TRUE(h->LoadScene("First"));
    int loaded = 0;
    std::string name;
    // Subscribed after First has loaded, so the counter covers only the switch to Next.
    auto sub = h->GetEngine().Scenes().SceneLoaded().Subscribe([&](Scene& s) {
        ++loaded;
        name = s.Name();
    });
    // The second argument holds activation back. Nothing has been loaded yet at this point:
    // progress stays 0 until a frame runs.
    auto load = h->GetEngine().Scenes().LoadAsync("Next", false);
    ASSERT_TRUE(load);
    EXPECT_FLOAT_EQ(load->Progress(), 0);
    h->Step();
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
    // Five more frames change nothing while activation is held: the old scene is still in place
    // and no loaded event has been raised.
    h->Step(5);
    EXPECT_FALSE(load->IsDone());
    EXPECT_NE(h->Find("first"), nullptr);
    EXPECT_EQ(loaded, 0);
    load->SetAllowActivation(true);
    // Permission alone does not switch scenes; the next frame does. In that one step First's
    // objects go, Next's appear, the event is raised once and progress reaches 1.
    h->Step();
    EXPECT_TRUE(load->IsDone());
    EXPECT_FLOAT_EQ(load->Progress(), 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(name, "Next");
    EXPECT_EQ(h->Find("first"), nullptr);
    EXPECT_NE(h->Find("other/c"), nullptr);
    EXPECT_EQ(h->GetEngine().Scenes().ActiveSceneName(), "Next");
}

TEST_F(ResourcesTest, MissingOrBrokenScenesCannotBeLoaded) {
    // The object lacks a name and also has an unregistered component type; the message checked
    // below is the one about the name.
    base.Write("scenes/Broken.json", R"({"objects": [{"components": [{"type": "Nope"}]}]})");
    Start();
    // An unknown scene gives a null handle and an error line, so callers have to test the result
    // before asking for progress.
    EXPECT_EQ(h->GetEngine().Scenes().LoadAsync("Nowhere"), nullptr);
    EXPECT_TRUE(h->Log().Contains(LogLevel::Error, "There is no scene 'Nowhere'"));
    EXPECT_FALSE(h->LoadScene("Broken"));
    EXPECT_TRUE(h->Log().ContainsSubstring("scenes/Broken.json: objects[0].name: an object needs a \"name\""));
    EXPECT_FALSE(h->LoadScene("../Broken"));
}

}  // namespace
