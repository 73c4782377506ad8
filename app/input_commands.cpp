// Script commands of the pointer and the screen: press, move, release, tap, drag and scroll at
// screen pixels (origin bottom-left), the same aimed at named objects through the main camera,
// the back key (a phone's back button), and the headless screen size.
#include "app/script.h"
#include "engine/core/log.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/runtime/engine.h"
#include "engine/ui/object_screen_point.h"

namespace app {

namespace {

using Args = std::vector<std::string>;

// Exactly `count` arguments, all of them numbers.
std::string ExpectNumbers(const Args& a, size_t count, const std::string& usage) {
    // The count is tested first, so a wrong number of arguments is reported as such before any
    // text is parsed.
    std::string why = ExpectCount(a, count, usage);
    if (!why.empty()) return why;
    // Stops at the first argument that does not parse: "press 10 abc" gives "press X Y: 'abc' is
    // not a number". An empty result means the arguments are accepted.
    for (const auto& s : a) {
        double v = 0;
        if (!ParseNumber(s, v)) return usage + ": '" + s + "' is not a number";
    }
    return {};
}

// Reads a[at] and a[at + 1] without a bounds test and ignores the parse results, so the command's
// check must have accepted the arguments first.
engine::Vec2 Point(const Args& a, size_t at) {
    double x = 0, y = 0;
    ParseNumber(a[at], x);
    ParseNumber(a[at + 1], y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Same precondition as Point; the value stays a double, which the gesture durations are passed as.
double Number(const Args& a, size_t at) {
    double v = 0;
    ParseNumber(a[at], v);
    return v;
}

// A gesture's frames, as the rest of its command.
ScriptStep Play(engine::input::PointerGesture gesture) {
    // The closure owns its copy of the gesture, so progress outlives this call; mutable lets each
    // Next work on that same copy.
    return [gesture]() mutable { return gesture.Next(); };
}

// Queues its events at once and returns an empty step, unlike Play, whose step goes on producing
// the gesture.
ScriptStep Pointer(engine::InputEvent::Kind kind, engine::Vec2 at) {
    // A press or release is preceded by a move to the same point: "press 100 200" queues a move to
    // (100, 200), then the down event there. A move queues just itself.
    if (kind != engine::InputEvent::Kind::PointerMove)
        engine::input::Push({engine::InputEvent::Kind::PointerMove, at});
    engine::input::Push({kind, at});
    return {};
}

// The screen point of a named object, or an error line naming the command.
bool Aim(const std::string& command, const std::string& path, engine::Vec2& out) {
    std::string error;
    if (engine::ObjectScreenPoint(path, out, error)) return true;
    engine::log::Error(command + ": " + error);
    return false;
}

// Each entry pairs a check, which returns an empty string or the reason for refusal, with the code
// that runs the command. The two share nothing but the argument texts, so the run part parses them
// again.
void AddInputCommands(ScriptCommands& c) {
    using K = engine::InputEvent::Kind;
    c.Add({"press", "press X Y", [](const Args& a) { return ExpectNumbers(a, 2, "press X Y"); },
           [](const Args& a, ScriptContext&) { return Pointer(K::PointerDown, Point(a, 0)); }});
    c.Add({"move", "move X Y", [](const Args& a) { return ExpectNumbers(a, 2, "move X Y"); },
           [](const Args& a, ScriptContext&) { return Pointer(K::PointerMove, Point(a, 0)); }});
    c.Add({"release", "release X Y", [](const Args& a) { return ExpectNumbers(a, 2, "release X Y"); },
           [](const Args& a, ScriptContext&) { return Pointer(K::PointerUp, Point(a, 0)); }});
    c.Add({"tap", "tap X Y", [](const Args& a) { return ExpectNumbers(a, 2, "tap X Y"); },
           [](const Args& a, ScriptContext&) { return Play(engine::input::PointerGesture::Tap(Point(a, 0))); }});
    c.Add({"drag", "drag X1 Y1 X2 Y2 SECONDS",
           [](const Args& a) {
               // The seconds are looked at only once the count is known to be right; otherwise
               // a[4] might not exist.
               std::string why = ExpectNumbers(a, 5, "drag X1 Y1 X2 Y2 SECONDS");
               return why.empty() ? CheckSeconds(a[4], "drag") : why;
           },
           [](const Args& a, ScriptContext&) {
               // For "drag 10 20 300 400 0.5" the start is (10, 20), the end (300, 400) and the
               // duration 0.5.
               return Play(engine::input::PointerGesture::Drag(Point(a, 0), Point(a, 2), Number(a, 4)));
           }});
    c.Add({"scroll", "scroll DY", [](const Args& a) { return ExpectNumbers(a, 1, "scroll DY"); },
           [](const Args& a, ScriptContext&) -> ScriptStep {
               engine::InputEvent e{K::Scroll};
               e.scroll = static_cast<float>(Number(a, 0));
               engine::input::Push(e);
               return {};
           }});
    c.Add({"back", "back", [](const Args& a) { return ExpectCount(a, 0, "back"); },
           [](const Args&, ScriptContext&) -> ScriptStep {
               engine::input::Push({K::Back});
               return {};
           }});
    c.Add({"tap-object", "tap-object PATH",
           [](const Args& a) { return ExpectCount(a, 1, "tap-object PATH"); },
           [](const Args& a, ScriptContext&) -> ScriptStep {
               engine::Vec2 at;
               // The path is resolved when the command runs, not in its check. On failure Aim has
               // already logged the reason, and no gesture is played.
               if (!Aim("tap-object", a[0], at)) return {};
               return Play(engine::input::PointerGesture::Tap(at));
           }});
    c.Add({"drag-object", "drag-object PATH TO-PATH SECONDS",
           [](const Args& a) {
               std::string why = ExpectCount(a, 3, "drag-object PATH TO-PATH SECONDS");
               return why.empty() ? CheckSeconds(a[2], "drag-object") : why;
           },
           [](const Args& a, ScriptContext&) -> ScriptStep {
               engine::Vec2 from, to;
               // Both ends are fixed before the gesture starts, so a target that moves during the
               // drag is not followed. If the first lookup fails the second is skipped, leaving
               // one error line.
               if (!Aim("drag-object", a[0], from) || !Aim("drag-object", a[1], to)) return {};
               return Play(engine::input::PointerGesture::Drag(from, to, Number(a, 2)));
           }});
    c.Add({"size", "size W H",
           [](const Args& a) -> std::string {
               long long w = 0, h = 0;
               // Tested ahead of the general check so that an oversized side gets the message that
               // names the limit.
               if (a.size() == 2 && (WholeAbove(a[0], kMaxScreenSide) || WholeAbove(a[1], kMaxScreenSide)))
                   return "size: a side is at most " + std::to_string(kMaxScreenSide) + " pixels";
               // The size test comes first and guards the indexing; zero and negative sides are
               // refused too.
               if (a.size() != 2 || !ParseWhole(a[0], w) || !ParseWhole(a[1], h) || w <= 0 || h <= 0)
                   return "size needs a width and a height in whole pixels";
               return {};
           },
           [](const Args& a, ScriptContext& ctx) -> ScriptStep {
               long long w = 0, h = 0;
               ParseWhole(a[0], w);
               ParseWhole(a[1], h);
               // The narrowing to int relies on the check having bounded both sides.
               ctx.GetEngine().GetDevice().SetScreenSize(static_cast<int>(w), static_cast<int>(h));
               return {};
           }});
}

// Nothing else here refers to AddInputCommands, so it is through constructing this object at
// static initialisation that the commands are handed over.
ScriptCommandSet inputCommands(AddInputCommands);

}  // namespace

}  // namespace app
