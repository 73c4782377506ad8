/*
 * Searches a level breadth first by really playing it, and turns the graph of states into a report
 * and a replayable script. The player cannot step back, so each try restarts the level and replays
 * the actions that lead to the state. New states join a queue under a text key, while known ones
 * only gain another edge. When the queue or the limits run out, the graph is walked backwards from
 * wins and from unexplored states to tell real dead ends from open questions.
 */
#include "app/level_search.h"

#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "app/level_name.h"
#include "engine/core/log.h"

namespace app::solve {

namespace {

// Every won state is one state, and so is every lost one: the level is over either way.
const std::string kWonKey = "won";
// Neither word can collide with a played state's key, because a non-empty StateKey ends in a
// newline.
const std::string kLostKey = "lost";

// One state of the graph. The parent is the state it was first found from, so following parents
// gives a way with the fewest actions; next holds the outcome of each tried action and may repeat
// a state or point back to an earlier one.
struct Node {
    std::string key;
    int parent = -1;
    Action action;  // the action from the parent
    ActionFrames frames;
    int depth = 0;
    Outcome outcome = Outcome::Playing;
    bool expanded = false;   // every action from here was tried
    bool searchable = true;  // false: it did not come to rest, so it is not searched further
    std::vector<int> next;
};

// The lines the game logged while the level was played, each once with how often it came.
class LogLines {
  public:
    void Take(engine::LogCapture& log) {
        for (const auto& e : log.Entries()) {
            if (e.level == engine::LogLevel::Info) continue;
            std::string line = std::string("[") + engine::LogLevelName(e.level) + "] " + e.text;
            auto [it, added] = counts_.try_emplace(line, 0);
            // The map sorts by text, so the order of first appearance is kept separately for the
            // report.
            if (added) order_.push_back(line);
            ++it->second;
        }
        // Emptied after reading, so the next call does not count the same entries again.
        log.Clear();
    }
    void Add(const std::string& line) {
        auto [it, added] = counts_.try_emplace(line, 0);
        if (added) order_.push_back(line);
        ++it->second;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& line : order_) {
            int n = counts_.at(line);
            out.push_back(n > 1 ? line + " (" + std::to_string(n) + " times)" : line);
        }
        return out;
    }

  private:
    std::map<std::string, int> counts_;
    std::vector<std::string> order_;
};

std::string Describe(const std::vector<Action>& actions) {
    if (actions.empty()) return "at the start";
    std::string s;
    for (const Action& a : actions) s += (s.empty() ? "" : ", ") + a.Describe();
    return s;
}

class Search {
  public:
    Search(engine::Engine& engine, game::LevelPosition level, const SearchLimits& limits)
        : player_(engine, level), limits_(limits) {
        report_.level = level;
    }

    LevelReport Run() {
        std::string error;
        bool started = player_.Restart(error);
        lines_.Take(capture_);
        if (!started) {
            lines_.Add(error);
            report_.problems = lines_.Lines();
            return report_;
        }
        report_.started = true;
        report_.startFrames = player_.StartFrames();
        // An empty path makes the message speak of the start instead of listing actions.
        if (player_.RestTimedOut()) lines_.Add(NoRest({}));
        Add(-1, {}, {}, player_.CurrentOutcome(), player_.RestTimedOut());
        // Expand appends to queue_ while this loop runs, so it goes by index and reads the size
        // anew each time. Ids are queued in order of discovery, which keeps shallower states ahead
        // of deeper ones.
        for (size_t at = 0; at < queue_.size(); ++at) {
            int n = queue_[at];
            if (nodes_[static_cast<size_t>(n)].depth >= limits_.maxActions) continue;
            // Tested only between expansions, so the last one can push the count past maxStates by
            // the new states it finds.
            if (nodes_.size() >= limits_.maxStates) break;
            Expand(n);
            lines_.Take(capture_);
        }
        Conclude();
        report_.problems = lines_.Lines();
        return report_;
    }

