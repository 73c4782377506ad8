// Script commands of the device: switching the network off and on, as a player's phone loses
// and finds its connection.
#include "app/script.h"
#include "engine/device/device.h"
#include "engine/runtime/engine.h"

namespace app {

namespace {

void AddDeviceCommands(ScriptCommands& c) {
    c.Add({"network", "network off|on",
           [](const std::vector<std::string>& a) -> std::string {
               if (a.size() != 1 || (a[0] != "off" && a[0] != "on")) return "network needs off or on";
               return {};
           },
           [](const std::vector<std::string>& a, ScriptContext& ctx) -> ScriptStep {
               ctx.GetEngine().GetDevice().SetNetworkOverride(a[0] == "on");
               return {};
           }});
}

ScriptCommandSet deviceCommands(AddDeviceCommands);

}  // namespace

}  // namespace app
