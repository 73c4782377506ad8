// Delayed actions, time-span texts, range tests, conversions, coloured log lines, colour sets
// and enumeration descriptions.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/random.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/testing.h"
#include "game/common/utils/color_utils.h"
#include "game/common/utils/enum_extensions.h"
#include "game/common/utils/log_utils.h"
#include "game/common/utils/primitive_extensions.h"
#include "game/common/utils/schedule_utils.h"
#include "game/common/utils/time_span_extensions.h"

using namespace engine;
using namespace game;
namespace et = engine::testing;
using namespace std::chrono_literals;

namespace {

// Checks the game's small helpers, mostly inside an engine harness built afresh where a test needs
// one, so that log lines, pending tasks and scene objects do not carry over. The scheduling tests
// queue actions, move time on with Step or StepSeconds, and count host objects by name to see when
// a host is made, kept or made again. The formatting, conversion and range tests run tables of
// cases, and several read the harness's log to see that a failure was reported. The enumeration
// test relies on the two static registrations above it.
int CountObjectsNamed(World& w, const std::string& name) {
    int n = 0;
    w.ForEachObject([&](SceneObject& o) {
        n += o.Name() == name;
        return true;
    });
    return n;
}

// ---- ScheduleUtils ---------------------------------------------------------------------------

TEST(ScheduleUtils, AnAbsentActionReturnsNothingAndMakesNoHost) {
    et::Harness h;
    RoutineHandle handle = ScheduleUtils::DelayTask(1, nullptr);
    EXPECT_FALSE(handle);
    EXPECT_EQ(ScheduleUtils::Scheduler(), nullptr);
    EXPECT_EQ(CountObjectsNamed(h.GetWorld(), "Scheduler"), 0);
}

TEST(ScheduleUtils, OneHostForManyTasksEachRunningOnceAtItsTime) {
    et::Harness h;
    std::vector<std::string> ran;
    double start = h.GetEngine().GetClock().Now();
    std::vector<double> at;
    // The delays are handed over as 0.5, 0.25, 1.0 but expected back as 0.25, 0.50, 1.00: tasks
    // run by due time, not by the order of the calls.
    for (float d : {0.5f, 0.25f, 1.0f})
        ScheduleUtils::DelayTask(d, [&, d] {
            ran.push_back(std::to_string(d).substr(0, 4));
            at.push_back(h.GetEngine().GetClock().Now() - start);
        });
    EXPECT_EQ(CountObjectsNamed(h.GetWorld(), "Scheduler"), 1);
    ASSERT_NE(ScheduleUtils::Scheduler(), nullptr);
    EXPECT_TRUE(ScheduleUtils::Scheduler()->Owner().GetScene()->IsPersistent());
    h.StepSeconds(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"0.25", "0.50", "1.00"}));
    ASSERT_EQ(at.size(), 3u);
    // The tolerance is one frame at 60 Hz, since a task can run on a frame but not between two;
    // the 1e-6 covers rounding.
    EXPECT_NEAR(at[0], 0.25, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(at[2], 1.0, 1.0 / 60 + 1e-6);
}

TEST(ScheduleUtils, ZeroDelayNeverRunsInsideTheCall) {
    et::Harness h;
    int runs = 0;
    RoutineHandle handle = ScheduleUtils::DelayTask(0, [&] { ++runs; });
    // The handle is live though the action has not run: even a delay of 0 waits for a frame, so a
    // caller can store the handle before its action starts.
    EXPECT_TRUE(handle.IsRunning());
    EXPECT_EQ(runs, 0);
    h.Step();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(handle.IsRunning());
    h.Step(3);
    EXPECT_EQ(runs, 1);
}

