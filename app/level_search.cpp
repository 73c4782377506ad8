#include "app/level_search.h"

#include <algorithm>
#include <deque>
#include <optional>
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

// What one action did from one state: seen by playing it, or inferred from the same action one
// state earlier when the action that led here left everything it touches alone.
struct Effect {
    Outcome outcome = Outcome::Playing;
    bool timedOut = false;
    ActionFrames frames;
    std::vector<StateEntry> removed, added;  // lines of the look that went and came
    std::map<std::string, long> counters;    // counter (object and facet) -> how much it moved
    std::set<std::string> touches;           // objects it changed, named, or found under its points
    std::set<std::string> after;             // the actions offered afterwards
    std::vector<StateEntry> entries;         // the state it led to
    bool Changes() const { return !removed.empty() || !added.empty() || !counters.empty(); }
    bool Calm() const { return outcome == Outcome::Playing && !timedOut; }
};

std::string CounterId(const StateEntry& e) {
    return e.object + " " + e.facet;
}

// Whether a counter moved from `from` by `delta` reaches (or passes) the value that calls its list.
bool Fires(long from, long delta, long fireAt) {
    const long to = from + delta;
    return to == fireAt || (from < fireAt) != (to < fireAt);
}

Effect Difference(const std::vector<StateEntry>& before, const std::vector<StateEntry>& after) {
    Effect e;
    std::map<std::string, const StateEntry*> counters;
    for (const auto& entry : before)
        if (entry.counter) counters.emplace(CounterId(entry), &entry);
    std::set<std::string> beforeTexts, afterTexts;
    for (const auto& entry : before) beforeTexts.insert(entry.text);
    for (const auto& entry : after) afterTexts.insert(entry.text);
    std::set<std::string> counted;
    for (const auto& entry : after) {
        if (beforeTexts.count(entry.text)) continue;
        if (entry.counter) {
            auto it = counters.find(CounterId(entry));
            if (it != counters.end() && it->second->fireAt == entry.fireAt) {
                e.counters[CounterId(entry)] = entry.value - it->second->value;
                counted.insert(it->second->text);
                continue;
            }
        }
        e.added.push_back(entry);
    }
    for (const auto& entry : before)
        if (!afterTexts.count(entry.text) && !counted.count(entry.text)) e.removed.push_back(entry);
    for (const auto& entry : e.removed)
        if (!entry.counter) e.touches.insert(entry.object);
    for (const auto& entry : e.added)
        if (!entry.counter) e.touches.insert(entry.object);
    return e;
}

// The state `effect` leads to from `entries`, or nothing when it cannot be told without playing:
// a line it changes is not there, or a counter would call its list.
std::optional<std::vector<StateEntry>> Apply(const std::vector<StateEntry>& entries, const Effect& effect) {
    std::vector<StateEntry> out;
    std::set<std::string> gone;
    for (const auto& entry : effect.removed) gone.insert(entry.text);
    size_t removed = 0;
    size_t moved = 0;
    for (const auto& entry : entries) {
        if (gone.count(entry.text)) {
            ++removed;
            continue;
        }
        if (entry.counter) {
            auto it = effect.counters.find(CounterId(entry));
            if (it != effect.counters.end()) {
                if (Fires(entry.value, it->second, entry.fireAt)) return std::nullopt;
                out.push_back(StateEntry::Counter(entry.object, entry.facet, entry.value + it->second, entry.fireAt));
                ++moved;
                continue;
            }
        }
        out.push_back(entry);
    }
    if (removed != gone.size() || moved != effect.counters.size()) return std::nullopt;
    for (const auto& entry : effect.added) out.push_back(entry);
    std::sort(out.begin(), out.end(), [](const StateEntry& a, const StateEntry& b) { return a.text < b.text; });
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i].text == out[i - 1].text) return std::nullopt;
    return out;
}

bool Disjoint(const std::set<std::string>& a, const std::set<std::string>& b) {
    for (const auto& x : a)
        if (b.count(x)) return false;
    return true;
}

// An action taken before others whose orders with it were left out, though those others together
// could make a counter call its list: what the list then does must leave the action alone.
struct Owed {
    Action chosen;
    std::set<std::string> touches;   // of the chosen action
    std::set<std::string> counters;  // that the others could fire
};

