// Script command of drawing: `shot FILE` writes a PNG of the current frame (a relative FILE below
// the data folder) and logs where it went.
#include "app/script.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"

namespace app {

static void AddShotCommands(ScriptCommands& commands) {
    commands.Add({"shot", "shot FILE",
                  [](const std::vector<std::string>& a) { return ExpectCount(a, 1, "shot"); },
                  [](const std::vector<std::string>& a, ScriptContext& ctx) {
                      engine::WriteScreenshot(ctx.GetEngine(), a[0]);
                  }});
}

static ScriptCommandSet shotCommands(AddShotCommands);

}  // namespace app