TEST(ScheduleUtils, StopAllRoutinesDropsPendingTasksAndKeepsTheHost) {
    et::Harness h;
    int runs = 0;
    ScheduleUtils::DelayTask(1, [&] { ++runs; });
    ScheduleUtils::StopAllRoutines();
    h.StepSeconds(2);
    EXPECT_EQ(runs, 0);
    ASSERT_NE(ScheduleUtils::Scheduler(), nullptr);
    // The host still takes new tasks.
    ScheduleUtils::DelayTask(0.1f, [&] { ++runs; });
    h.StepSeconds(0.5);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(CountObjectsNamed(h.GetWorld(), "Scheduler"), 1);
}

TEST(ScheduleUtils, TasksOutliveSceneLoadsAndAHostDestroyedIsMadeAgain) {
    et::TempDir content;
    content.Write("scenes/A.json", R"({ "objects": [ { "name": "a" } ] })");
    et::Harness h({.contentDirs = {content.Path()}});
    ASSERT_TRUE(h.LoadScene("A"));
    int runs = 0;
    ScheduleUtils::DelayTask(0.2f, [&] { ++runs; });
    ASSERT_TRUE(h.LoadScene("A"));
    h.StepSeconds(0.5);
    EXPECT_EQ(runs, 1);

    // Destroying the owner must also clear what Scheduler() returns: a pointer left behind would
    // make the next DelayTask use a dead object instead of making a new host.
    DestroyImmediate(&ScheduleUtils::Scheduler()->Owner());
    EXPECT_EQ(ScheduleUtils::Scheduler(), nullptr);
    ScheduleUtils::DelayTask(0.1f, [&] { ++runs; });
    EXPECT_EQ(CountObjectsNamed(h.GetWorld(), "Scheduler"), 1);
    h.StepSeconds(0.5);
    EXPECT_EQ(runs, 2);
}

TEST(ScheduleUtils, AThrowingTaskIsLoggedAndOthersRun) {
    et::Harness h;
    int runs = 0;
    ScheduleUtils::DelayTask(0.1f, [] { throw std::runtime_error("boom"); });
    // Both tasks have the same delay and the throwing one is queued first, so its exception must
    // not end the run of the others.
    ScheduleUtils::DelayTask(0.1f, [&] { ++runs; });
    h.StepSeconds(0.5);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(h.Log().ContainsSubstring("boom"));
}

// ---- TimeSpanExtensions ----------------------------------------------------------------------

constexpr TimeSpan kDay = std::chrono::duration_cast<TimeSpan>(24h);
const TimeSpan kSample = kDay + std::chrono::duration_cast<TimeSpan>(2h + 3min + 4s);
const TimeSpan k3723 = std::chrono::duration_cast<TimeSpan>(3723s);
const TimeSpan k90m = std::chrono::duration_cast<TimeSpan>(90min);

struct TextCase {
    TimeSpan span;
    StringFormat style;
    TimeFormat format;
    const char* text;
};

