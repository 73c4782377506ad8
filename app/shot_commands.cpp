// Script command of drawing: `shot FILE` writes a PNG of the current frame into the data folder
// and logs where it went. FILE is a plain file name: a script, which may come from anywhere, never
// names a place outside the data folder.
#include "app/script.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"

namespace app {

namespace {

// Why `name` is not a plain file name inside the data folder; empty when it is one.
std::string NotAPlainName(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return "shot takes a file name, written in the data folder, not a path: '" + name + "'";
    return {};
}

}  // namespace

static void AddShotCommands(ScriptCommands& commands) {
    commands.Add({"shot", "shot FILE",
                  [](const std::vector<std::string>& a) {
                      std::string why = ExpectCount(a, 1, "shot");
                      return why.empty() ? NotAPlainName(a[0]) : why;
                  },
                  [](const std::vector<std::string>& a, ScriptContext& ctx) -> ScriptStep {
                      engine::WriteScreenshot(ctx.GetEngine(), a[0]);
                      return {};
                  }});
}

static ScriptCommandSet shotCommands(AddShotCommands);

}  // namespace app