  private:
    // The reference lasts only until nodes_ grows, so callers look the node up again after an Add.
    Node& At(int n) { return nodes_[static_cast<size_t>(n)]; }

    std::vector<Action> PathTo(int n) {
        std::vector<Action> path;
        for (; At(n).parent >= 0; n = At(n).parent) path.push_back(At(n).action);
        return {path.rbegin(), path.rend()};
    }

    std::string NoRest(const std::vector<Action>& path) {
        return "the level does not come to rest within " +
               std::to_string(LevelPlayer::kMaxRestFrames / 60) + " seconds " +
               (path.empty() ? "after it starts" : "after: " + Describe(path));
    }

    // Starts afresh and replays the way to a state; false (noted) when it leads elsewhere.
    bool Reach(int n) {
        std::string error;
        if (!player_.Restart(error)) {
            lines_.Add(error);
            return false;
        }
        std::vector<Action> path = PathTo(n);
        for (const Action& a : path) player_.Perform(a);
        // Comparing keys guards against a level that plays differently from one run to the next;
        // trying actions from a wrong state would record false edges.
        if (player_.StateKey() == At(n).key) return true;
        lines_.Add("the same actions led to another state when played again, so the level is not searched past: " +
                   Describe(path));
        return false;
    }

    int Add(int parent, const Action& action, ActionFrames frames, Outcome outcome, bool timedOut) {
        std::string key = outcome == Outcome::Won    ? kWonKey
                          : outcome == Outcome::Lost ? kLostKey
                                                     : player_.StateKey();
        // A known state keeps its first parent and depth. As states are expanded by rising depth,
        // a later way to it is never shorter.
        if (auto it = index_.find(key); it != index_.end()) return it->second;
        Node node;
        node.key = key;
        node.parent = parent;
        node.action = action;
        node.frames = frames;
        node.depth = parent < 0 ? 0 : At(parent).depth + 1;
        node.outcome = outcome;
        node.searchable = !timedOut;
        int id = static_cast<int>(nodes_.size());
        index_.emplace(std::move(key), id);
        nodes_.push_back(std::move(node));
        // Ended levels and states that never settled stay in the graph but are not expanded.
        if (outcome == Outcome::Playing && !timedOut) queue_.push_back(id);
        return id;
    }

    void Expand(int n) {
        if (!Reach(n)) return;
        std::vector<Action> actions = player_.Actions();
        for (size_t i = 0; i < actions.size(); ++i) {
            // The first action uses the state reached above; each later one needs a new replay,
            // because Perform has moved the level on. A failed replay leaves the state unexpanded,
            // so it counts as unknown later.
            if (i > 0 && !Reach(n)) return;
            const Action& a = actions[i];
            ActionFrames frames = player_.Perform(a);
            Outcome outcome = player_.CurrentOutcome();
            bool timedOut = player_.RestTimedOut();
            std::vector<Action> path;
            if (timedOut || outcome == Outcome::Lost) {
                path = PathTo(n);
                path.push_back(a);
            }
            if (timedOut) lines_.Add(NoRest(path));
            // Keyed by the action's description alone: a move that loses from several states is
            // reported once, with the first path found.
            if (outcome == Outcome::Lost && losing_.insert(a.Describe()).second) report_.losingMoves.push_back(path);
            int child = Add(n, a, frames, outcome, timedOut);
            // Recorded for known states too, since parent links alone would miss other routes to a
            // win.
            At(n).next.push_back(child);
        }
        At(n).expanded = true;
    }