TEST(TimeSpanExtensions, FormatsEveryFieldOfTheChosenStyle) {
    // The largest unit of a format takes the whole span and smaller ones take remainders: the
    // sample is 93784 s, so HMS starts with 26 hours, DHM splits them into "01:02", and MS gives
    // 1563 minutes with 4 seconds left. Units below the smallest are dropped, so DH ends at "2h".
    // Colon pads to two digits, Short does not. A negative span puts the sign on each nonzero
    // field, as in "-01:-30".
    const TextCase cases[] = {
        {kSample, StringFormat::Colon, TimeFormat::HMS, "26:03:04"},
        {kSample, StringFormat::Colon, TimeFormat::DHM, "01:02:03"},
        {kSample, StringFormat::Short, TimeFormat::DHMS, "1d 2h 3m 4s"},
        {kSample, StringFormat::Short, TimeFormat::MS, "1563m 4s"},
        {kSample, StringFormat::Colon, TimeFormat::DHMS, "01:02:03:04"},
        {kSample, StringFormat::Short, TimeFormat::DH, "1d 2h"},
        {kSample, StringFormat::Colon, TimeFormat::S, "93784"},
        {k3723, StringFormat::Colon, TimeFormat::S, "3723"},
        {k3723, StringFormat::Colon, TimeFormat::MS, "62:03"},
        {k3723, StringFormat::Short, TimeFormat::HM, "1h 2m"},
        {k3723, StringFormat::Short, TimeFormat::S, "3723s"},
        {k3723, StringFormat::Short, TimeFormat::HMS, "1h 2m 3s"},
        {TimeSpan::zero(), StringFormat::Colon, TimeFormat::HMS, "00:00:00"},
        {TimeSpan::zero(), StringFormat::Short, TimeFormat::DHMS, "0d 0h 0m 0s"},
        {TimeSpan::zero(), StringFormat::Colon, TimeFormat::S, "00"},
        {k90m, StringFormat::Colon, TimeFormat::HM, "01:30"},
        {k90m, StringFormat::Short, TimeFormat::MS, "90m 0s"},
        {-k90m, StringFormat::Colon, TimeFormat::HM, "-01:-30"},
        {-k90m, StringFormat::Short, TimeFormat::HM, "-1h -30m"},
        // Fractions of a second never show; they are truncated toward zero.
        {std::chrono::duration_cast<TimeSpan>(1999ms), StringFormat::Colon, TimeFormat::MS, "00:01"},
        {std::chrono::duration_cast<TimeSpan>(-1999ms), StringFormat::Colon, TimeFormat::MS, "00:-01"},
    };
    for (const auto& c : cases) {
        et::Harness h;
        std::optional<std::string> text = TimeSpanExtensions::ToString(c.span, c.style, c.format);
        ASSERT_TRUE(text) << c.text;
        EXPECT_EQ(*text, c.text);
        EXPECT_EQ(h.Log().Count(LogLevel::Error), 0);
    }
}

TEST(TimeSpanExtensions, TotalsWrapAroundIn32BitsWithoutFailing) {
    // 30,000 days of seconds do not fit 32 bits: the total wraps as a 32-bit integer would.
    TimeSpan span = kDay * 30000;
    // The product is 2592000000, above the 32-bit limit of 2147483647, so `LL` keeps it in 64
    // bits. Narrowing takes off 2^32, which makes the expected text "-1702967296s".
    int64_t seconds = 30000LL * 86400;
    std::optional<std::string> text = TimeSpanExtensions::ToString(span, StringFormat::Short, TimeFormat::S);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, std::to_string(static_cast<int32_t>(seconds)) + "s");
}

TEST(TimeSpanExtensions, InvalidFormatsLogAndGiveNothing) {
    et::Harness h;
    EXPECT_FALSE(TimeSpanExtensions::ToString(kSample, StringFormat::None, TimeFormat::HMS));
    EXPECT_FALSE(TimeSpanExtensions::ToString(kSample, static_cast<StringFormat>(7), TimeFormat::HMS));
    EXPECT_FALSE(TimeSpanExtensions::ToString(kSample, StringFormat::Colon, TimeFormat::None));
    EXPECT_FALSE(TimeSpanExtensions::ToString(kSample, StringFormat::Short, static_cast<TimeFormat>(9)));
    EXPECT_EQ(h.Log().Count(LogLevel::Error, "Invalid format"), 4);
}

TEST(TimeSpanExtensions, ConvertsToSecondsOrFailsWithTwoLines) {
    et::Harness h;
    int32_t s = -1;
    EXPECT_TRUE(TimeSpanExtensions::TryConvertToSeconds(std::chrono::duration_cast<TimeSpan>(2500ms), s));
    EXPECT_EQ(s, 2);  // 2.5 to the even neighbour
    EXPECT_TRUE(TimeSpanExtensions::TryConvertToSeconds(std::chrono::duration_cast<TimeSpan>(3500ms), s));
    EXPECT_EQ(s, 4);
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0);
    // The same 30000 days that ToString wraps are refused here, and `s` becomes 0 rather than
    // keeping the earlier 4.
    EXPECT_FALSE(TimeSpanExtensions::TryConvertToSeconds(kDay * 30000, s));
    EXPECT_EQ(s, 0);
    // The order of the lines is part of the check: the inner double conversion reports first, then
    // the conversion that called it.
    EXPECT_EQ(h.Log().Lines(LogLevel::Error),
              (std::vector<std::string>{"Convert double to int32 failed",
                                        "Convert TimeSpan to seconds (int32) failed"}));
}

