// Collection helpers, ranges and the serialized dictionary.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/content/record_json.h"
#include "engine/core/codecs.h"
#include "engine/core/random.h"
#include "engine/testing/testing.h"
#include "game/common/collections/collection_extensions.h"
#include "game/common/collections/collection_utils.h"
#include "game/common/range/float_range.h"
#include "game/common/range/int_range.h"
#include "game/common/serialized_dictionary/serialized_dictionary.h"

using namespace game;
namespace CE = game::CollectionExtensions;

namespace {

// Checks the list helpers, the integer and float ranges and the serialized dictionary through
// their public calls. Tests that count or bound random picks set the engine's seed first, so their
// tallies repeat from run to run. The dictionary tests follow one path: JSON fills two parallel
// lists, a hook builds the map from them, and a second hook writes the map back into the lists.
// NameById is registered by a static object, so it is set up before the tests that convert it to
// and from JSON.
struct NameById : SerializedDictionary<int32_t, std::string> {};
static engine::TypeRegistration<NameById> nameByIdType("TestNameById",
                                                       DescribeSerializedDictionary<NameById>);

// An index that is never drawn gets no key at all, so count() on the result tells "never picked"
// from "picked".
std::map<int32_t, int> Histogram(const std::vector<int32_t>& weights, int draws) {
    std::map<int32_t, int> h;
    for (int i = 0; i < draws; ++i) ++h[CE::SelectWeightedRandomIndex(weights)];
    return h;
}

TEST(CollectionExtensions, WeightedPicksFollowTheWeightsAndAllZeroIsUniform) {
    engine::Random::SetSeed(7);
    // The weights add up to 10, so indices 1 and 3 should each get 4000 * 5 / 10 = 2000 draws. The
    // margin of 200 is about six standard deviations.
    auto h = Histogram({0, 5, 0, 5}, 4000);
    EXPECT_EQ(h.count(0) + h.count(2), 0u);
    EXPECT_NEAR(h[1], 2000, 200);
    EXPECT_NEAR(h[3], 2000, 200);
    auto z = Histogram({0, 0, 0}, 3000);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(z[i], 1000, 150) << i;
    // An empty list gives 0 rather than an error, and 0 is no valid index there, so a caller must
    // check for emptiness before using the result.
    EXPECT_EQ(CE::SelectWeightedRandomIndex({}), 0);
}

TEST(CollectionExtensions, RotateSwapShuffleAndLast) {
    using V = std::vector<char>;
    // A positive count moves elements towards the end, and counts wrap at the list size: 7 acts as
    // 7 - 5 = 2, and INT32_MAX as 2 because 2147483647 % 5 is 2.
    struct Case {
        int by;
        V expected;
    } cases[] = {{2, {'d', 'e', 'a', 'b', 'c'}},
                 {-1, {'b', 'c', 'd', 'e', 'a'}},
                 {7, {'d', 'e', 'a', 'b', 'c'}},
                 {-5, {'a', 'b', 'c', 'd', 'e'}},
                 {0, {'a', 'b', 'c', 'd', 'e'}},
                 {INT32_MIN, {'d', 'e', 'a', 'b', 'c'}},  // -3 places
                 {INT32_MAX, {'d', 'e', 'a', 'b', 'c'}}};
    for (const auto& c : cases) {
        V v{'a', 'b', 'c', 'd', 'e'};
        CE::Rotate(v, c.by);
        EXPECT_EQ(v, c.expected) << c.by;
    }
    V empty;
    // Rotating an empty list by 0 is accepted, while any non-zero count tried below throws.
    CE::Rotate(empty, 0);
    EXPECT_THROW(CE::Rotate(empty, 3), engine::IndexError);
    try {
        // The magnitude 2147483648 does not fit in int32_t, so the message is right only if the
        // count is widened before it is negated.
        CE::Rotate(empty, INT32_MIN);
        ADD_FAILURE() << "rotating an empty list by INT32_MIN did not throw";
    } catch (const engine::IndexError& e) {
        EXPECT_STREQ(e.what(), "index out of range: 2147483648 (size 0)");
    }

    V v{'a', 'b', 'c'};
    CE::Swap(v, 0, 2);
    EXPECT_EQ(v, (V{'c', 'b', 'a'}));
    CE::Swap(v, 1, 1);
    EXPECT_EQ(v, (V{'c', 'b', 'a'}));
    EXPECT_THROW(CE::Swap(v, 0, 3), engine::IndexError);
    EXPECT_EQ(CE::Last(v), 'a');
    EXPECT_THROW(CE::Last(empty), engine::IndexError);

    V one{'x'};
    CE::Shuffle(one);
    CE::Shuffle(empty);
    EXPECT_EQ(one, V{'x'});
    std::vector<int> many(50);
    for (int i = 0; i < 50; ++i) many[i] = i;
    auto shuffled = many;
    CE::Shuffle(shuffled);
    // This form of is_permutation reads 50 elements from shuffled, so it relies on Shuffle keeping
    // the length.
    EXPECT_TRUE(std::is_permutation(many.begin(), many.end(), shuffled.begin()));
    EXPECT_NE(shuffled, many);  // one chance in 50! of a false alarm
}

TEST(CollectionExtensions, CombinationsComeInPositionOrderAsFreshLists) {
    std::vector<std::string> list{"a", "b", "c", "d"};
    auto combos = CE::GetCombinations(list, 2);
    std::vector<std::vector<std::string>> expected{{"a", "b"}, {"a", "c"}, {"a", "d"},
                                                   {"b", "c"}, {"b", "d"}, {"c", "d"}};
    EXPECT_EQ(combos, expected);
    // Changing the source afterwards shows that the combinations hold copies of the elements.
    list[0] = "z";
    EXPECT_EQ(combos[0][0], "a");
    // Choosing nothing has one result, the empty combination; sizes above the list length or below
    // zero have none.
    EXPECT_EQ(CE::GetCombinations(list, 0).size(), 1u);
    EXPECT_TRUE(CE::GetCombinations(list, 5).empty());
    EXPECT_TRUE(CE::GetCombinations(list, -1).empty());
    std::vector<int>* absent = nullptr;
    EXPECT_TRUE(CE::IsNullOrEmpty(absent));
    EXPECT_EQ(
        CollectionUtils::ConcatenateLists(std::vector<int>{1, 2}, std::vector<int>{}, std::vector<int>{3}),
        (std::vector<int>{1, 2, 3}));
}

TEST(Ranges, PicksStayWithinTheirEnds) {
    engine::Random::SetSeed(3);
    std::map<int, int> seen;
    // Both ends can be drawn. The map is sorted by key, so its first and last keys are the
    // smallest and largest picks.
    for (int i = 0; i < 600; ++i) ++seen[IntRange(1, 3).GetRandom()];
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.begin()->first, 1);
    EXPECT_EQ(seen.rbegin()->first, 3);
    EXPECT_EQ(IntRange(4, 4).GetRandom(), 4);
    // An inclusive upper end worked out as max + 1 in 32 bits would overflow here.
    EXPECT_EQ(IntRange(INT32_MAX, INT32_MAX).GetRandom(), INT32_MAX);
    for (int i = 0; i < 200; ++i) {
        float f = FloatRange(0.3f, 1).GetRandom();
        EXPECT_GE(f, 0.3f);
        EXPECT_LE(f, 1.0f);
    }
}

