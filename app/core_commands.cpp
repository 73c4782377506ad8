// Script commands of the engine core: time passing and the app's own life cycle.
#include "app/script.h"
#include "engine/runtime/engine.h"

namespace app {

// Each command has a name, a usage text, a check and an action. The check returns an empty string
// for good arguments; the action parses them again without testing the result, so it relies on the
// check having passed. An action returns an empty step when it is done at once, or else a function
// that gives true for as long as the script has to wait.
static void AddCoreCommands(ScriptCommands& commands) {
    commands.Add({"wait", "wait SECONDS",
                  [](const std::vector<std::string>& a) -> std::string {
                      double s = 0;
                      if (a.size() != 1 || !ParseNumber(a[0], s) || s < 0) return "wait needs a number of seconds";
                      return CheckSeconds(a[0], "wait");
                  },
                  [](const std::vector<std::string>& a, ScriptContext& ctx) -> ScriptStep {
                      double s = 0;
                      ParseNumber(a[0], s);
                      // The end is fixed once, when the command starts; the step below just
                      // compares the clock with it.
                      const double until = ctx.Seconds() + s;
                      // The small tolerance absorbs rounding in summed frame times. Ten frames of
                      // 0.1 s can add up to 0.9999999999999999, and `wait 1` would then hold for
                      // an eleventh frame.
                      return [&ctx, until] { return ctx.Seconds() + 1e-9 < until; };
                  }});
    commands.Add({"frames", "frames N",
                  [](const std::vector<std::string>& a) -> std::string {
                      long long n = 0;
                      // Tested before the general check, so that a count that is too large gets a
                      // message with the limit and not "needs a whole number".
                      if (a.size() == 1 && WholeAbove(a[0], kMaxScriptFrames))
                          return "frames: " + a[0] + " is more than a day of frames (" +
                                 std::to_string(kMaxScriptFrames) + ")";
                      if (a.size() != 1 || !ParseWhole(a[0], n) || n < 0) return "frames needs a whole number";
                      return {};
                  },
                  [](const std::vector<std::string>& a, ScriptContext&) -> ScriptStep {
                      long long n = 0;
                      ParseWhole(a[0], n);
                      // The counter lives in the step itself, hence `mutable`. `frames 2` gives
                      // true, true, false, and `frames 0` gives false at the first call.
                      return [n]() mutable { return n-- > 0; };
                  }});
    commands.Add({"pause", "pause", [](const std::vector<std::string>& a) { return ExpectCount(a, 0, "pause"); },
                  [](const std::vector<std::string>&, ScriptContext& ctx) -> ScriptStep {
                      ctx.GetEngine().SendAppPause(true);
                      return {};
                  }});
    commands.Add({"resume", "resume", [](const std::vector<std::string>& a) { return ExpectCount(a, 0, "resume"); },
                  [](const std::vector<std::string>&, ScriptContext& ctx) -> ScriptStep {
                      ctx.GetEngine().SendAppPause(false);
                      return {};
                  }});
    commands.Add({"focus", "focus on|off",
                  [](const std::vector<std::string>& a) -> std::string {
                      if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) return "focus needs on or off";
                      return {};
                  },
                  [](const std::vector<std::string>& a, ScriptContext& ctx) -> ScriptStep {
                      ctx.GetEngine().SendAppFocus(a[0] == "on");
                      return {};
                  }});
    commands.Add({"quit", "quit", [](const std::vector<std::string>& a) { return ExpectCount(a, 0, "quit"); },
                  [](const std::vector<std::string>&, ScriptContext& ctx) -> ScriptStep {
                      ctx.Quit();
                      return {};
                  }});
}

// AddCoreCommands is reached through this static object, which is constructed with it at program
// start; without the object nothing here would add the commands.
static ScriptCommandSet coreCommands(AddCoreCommands);

}  // namespace app
