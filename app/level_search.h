#pragma once
// The solver's search of one level: every action a player can take at rest is tried from every
// state reached, breadth first, each state searched once. A state is reached again by starting
// the level afresh and replaying the actions that first led to it, so the search needs nothing
// from the game but playing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/level_player.h"
#include "game/gameplay/level_progress.h"

namespace engine {
class Engine;
}

namespace app::solve {

// How far a search has come: told after every state it searches.
struct SearchProgress {
    size_t states = 0;  // known so far
    int depth = 0;      // actions from the start to the state just searched
};

struct SearchLimits {
    int maxActions = 30;       // no state further from the start is searched
    size_t maxStates = 20000;  // the search stops once it knows this many states
    // Leave out the orders of actions that do not touch each other (one order stands for all);
    // a level for which that finds anything but a plain win is searched whole again.
    bool reduce = true;
    std::function<void(const SearchProgress&)> progress;
};

// An action on the way, with the frames it took.
struct Step {
    Action action;
    ActionFrames frames;
};

// A counter that a win waits on (a win condition's conditions, an assembly's parts), as far as
// the search got it.
struct ShortCondition {
    std::string object;
    bool parts = false;  // an assembly's parts; else a win condition's conditions
    long met = 0;
    long of = 0;
};

struct LevelReport {
    game::LevelPosition level;
    bool started = false;        // false: the level did not start (see problems)
    int64_t startFrames = 0;     // from the scene load until the level was at rest
    bool winnable = false;
    std::vector<Step> shortestWin;
    // The shortest way to each different move that loses; the move is the last action.
    std::vector<std::vector<Action>> losingMoves;
    // The shortest way into each state from which no win can be reached, where the state before it
    // could still be won: the last action is the one that leaves the player stuck.
    std::vector<std::vector<Action>> deadEnds;
    size_t deadEndStates = 0;
    size_t states = 0;
    // False when a limit stopped the search before every state was searched; a level whose win
    // lies further is then not known to be winnable, and states that lead only there are not
    // dead ends.
    bool complete = true;
    // Why a level that cannot be won is not: the counters still short at the deepest states the
    // search reached (each as far as any of those states got it), how many actions deep those
    // lie, and the items that no move ever acted on.
    std::vector<ShortCondition> shortConditions;
    int deepest = 0;
    std::vector<std::string> unreached;
    // What went wrong while playing, each line once with how often it came.
    std::vector<std::string> problems;

    // Whether a designer must look at the level: it cannot be won, or it has a dead end.
    bool Fails() const { return !winnable || !deadEnds.empty(); }
};

// Searches one level in an engine that has the game's core in place.
LevelReport SearchLevel(engine::Engine& engine, game::LevelPosition level, const SearchLimits& limits);

// The input script that plays the shortest win of `report` from the start of the game scene.
std::string WinScript(const LevelReport& report);

}  // namespace app::solve
