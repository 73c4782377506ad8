/*
 * Plays `network off` and `network on` through the script parser and runner on a harness, then
 * reads the answer back from the engine's device. The second test stays at the command line, where
 * `--offline` has to be asked for and has to appear in the usage text.
 */
#include <gtest/gtest.h>

#include "app/harness_context.h"
#include "app/options.h"
#include "engine/device/device.h"

namespace app {
namespace {

TEST(DeviceCommands, NetworkOffAndOnOverrideTheRealCheck) {
    engine::testing::HarnessOptions o;
    o.openStore = false;
    engine::testing::Harness h(o);
    ScriptCommands commands = ScriptCommands::Standard();
    std::vector<ScriptLine> script;
    std::string error;
    ASSERT_TRUE(ParseScript("network off\n", commands, script, error)) << error;
    HarnessContext ctx(h);
    RunScript(script, commands, ctx);
    // Both directions are checked, so the result cannot come from the machine's own connection.
    EXPECT_FALSE(h.GetEngine().GetDevice().IsNetworkReachable());
    ASSERT_TRUE(ParseScript("network on\n", commands, script, error)) << error;
    RunScript(script, commands, ctx);
    EXPECT_TRUE(h.GetEngine().GetDevice().IsNetworkReachable());

    // The command takes one argument, on or off, and anything else fails at parsing.
    for (const char* bad : {"network\n", "network maybe\n", "network on off\n"})
        EXPECT_FALSE(ParseScript(bad, commands, script, error)) << bad;
}

TEST(DeviceCommands, OfflineIsARunOption) {
    EXPECT_FALSE(ParseCommandLine({"--headless"}).options.offline);
    ParseResult r = ParseCommandLine({"--headless", "--offline"});
    EXPECT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.options.offline);
    EXPECT_NE(Usage().find("--offline"), std::string::npos);
}

}  // namespace
}  // namespace app