// ---- PrimitiveExtensions ---------------------------------------------------------------------

TEST(PrimitiveExtensions, RangeTestsDifferOnlyAtTheEnds) {
    struct Case {
        int32_t value;
        // With ends 5 and 10, r0 leaves out both, r1 takes in only 5, r2 takes in only 10 and r3
        // takes in both. Only the rows for 5 and 10 tell the four apart.
        bool r0, r1, r2, r3;
    };
    // min 5, max 10
    const Case cases[] = {
        {4, false, false, false, false}, {5, false, true, false, true},    {7, true, true, true, true},
        {10, false, false, true, true},  {11, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PrimitiveExtensions::InRange0(c.value, 5, 10), c.r0);
        EXPECT_EQ(PrimitiveExtensions::InRange1(c.value, 5, 10), c.r1);
        EXPECT_EQ(PrimitiveExtensions::InRange2(c.value, 5, 10), c.r2);
        EXPECT_EQ(PrimitiveExtensions::InRange3(c.value, 5, 10), c.r3);
        float f = static_cast<float>(c.value);
        EXPECT_EQ(PrimitiveExtensions::InRange0(f, 5.0f, 10.0f), c.r0);
        EXPECT_EQ(PrimitiveExtensions::InRange1(f, 5.0f, 10.0f), c.r1);
        EXPECT_EQ(PrimitiveExtensions::InRange2(f, 5.0f, 10.0f), c.r2);
        EXPECT_EQ(PrimitiveExtensions::InRange3(f, 5.0f, 10.0f), c.r3);
    }
}