struct Node {
    std::string key;
    int parent = -1;
    Action action;  // the action from the parent
    ActionFrames frames;
    int depth = 0;
    Outcome outcome = Outcome::Playing;
    bool expanded = false;   // every action from here was tried
    bool predicted = false;  // its state was foreseen, not yet seen
    bool searchable = true;  // false: it did not come to rest, so it is not searched further
    std::vector<int> next;
    // Kept while the search leaves out orders of moves that do not touch each other.
    std::vector<StateEntry> entries;
    std::vector<Action> actions;  // offered here, in the order the player lists them
    std::vector<Effect> effects;  // of each of them
    std::vector<Owed> owed;       // on the way here
    std::vector<StateEntry> counters;  // its counters, for a level that cannot be won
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
        bool started = Restart(error);
        lines_.Take(capture_);
        if (!started) {
            lines_.Add(error);
            report_.problems = lines_.Lines();
            return report_;
        }
        report_.started = true;
        report_.startFrames = player_.StartFrames();
        items_ = player_.ItemObjects();
        if (player_.RestTimedOut()) lines_.Add(NoRest({}));
        std::vector<StateEntry> entries = player_.StateEntries();
        Add(-1, {}, {}, player_.CurrentOutcome(), player_.RestTimedOut(), std::move(entries));
        for (size_t at = 0; at < queue_.size(); ++at) {
            int n = queue_[at];
            if (nodes_[static_cast<size_t>(n)].depth >= limits_.maxActions) continue;
            if (nodes_.size() >= limits_.maxStates) break;
            Expand(n);
            lines_.Take(capture_);
            if (limits_.progress) limits_.progress({nodes_.size(), nodes_[static_cast<size_t>(n)].depth});
            if (mispredicted_) break;
        }
        Conclude();
        if (reduced_ && !mispredicted_ && report_.winnable) CheckWin();
        report_.problems = lines_.Lines();
        return report_;
    }

    // Whether the orders that the search left out may hold what it would report: a reduced search
    // vouches only for a level that it found winnable with nothing else to say, and only when
    // every state it foresaw was there when it came.
    bool NeedsWholeSearch() const {
        if (!reduced_) return false;
        return mispredicted_ || !report_.winnable || !report_.complete || !report_.losingMoves.empty() ||
               !report_.deadEnds.empty() || report_.deadEndStates > 0 || !report_.problems.empty();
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

    bool Restart(std::string& error) {
        played_.clear();
        return player_.Restart(error);
    }

    ActionFrames Perform(const Action& a) {
        played_.push_back(a);
        return player_.Perform(a);
    }

    // Brings the level to a state: from where it is when the actions played since the last start
    // lead on to it, else from a fresh start; false (noted) when it leads elsewhere.
    bool Reach(int n) {
        std::vector<Action> path = PathTo(n);
        const bool onTheWay =
            played_.size() <= path.size() && std::equal(played_.begin(), played_.end(), path.begin());
        size_t from = played_.size();
        if (!onTheWay) {
            std::string error;
            if (!Restart(error)) {
                lines_.Add(error);
                return false;
            }
            from = 0;
        }
        for (size_t i = from; i < path.size(); ++i) Perform(path[i]);
        if (player_.StateKey() == At(n).key) return true;
        if (At(n).predicted) {
            mispredicted_ = true;
            return false;
        }
        lines_.Add("the same actions led to another state when played again, so the level is not searched past: " +
                   Describe(path));
        return false;
    }

    int Add(int parent, const Action& action, ActionFrames frames, Outcome outcome, bool timedOut,
            std::vector<StateEntry> entries, bool predicted = false) {
        std::string key = outcome == Outcome::Won    ? kWonKey
                          : outcome == Outcome::Lost ? kLostKey
                                                     : LevelPlayer::KeyOf(entries);
        if (auto it = index_.find(key); it != index_.end()) return it->second;
        Node node;
        node.key = key;
        node.parent = parent;
        node.action = action;
        node.frames = frames;
        node.depth = parent < 0 ? 0 : At(parent).depth + 1;
        node.outcome = outcome;
        node.searchable = !timedOut;
        node.predicted = predicted;
        for (const auto& entry : entries)
            if (entry.counter) node.counters.push_back(entry);
        if (limits_.reduce) node.entries = std::move(entries);
        int id = static_cast<int>(nodes_.size());
        index_.emplace(std::move(key), id);
        nodes_.push_back(std::move(node));
        if (outcome == Outcome::Playing && !timedOut) queue_.push_back(id);
        return id;
    }

    static std::set<std::string> Names(const std::vector<Action>& actions) {
        std::set<std::string> out;
        for (const auto& a : actions) out.insert(a.Describe());
        return out;
    }

    // What the action found in state n's list at `i` does, played from n.
    Effect Observe(int n, size_t i, const std::set<std::string>& reads) {
        Effect e;
        const Action a = At(n).actions[i];
        e.frames = Perform(a);
        e.outcome = player_.CurrentOutcome();
        e.timedOut = player_.RestTimedOut();
        if (e.outcome != Outcome::Playing) return e;
        std::vector<StateEntry> after = player_.StateEntries();
        if (limits_.reduce) {
            Effect d = Difference(At(n).entries, after);
            d.outcome = e.outcome;
            d.timedOut = e.timedOut;
            d.frames = e.frames;
            e = std::move(d);
            e.touches.insert(reads.begin(), reads.end());
            e.after = Names(player_.Actions());
        }
        e.entries = std::move(after);
        return e;
    }

    // Two actions of one state that neither touch nor switch off each other: either order leads to
    // the same state, and each does after the other what it does here.
    static bool Independent(const Action& x, const Effect& ex, const Action& y, const Effect& ey) {
        if (x.kind == Action::Kind::Button || y.kind == Action::Kind::Button) return false;
        if (!ex.Calm() || !ey.Calm() || !ex.Changes() || !ey.Changes()) return false;
        return Disjoint(ex.touches, ey.touches) && ex.after.count(y.Describe()) && ey.after.count(x.Describe());
    }

    // The effect of action `a` in state n (reached from its parent by an action independent of `a`
    // there), from what `a` did in the parent; false when that is not enough to tell.
    bool Infer(int n, const Action& a, Effect& out) {
        const Node& node = At(n);
        if (node.parent < 0) return false;
        const Node& parent = nodes_[static_cast<size_t>(node.parent)];
        const auto find = [&](const Action& x) -> int {
            for (size_t i = 0; i < parent.actions.size(); ++i)
                if (parent.actions[i].Describe() == x.Describe()) return static_cast<int>(i);
            return -1;
        };
        const int came = find(node.action), mine = find(a);
        if (came < 0 || mine < 0 || static_cast<size_t>(came) >= parent.effects.size() ||
            static_cast<size_t>(mine) >= parent.effects.size())
            return false;
        const Effect& before = parent.effects[static_cast<size_t>(mine)];
        // An action that changes nothing may have been refused (a full item bar); only a drop on
        // nothing is known to do nothing whatever else has happened.
        if (!before.Changes()) {
            if (a.kind != Action::Kind::DragToNothing || !before.Calm()) return false;
        } else if (!Independent(node.action, parent.effects[static_cast<size_t>(came)], a, before)) {
            return false;
        }
        std::optional<std::vector<StateEntry>> entries = Apply(node.entries, before);
        if (!entries) return false;
        out = before;
        out.entries = std::move(*entries);
        // What it offers afterwards: what is offered here, less what it took away, with what it added.
        std::set<std::string> here = Names(node.actions), there = Names(parent.actions);
        std::set<std::string> after;
        for (const auto& name : here)
            if (!there.count(name) || before.after.count(name)) after.insert(name);
        for (const auto& name : before.after)
            if (!there.count(name)) after.insert(name);
        out.after = std::move(after);
        return true;
    }

    // The one action whose orders with the others need not be searched: the first that changes
    // anything, when every action here changes nothing or stays apart from all the others, no
    // action offers one that is not offered here, nothing ends or stalls, and nothing is hidden
    // under what the actions touch. -1: search them all. `fired`: the counters that the others
    // together bring to call their lists; what those lists do is checked when it happens (Owed).
    int Alone(int n, const std::vector<std::string>& covering, std::set<std::string>& fired) {
        const Node& node = At(n);
        std::vector<size_t> moving;
        const std::set<std::string> here = Names(node.actions);
        for (size_t i = 0; i < node.actions.size(); ++i) {
            const Effect& e = node.effects[i];
            if (node.actions[i].kind == Action::Kind::Button || !e.Calm()) return -1;
            for (const auto& name : e.after)
                if (!here.count(name)) return -1;
            if (e.Changes()) moving.push_back(i);
        }
        if (moving.size() < 2) return -1;
        for (size_t x = 0; x < moving.size(); ++x) {
            const Effect& ex = node.effects[moving[x]];
            for (const auto& o : covering)
                if (ex.touches.count(o)) return -1;
            for (size_t y = x + 1; y < moving.size(); ++y)
                if (!Independent(node.actions[moving[x]], ex, node.actions[moving[y]], node.effects[moving[y]]))
                    return -1;
        }
        // The others together, each once (one that can be done again could count on for ever).
        std::map<std::string, long> counted;
        for (size_t x = 1; x < moving.size(); ++x) {
            const Effect& e = node.effects[moving[x]];
            if (e.counters.empty()) continue;
            if (e.after.count(node.actions[moving[x]].Describe())) return -1;
            for (const auto& [id, delta] : e.counters) counted[id] += delta;
        }
        const Effect& chosen = node.effects[moving.front()];
        for (const auto& entry : node.entries) {
            if (!entry.counter) continue;
            auto it = counted.find(CounterId(entry));
            if (it == counted.end() || !Fires(entry.value, it->second, entry.fireAt)) continue;
            // The chosen action's own counters it must be searched against.
            if (chosen.counters.count(CounterId(entry))) return -1;
            fired.insert(CounterId(entry));
        }
        return static_cast<int>(moving.front());
    }

    void Expand(int n) {
        if (!Reach(n)) return;
        At(n).actions = player_.Actions();
        const size_t count = At(n).actions.size();
        for (const auto& a : At(n).actions) {
            acted_.insert(a.path);
            if (!a.toPath.empty()) acted_.insert(a.toPath);
        }
        std::vector<std::set<std::string>> reads(count);
        std::vector<std::string> covering;
        if (limits_.reduce) {
            At(n).entries = player_.StateEntries();
            covering = player_.CoveringObjects();
            for (size_t i = 0; i < count; ++i) {
                const Action& a = At(n).actions[i];
                reads[i] = {a.path};
                if (!a.toPath.empty()) reads[i].insert(a.toPath);
                for (auto& o : player_.ObjectsAt(a.from)) reads[i].insert(std::move(o));
                if (a.kind != Action::Kind::Tap && a.kind != Action::Kind::Button)
                    for (auto& o : player_.ObjectsAt(a.to)) reads[i].insert(std::move(o));
            }
        }
        std::vector<Effect> effects(count);
        std::vector<bool> inferred(count, false);
        for (size_t i = 0; i < count; ++i) {
            const Action a = At(n).actions[i];
            if (limits_.reduce && Infer(n, a, effects[i])) {
                inferred[i] = true;
                continue;
            }
            if (!Reach(n)) return;
            effects[i] = Observe(n, i, reads[i]);
            if (limits_.reduce) Settle(n, effects[i]);
            if (effects[i].timedOut || effects[i].outcome == Outcome::Lost) {
                std::vector<Action> path = PathTo(n);
                path.push_back(a);
                if (effects[i].timedOut) lines_.Add(NoRest(path));
                if (effects[i].outcome == Outcome::Lost && losing_.insert(a.Describe()).second)
                    report_.losingMoves.push_back(path);
            }
        }
        At(n).effects = std::move(effects);
        std::set<std::string> fired;
        int alone = limits_.reduce ? Alone(n, covering, fired) : -1;
        for (size_t i = 0; i < count; ++i) {
            const Effect& e = At(n).effects[i];
            // The others' orders with it are searched from where it leads.
            if (alone >= 0 && static_cast<size_t>(alone) != i && e.Changes()) {
                reduced_ = true;
                continue;
            }
            const size_t before = nodes_.size();
            int child = Add(n, At(n).actions[i], e.frames, e.outcome, e.timedOut, e.entries, inferred[i]);
            At(n).next.push_back(child);
            if (limits_.reduce && nodes_.size() > before) {
                At(child).owed = At(n).owed;
                if (alone >= 0 && !fired.empty()) At(child).owed.push_back({At(n).actions[i], e.touches, fired});
            }
        }
        At(n).expanded = true;
        if (!limits_.reduce) {
            At(n).actions.clear();
            At(n).effects.clear();
        }
    }

    // A counter that the actions left for later could have fired by themselves fired here: what
    // its list did must not have ended the level short of a win, offered anything new, or touched
    // an action taken before them.
    void Settle(int n, const Effect& e) {
        const Node& node = At(n);
        const std::set<std::string> here = Names(node.actions);
        for (const Owed& owed : node.owed) {
            bool fires = false;
            for (const auto& entry : node.entries)
                if (entry.counter && owed.counters.count(CounterId(entry))) {
                    auto it = e.counters.find(CounterId(entry));
                    if (it != e.counters.end() && Fires(entry.value, it->second, entry.fireAt)) fires = true;
                }
            if (!fires || e.outcome == Outcome::Won) continue;
            bool apart = e.Calm() && Disjoint(e.touches, owed.touches);
            for (const auto& name : e.after)
                if (!here.count(name)) apart = false;
            if (!apart) mispredicted_ = true;
        }
    }

    // The shortest win of a reduced search is played once more from the start: it must win, and
    // the frames it takes are those it took (not those foreseen). And where the actions left for
    // later could have fired a counter by themselves, the win without the action taken first must
    // not win too (it would be shorter).
    void CheckWin() {
        std::string error;
        if (!Restart(error)) {
            mispredicted_ = true;
            return;
        }
        for (Step& step : report_.shortestWin) step.frames = Perform(step.action);
        if (player_.CurrentOutcome() != Outcome::Won) mispredicted_ = true;
        int last = -1;
        for (size_t n = 0; n < nodes_.size() && last < 0; ++n)
            if (nodes_[n].outcome == Outcome::Won) last = nodes_[n].parent;
        for (const Owed& owed : last >= 0 ? At(last).owed : std::vector<Owed>{}) {
            if (mispredicted_) break;
            if (!Restart(error)) {
                mispredicted_ = true;
                break;
            }
            bool skipped = false;
            for (const Step& step : report_.shortestWin) {
                if (!skipped && step.action == owed.chosen) {
                    skipped = true;
                    continue;
                }
                Perform(step.action);
                if (player_.CurrentOutcome() != Outcome::Playing) break;
            }
            if (player_.CurrentOutcome() == Outcome::Won) mispredicted_ = true;
        }
        lines_.Take(capture_);
    }

    // For a level that cannot be won: the counters short at the deepest states, the items never
    // acted on.
    void Why() {
        int deepest = 0;
        for (const Node& node : nodes_)
            if (node.outcome == Outcome::Playing) deepest = std::max(deepest, node.depth);
        report_.deepest = deepest;
        const std::vector<StateEntry>& start = nodes_.front().counters;
        std::map<std::string, ShortCondition> best;
        std::vector<std::string> order;
        for (const Node& node : nodes_) {
            if (node.outcome != Outcome::Playing || node.depth != deepest) continue;
            for (const auto& c : node.counters) {
                ShortCondition s{c.object, c.facet.ends_with("parts"), 0, 0};
                if (s.parts) {
                    s.met = c.value;
                    s.of = c.fireAt;
                } else {
                    auto first = std::find_if(start.begin(), start.end(),
                                              [&](const StateEntry& e) { return CounterId(e) == CounterId(c); });
                    s.of = first != start.end() ? first->value : c.value;
                    s.met = s.of - c.value;
                }
                auto [it, added] = best.try_emplace(CounterId(c), s);
                if (added) order.push_back(CounterId(c));
                else if (s.met > it->second.met) it->second = s;
            }
        }
        for (const auto& id : order) {
            const ShortCondition& s = best.at(id);
            if (s.met < s.of) report_.shortConditions.push_back(s);
        }
        for (const auto& item : items_)
            if (!acted_.count(item)) report_.unreached.push_back(item);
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
            unknown[n] = node.outcome == Outcome::Playing && !node.expanded;
            if (unknown[n]) report_.complete = false;
        }
        if (firstWin >= 0) {
            report_.winnable = true;
            std::vector<int> way;
            for (int n = firstWin; At(n).parent >= 0; n = At(n).parent) way.push_back(n);
            for (auto it = way.rbegin(); it != way.rend(); ++it) report_.shortestWin.push_back({At(*it).action, At(*it).frames});
        }
        if (firstWin < 0) Why();
        std::vector<bool> canWin = Reaching(won), mayWin = Reaching(unknown);
        auto dead = [&](size_t n) {
            return nodes_[n].outcome == Outcome::Playing && nodes_[n].expanded && !canWin[n] && !mayWin[n];
        };
        for (size_t n = 0; n < count; ++n) {
            if (!dead(n)) continue;
            ++report_.deadEndStates;
            // Only where a player could still have won one action earlier: the move that strands them.
            int parent = nodes_[n].parent;
            if (parent >= 0 && !dead(static_cast<size_t>(parent))) report_.deadEnds.push_back(PathTo(static_cast<int>(n)));
        }
    }

    engine::LogCapture capture_;  // before the player: it hears the level from its first frame
    LevelPlayer player_;
    SearchLimits limits_;
    std::vector<Action> played_;  // since the last start
    std::vector<std::string> items_;  // every object a move could act on
    std::set<std::string> acted_;     // those that some move acted on
    bool reduced_ = false;        // some orders of independent actions were left out
    bool mispredicted_ = false;   // a state foreseen was not there when played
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
    Search search(engine, level, limits);
    LevelReport report = search.Run();
    if (!search.NeedsWholeSearch()) return report;
    SearchLimits whole = limits;
    whole.reduce = false;
    return Search(engine, level, whole).Run();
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
