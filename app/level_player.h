#pragma once
// Plays one level of the game scene in the current engine as a player would, for the solver: it
// starts the level afresh, lists what a player can do at a moment of rest, does one of those
// things through the pointer and runs the world until it is at rest again, and describes the
// state a player sees in a form that two equal states share.

#include <cstdint>
#include <string>
#include <vector>

#include "app/script.h"
#include "engine/core/math.h"
#include "game/gameplay/level_progress.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace app::solve {

// One thing a player does at rest.
struct Action {
    enum class Kind {
        Tap,            // press and release on an item
        Drag,           // a draggable dropped on an object that accepts it
        DragToNothing,  // a draggable dropped where nothing is
        Button,         // a button of an open popup
    };
    Kind kind = Kind::Tap;
    std::string path;    // the object tapped, dragged or pressed
    std::string toPath;  // Drag: the object dropped on
    engine::Vec2 from;   // screen pixels, origin bottom-left
    engine::Vec2 to;     // Drag and DragToNothing: where the pointer lets go
    // Whether a script can name the objects by path (tap-object, drag-object); otherwise it aims
    // at the screen points.
    bool named = true;

    // "tap Level_1/lamp", "drag Level_2/key onto Level_2/door".
    std::string Describe() const;
    // The input script line that does it.
    std::string ScriptLine(double dragSeconds) const;
    bool operator==(const Action&) const = default;
};

enum class Outcome { Playing, Won, Lost };

// One line of what a player sees: an object's look, or one of its counters (the parts an assembly
// has, the conditions a win still wants). A counter is kept apart from the look so that two moves
// that both count on it can be told to leave the rest alone.
struct StateEntry {
    std::string object;  // the object's path
    std::string text;    // the line, unique within a state
    bool counter = false;
    std::string facet;  // counter: which of the object's counters ("#1 wants")
    long value = 0;     // counter: its value now
    long fireAt = 0;    // counter: the value at which it calls its list
    bool operator==(const StateEntry&) const = default;

    // A counter's entry at a value.
    static StateEntry Counter(const std::string& object, const std::string& facet, long value, long fireAt) {
        return {object, object + " " + facet + " " + std::to_string(value) + "/" + std::to_string(fireAt), true, facet,
                value, fireAt};
    }
};

// The frames an action took: the gesture itself, then the world coming to rest (or ending).
struct ActionFrames {
    int64_t gesture = 0;
    int64_t rest = 0;
};

class LevelPlayer final : public ScriptContext {
  public:
    // How long the world may take to come to rest, in frames of the fixed step.
    static constexpr int64_t kMaxRestFrames = 60 * 60;
    static constexpr double kDragSeconds = 0.2;

    // The engine must have the game's core in place (game::BeforeFirstScene).
    LevelPlayer(engine::Engine& engine, game::LevelPosition level);

    // A fresh record at the level, the game scene loaded anew and run to rest. False with the
    // reason when the level does not start.
    bool Restart(std::string& error);
    // The frames the last Restart took until its level was at rest.
    int64_t StartFrames() const { return startFrames_; }

    // Does one action and runs until the world is at rest or the level has ended.
    ActionFrames Perform(const Action& action);
    // What a player can do now: nothing once the level has ended.
    std::vector<Action> Actions();
    Outcome CurrentOutcome() const;
    // What a player sees and can do, equal for equal states.
    std::string StateKey() const;
    // The same, line by line, sorted by text; StateKey joins the texts.
    std::vector<StateEntry> StateEntries() const;
    static std::string KeyOf(const std::vector<StateEntry>& entries);
    // The objects whose colliders lie under a screen point (what an action there may read).
    std::vector<std::string> ObjectsAt(engine::Vec2 screen) const;
    // The objects drawn over items that the pointer cannot reach now: moving one of them away may
    // offer a move that no single action offers.
    std::vector<std::string> CoveringObjects();
    // Every object of the level that a move can act on (tapped, dragged or dropped on), on or off.
    std::vector<std::string> ItemObjects() const;
    // Whether the last Restart or Perform stopped waiting for rest after kMaxRestFrames.
    bool RestTimedOut() const { return restTimedOut_; }

    // ScriptContext: a script played on the level (a hand-written win, say).
    engine::Engine& GetEngine() override { return engine_; }
    bool RunFrame() override;
    double Seconds() override;
    void Quit() override { quit_ = true; }
    bool Ended() const override { return quit_; }

  private:
    void Step();
    // Runs frames until two frames in a row have no work in flight; returns the frames run.
    int64_t RunToRest();
    bool AtRest() const;
    void AddItemActions(std::vector<Action>& out);
    void AddButtonActions(std::vector<Action>& out);
    // A screen point where a drop meets no collider but the dragged item's own.
    bool EmptyPoint(const engine::SceneObject& dragged, engine::Vec2& out) const;

    engine::Engine& engine_;
    game::LevelPosition level_;
    int64_t startFrames_ = 0;
    bool restTimedOut_ = false;
    bool quit_ = false;
};

}  // namespace app::solve
