// Colours from values that are not finite (a NaN or infinite channel, hue or alpha, as a damaged
// value or a runaway sum can produce): every conversion to a byte or a sector stays defined.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/testing/testing.h"
#include "game/common/utils/color_utils.h"
#include "game/common/utils/log_utils.h"

using namespace engine;
using game::ColorUtils;
using game::LogUtils;
namespace et = engine::testing;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(NonFiniteColours, TheLogTagHoldsEachChannelAtAnEndAndNaNAtZero) {
    et::Harness h;
    LogUtils::Log({kNaN, kInf, -kInf, kNaN}, "odd");
    LogUtils::Log({1e30f, -kNaN, 0.5f, 1}, "odder");
    EXPECT_EQ(h.Log().Lines(LogLevel::Info),
              (std::vector<std::string>{"<color=#00FF00>odd</color>", "<color=#FF007F>odder</color>"}));
}

TEST(NonFiniteColours, AHueThatIsNotFiniteIsRed) {
    for (float hue : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(hue);
        EXPECT_EQ(ColorUtils::HsvToRgb(hue, 1, 1), (Color{1, 0, 0, 1}));
        EXPECT_EQ(ColorUtils::HsvToRgb(hue, 0.5f, 0.8f), ColorUtils::HsvToRgb(0, 0.5f, 0.8f));
    }
}

}  // namespace
