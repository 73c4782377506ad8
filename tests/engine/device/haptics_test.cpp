/*
 * Checks that a haptic request is recorded only while haptics are switched on and its kind is not
 * None, and that a kind can be parsed from its name.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/reflect.h"
#include "engine/device/haptics.h"
#include "engine/testing/testing.h"

namespace engine {
namespace {

TEST(Haptics, PlaysOnlyWhileSwitchedOn) {
    testing::HarnessOptions options;
    options.openStore = false;
    testing::Harness h(options);
    HapticsSystem& haptics = *HapticsSystem::Current();
    EXPECT_FALSE(haptics.HasDevice());  // headless: recorded only
    EXPECT_TRUE(haptics::IsEnabled());
    haptics::Play(HapticKind::Success);
    haptics::Play(HapticKind::None);
    haptics::SetEnabled(false);
    haptics::Play(HapticKind::HeavyImpact);
    haptics::SetEnabled(true);
    haptics::Play(HapticKind::Selection);
    // None and the HeavyImpact sent while switched off leave no entry, so two of the four requests
    // remain, in call order.
    EXPECT_EQ(haptics.Played(), (std::vector<HapticKind>{HapticKind::Success, HapticKind::Selection}));
    HapticKind k{};
    EXPECT_TRUE(EnumParse("SoftImpact", k));
    EXPECT_EQ(k, HapticKind::SoftImpact);
}

}  // namespace
}  // namespace engine