TEST(SerializedDictionary, RebuildsFromParallelListsAndBack) {
    // A repeated key takes its last value, so key 1 ends as "c", and when the lists differ in
    // length the extra key 3 is dropped.
    struct Case {
        const char* text;
        std::vector<std::pair<int32_t, std::string>> map;
    } cases[] = {
        {R"({"keys": [1, 2, 1], "values": ["a", "b", "c"]})", {{1, "c"}, {2, "b"}}},
        {R"({"keys": [1, 2, 3], "values": ["a", "b"]})", {{1, "a"}, {2, "b"}}},
        {R"({"keys": [], "values": []})", {}},
    };
    for (const auto& c : cases) {
        NameById d;
        ASSERT_TRUE(engine::RecordFromJson(d, c.text).ok);
        std::vector<std::pair<int32_t, std::string>> got(d.begin(), d.end());
        EXPECT_EQ(got, c.map) << c.text;
        // The lists are rebuilt from the map, so the first case shrinks from three entries to two.
        d.OnBeforeSerialize();
        EXPECT_EQ(d.keys.size(), c.map.size());
        EXPECT_EQ(d.values.size(), c.map.size());
    }
    NameById d;
    d.keys = {5};
    d.values = {"five"};
    // Lists filled by hand reach the map only through this call; RecordFromJson above needed no
    // separate one.
    d.OnAfterDeserialize();
    EXPECT_EQ(d[5], "five");
    EXPECT_EQ(d.Find(6), nullptr);
    // Unlike std::map, indexing a missing key throws instead of inserting it; Find is the lookup
    // that may miss.
    EXPECT_THROW(d[6], std::out_of_range);
    d.OnBeforeSerialize();
    EXPECT_EQ(engine::RecordToJson(d), R"({"keys":[5],"values":["five"]})");
}

}  // namespace
