// The four singleton bases: search, lazy creation, persistent registration, assets, plain objects.
#include "game/common/singleton/singleton.h"

#include <gtest/gtest.h>

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/testing/testing.h"
#include "game/common/singleton/persistent_singleton_component.h"
#include "game/common/singleton/singleton_asset.h"
#include "game/common/singleton/singleton_component.h"

using namespace engine;
namespace et = engine::testing;

namespace {

// The volume tells a configured copy from a lazily created one, which keeps the default 0.
class Radio : public game::SingletonComponent<Radio> {
  public:
    int volume = 0;
};
static TypeRegistration<Radio> radioType("Radio", [](auto& t) { t.Field("volume", &Radio::volume); });

class Keeper : public game::PersistentSingletonComponent<Keeper> {};
static TypeRegistration<Keeper> keeperType("Keeper", nullptr);

// The value shows which of several asset files was picked.
class Tuning : public game::SingletonAsset<Tuning> {
  public:
    int32_t value = 0;
};
static TypeRegistration<Tuning> tuningType("Tuning", [](auto& t) { t.Field("value", &Tuning::value); });

// A plain object: it is no component and has no type registration.
class Counter : public game::Singleton<Counter> {
  public:
    int n = 0;
};

// A bystander beside a surplus Keeper, there to show that the whole object is destroyed and not
// just the Keeper.
class Plain : public Component {};

TEST(SingletonComponent, FindsTheActiveCopyAndOnlyCreatesWhenThereIsNone) {
    et::Harness h;
    SceneObject* off = SceneObject::Create("off");
    off->AddComponent<Radio>().volume = 1;
    off->SetActive(false);
    SceneObject* on = SceneObject::Create("on");
    Radio& active = on->AddComponent<Radio>();
    active.volume = 2;
    EXPECT_EQ(Radio::Instance(), &active);

    // Only the inactive copy on "off" is left now. It does not count as an instance, so the next
    // Instance call makes a new object instead of returning the copy with volume 1.
    DestroyImmediate(on);
    EXPECT_FALSE(Radio::HasInstance());  // without a search
    Radio* lazy = Radio::Instance();
    ASSERT_NE(lazy, nullptr);
    EXPECT_EQ(lazy->Owner().Name(), "Radio-LazyLoad");
    EXPECT_EQ(lazy->volume, 0);  // no configured values
    EXPECT_EQ(Radio::Instance(), lazy);
    int lazyObjects = 0;
    h.GetWorld().ForEachObject([&](SceneObject& o) {
        // The comparison adds 1 for a match and 0 otherwise; a total of 1 shows that the repeated
        // Instance call made no second object.
        lazyObjects += o.Name() == "Radio-LazyLoad";
        return true;
    });
    EXPECT_EQ(lazyObjects, 1);
    EXPECT_TRUE(Radio::HasInstance());
}

TEST(PersistentSingletonComponent, TheFirstKeepsItsPlaceAndLaterOnesDestroyTheirWholeObject) {
    et::Harness h;
    SceneObject* first = SceneObject::Create("first");
    Keeper& k = first->AddComponent<Keeper>();
    // The move to the persistent scene has happened by the time AddComponent returns; no frame has
    // run yet.
    EXPECT_EQ(first->GetScene(), &h.GetWorld().PersistentScene());

    SceneObject* second = SceneObject::Create("second");
    SceneObject* child = SceneObject::Create("child", &second->GetTransform());
    Plain& other = second->AddComponent<Plain>();
    second->AddComponent<Keeper>();
    // These handles test false once their target is destroyed, which raw pointers could not tell.
    Ref<SceneObject> secondRef(second), childRef(child);
    Ref<Plain> otherRef(&other);
    // The later object is checked only after a frame, so the test does not require it to be gone
    // as soon as AddComponent returns.
    h.Step();
    EXPECT_FALSE(secondRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(otherRef);
    EXPECT_EQ(Keeper::Instance(), &k);
}

TEST(PersistentSingletonComponent, ALazyOneRegistersItselfAndSurvivesSceneLoads) {
    et::TempDir content;
    content.Write("scenes/A.json", R"({"objects": []})");
    et::Harness h({.contentDirs = {content.Path()}});
    ASSERT_TRUE(h.LoadScene("A"));
    Keeper* k = Keeper::Instance();
    EXPECT_EQ(k->Owner().Name(), "Keeper-LazyLoad");
    // Loading a scene, even the same one again, replaces the objects of the current scene; the
    // same pointer afterwards shows that the lazy Keeper was not among them.
    ASSERT_TRUE(h.LoadScene("A"));
    EXPECT_EQ(Keeper::Instance(), k);
}

TEST(SingletonAsset, LogsAnErrorOnEveryMissAndAWarningWhenThereAreSeveral) {
    et::TempDir empty;
    {
        et::Harness h({.contentDirs = {empty.Path()}});
        // A miss is not remembered: each of the two calls searches again and logs its own error,
        // hence the count of 2.
        EXPECT_EQ(Tuning::Instance(), nullptr);
        EXPECT_EQ(Tuning::Instance(), nullptr);
        EXPECT_EQ(h.Log().Count(LogLevel::Error, "Could not find any instances"), 2);
    }
    et::TempDir two;
    two.Write("resources/a/Tuning.json", R"({"type": "Tuning", "value": 1})");
    two.Write("resources/b/Tuning.json", R"({"type": "Tuning", "value": 2})");
    et::Harness h({.contentDirs = {two.Path()}});
    // With two matching files the one under resources/a is returned, value 1. The second call
    // below gives the same asset without another search, so the warning count stays at 1.
    auto first = Tuning::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(Tuning::Instance(), first);
    EXPECT_EQ(h.Log().Count(LogLevel::Warning, "Multiple instances were found"), 1);
}

TEST(Singleton, MakesOneObjectOnFirstUse) {
    // No harness is involved. The object stays after the test with n at 5, so another test that
    // uses Counter in this process could not count on a fresh 0.
    Counter& a = Counter::Instance();
    a.n = 5;
    EXPECT_EQ(&Counter::Instance(), &a);
    EXPECT_TRUE(a.HasInstance());
    EXPECT_EQ(Counter::Instance().n, 5);
}

}  // namespace