    // Marks every state from which one of `from` can be reached.
    std::vector<bool> Reaching(const std::vector<bool>& from) {
        std::vector<std::vector<int>> back(nodes_.size());
        for (size_t n = 0; n < nodes_.size(); ++n)
            for (int next : nodes_[n].next) back[static_cast<size_t>(next)].push_back(static_cast<int>(n));
        // The starting states count as reaching themselves. A state is marked before it is queued,
        // so loops in the graph cannot queue it twice.
        std::vector<bool> reach = from;
        std::deque<int> todo;
        for (size_t n = 0; n < from.size(); ++n)
            if (from[n]) todo.push_back(static_cast<int>(n));
        while (!todo.empty()) {
            int n = todo.front();
            todo.pop_front();
            for (int before : back[static_cast<size_t>(n)])
                if (!reach[static_cast<size_t>(before)]) {
                    reach[static_cast<size_t>(before)] = true;
                    todo.push_back(before);
                }
        }
        return reach;
    }

    void Conclude() {
        const size_t count = nodes_.size();
        report_.states = count;
        std::vector<bool> won(count), unknown(count);
        int firstWin = -1;
        for (size_t n = 0; n < count; ++n) {
            const Node& node = nodes_[n];
            won[n] = node.outcome == Outcome::Won;
            if (won[n] && firstWin < 0) firstWin = static_cast<int>(n);
            // Covers states cut off by the limits, by a failed replay or by a rest timeout; one of
            // them is enough to make the report incomplete.
            unknown[n] = node.outcome == Outcome::Playing && !node.expanded;
            if (unknown[n]) report_.complete = false;
        }
        if (firstWin >= 0) {
            report_.winnable = true;
            std::vector<int> way;
            // Stops at the root, which no action led to. A level already won at the start is
            // therefore winnable with an empty list of steps.
            for (int n = firstWin; At(n).parent >= 0; n = At(n).parent) way.push_back(n);
            for (auto it = way.rbegin(); it != way.rend(); ++it) report_.shortestWin.push_back({At(*it).action, At(*it).frames});
        }
        std::vector<bool> canWin = Reaching(won), mayWin = Reaching(unknown);
        auto dead = [&](size_t n) {
            // Dead only when proven: every action was tried, and no route leads to a win or to an
            // unknown state, which might still hide one.
            return nodes_[n].outcome == Outcome::Playing && nodes_[n].expanded && !canWin[n] && !mayWin[n];
        };
        for (size_t n = 0; n < count; ++n) {
            if (!dead(n)) continue;
            ++report_.deadEndStates;
            // Only where a player could still have won one action earlier: the move that strands them.
            int parent = nodes_[n].parent;
            // If the start leads to a win and also to A, and A leads only to B and B only to a
            // loss, A and B both count as dead-end states, but only the path to A is reported.
            if (parent >= 0 && !dead(static_cast<size_t>(parent))) report_.deadEnds.push_back(PathTo(static_cast<int>(n)));
        }
    }

    engine::LogCapture capture_;  // before the player: it hears the level from its first frame
    LevelPlayer player_;
    SearchLimits limits_;
    LevelReport report_;
    std::vector<Node> nodes_;
    std::unordered_map<std::string, int> index_;
    // Entries are never removed; Run moves an index along them.
    std::vector<int> queue_;
    std::set<std::string> losing_;
    LogLines lines_;
};

}  // namespace

LevelReport SearchLevel(engine::Engine& engine, game::LevelPosition level, const SearchLimits& limits) {
    return Search(engine, level, limits).Run();
}

std::string WinScript(const LevelReport& report) {
    const std::string name = LevelName(report.level);
    std::string s = "# Level " + name + ": the shortest win that trinkit solve found, " +
                    std::to_string(report.shortestWin.size()) +
                    (report.shortestWin.size() == 1 ? " action" : " actions") +
                    ".\n# Play it with: trinkit --dev --level " + name + " --script FILE\n";
    s += "frames " + std::to_string(report.startFrames) + "\n";
    for (const Step& step : report.shortestWin) {
        // The drag time is the one Perform used, so the script's gestures keep the pace of the
        // search.
        s += step.action.ScriptLine(LevelPlayer::kDragSeconds) + "\n";
        // Waits as many frames as the level took to settle after this action, before the next one
        // begins.
        s += "frames " + std::to_string(step.frames.rest) + "\n";
    }
    return s;
}

}  // namespace app::solve