TEST(PrimitiveExtensions, ConvertsInsideTheOpenBoundsRoundingHalvesToEven) {
    struct Case {
        double d;
        bool ok;
        int32_t i;
    };
    // The bounds apply to the double before rounding, and strictly: 2147483646.6 lies below the
    // upper one and rounds to 2147483647, yet 2147483647.0 is refused though it would fit. The
    // lower end mirrors this with -2147483647.9 and -2147483648.0. NaN must fail as well, and a
    // test for "too small or too large" would let it through, as both comparisons are false.
    const Case cases[] = {
        {2.5, true, 2},
        {3.5, true, 4},
        {-2.5, true, -2},
        {-3.7, true, -4},
        {2147483646.4, true, 2147483646},
        {2147483646.6, true, 2147483647},
        {-2147483647.9, true, -2147483647 - 1},
        {2147483647.0, false, 0},
        {-2147483648.0, false, 0},
        {1e300, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
    };
    for (const auto& c : cases) {
        et::Harness h;
        SCOPED_TRACE(c.d);
        int32_t i = 12345;
        EXPECT_EQ(PrimitiveExtensions::TryConvertToInt32(c.d, i), c.ok);
        EXPECT_EQ(i, c.i);
        EXPECT_EQ(h.Log().Count(LogLevel::Error, "Convert double to int32 failed"), c.ok ? 0 : 1);
    }
}

// ---- LogUtils, ColorUtils, EnumExtensions ----------------------------------------------------

TEST(LogUtils, WritesAColourTagAtTheInformationLevel) {
    et::Harness h;
    LogUtils::Log({1, 0, 0, 0.3f}, "hi");
    // Channels are scaled by 255 and cut, not rounded: 127.5 gives 7F, 171.9 gives AB and 254.745
    // gives FE. Alpha has no place in the tag, so the 0.3 above leaves no trace.
    LogUtils::Log({0.5f, 1.0f / 255.0f * 171.9f, 0.999f, 1}, "mixed");
    EXPECT_EQ(h.Log().Lines(LogLevel::Info),
              (std::vector<std::string>{"<color=#FF0000>hi</color>", "<color=#7FABFE>mixed</color>"}));
}

TEST(ColorUtils, ColoursAreBrightUnlikeTheirNeighbourAndRepeatableFromTheSeed) {
    et::Harness h;
    for (int n : {1, 3, 6, 12}) {
        Random::SetSeed(7);
        std::vector<Color> colors = ColorUtils::GenerateColors(n);
        ASSERT_EQ(colors.size(), static_cast<size_t>(n));
        for (size_t i = 0; i < colors.size(); ++i) {
            const Color& c = colors[i];
            EXPECT_GE(std::max({c.r, c.g, c.b}), 220.0f / 255.0f - 1e-6f);
            EXPECT_EQ(c.a, 1);
            // Each colour is checked against the earlier ones in order, so the last check always holds.
            if (i > 0) {
                // The value works as a distance, larger meaning less alike, so the check is a
                // lower bound.
                EXPECT_GE(ColorUtils::ColorSimilarity(c, colors[i - 1]), 0.2f - 1e-6f);
            }
        }
        // Without this second seeding the generator would go on from where the first set left it,
        // and the sets would differ.
        Random::SetSeed(7);
        EXPECT_EQ(ColorUtils::GenerateColors(n), colors);
    }
    EXPECT_TRUE(ColorUtils::GenerateColors(0).empty());
}

TEST(ColorUtils, CrowdedSetsStillEnd) {
    et::Harness h;
    // Only the count is checked: among 200 colours there may be no place left 0.2 away from the
    // others, so the search must give up at some point rather than loop for ever.
    EXPECT_EQ(ColorUtils::GenerateColors(200).size(), 200u);
}

TEST(ColorUtils, HsvConversionHitsThePrimaries) {
    struct Case {
        float h, s, v;
        Color c;
    };
    // Hue is a fraction of a full turn and wraps: 1.0 is red again, and 1.5 is the cyan of 0.5,
    // here at value 0.8. The lowest channel is v * (1 - s), so s 0.5 with v 1 leaves 0.5 in red.
    const Case cases[] = {
        {0, 1, 1, {1, 0, 0, 1}},          {1.0f / 3, 1, 1, {0, 1, 0, 1}}, {2.0f / 3, 1, 1, {0, 0, 1, 1}},
        {0.5f, 0.5f, 1, {0.5f, 1, 1, 1}}, {1.0f, 1, 1, {1, 0, 0, 1}},     {1.5f, 1, 0.8f, {0, 0.8f, 0.8f, 1}},
    };
    for (const auto& c : cases) {
        Color got = ColorUtils::HsvToRgb(c.h, c.s, c.v);
        EXPECT_NEAR(got.r, c.c.r, 1e-5f) << c.h;
        EXPECT_NEAR(got.g, c.c.g, 1e-5f) << c.h;
        EXPECT_NEAR(got.b, c.c.b, 1e-5f) << c.h;
    }
}

enum class Speed : int32_t { Slow = 0, Fast = 1, Unnamed = 5 };
// Null sends GetDescription on to the registered name, as for Slow. Unnamed is not registered
// either, so its number is the text.
const char* Describe(Speed s) {
    return s == Speed::Fast ? "Runs at full speed" : nullptr;
}
static EnumRegistration<Speed> speedEnum("UtilsTestSpeed", {{"Slow", 0}, {"Fast", 1}});
enum class Plain : int32_t { One = 1 };
static EnumRegistration<Plain> plainEnum("UtilsTestPlain", {{"One", 1}});

TEST(EnumExtensions, DescriptionOrElseTheValueName) {
    EXPECT_EQ(EnumExtensions::GetDescription(Speed::Fast), "Runs at full speed");
    EXPECT_EQ(EnumExtensions::GetDescription(Speed::Slow), "Slow");
    EXPECT_EQ(EnumExtensions::GetDescription(Plain::One), "One");
    EXPECT_EQ(EnumExtensions::GetDescription(Speed::Unnamed), "5");
}

}  // namespace
