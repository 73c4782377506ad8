// Rules of the levels: the declared ones exist, each can be won, every receiver can be served, and
// no result sequence starts itself again without a wait.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/content/resources.h"
#include "game/content_check/rules.h"
#include "game/core/config_manager.h"
#include "game/core/data/game_data.h"
#include "game/gameplay/interactable/draggable.h"
#include "game/gameplay/interactable/multiple_receiver.h"
#include "game/gameplay/interactable/receiver.h"
#include "game/gameplay/level_config.h"
#include "game/gameplay/result/callback_result.h"
#include "game/gameplay/result/level_end_results.h"
#include "game/gameplay/result/result_sequence.h"

namespace game::content_check {

// Each entry of LevelAmount is one chapter's level count. Chapter and level are both 0-based in
// the path lookup, and the chapter number shown in the message has 1 added.
void CheckDeclaredLevelsExist(const LoadedContent& content, Report& report) {
    for (const Tree& tree : content.trees) {
        ForEachObject(*tree.tree, [&](const engine::SceneObject& o) {
            for (const ConfigManager* config : o.GetComponents<ConfigManager>()) {
                Place at = content.PlaceOf(*config, tree).Member("LevelAmount");
                for (size_t chapter = 0; chapter < config->LevelAmount.size(); ++chapter) {
                    // A count of 0 or less skips the loop below and is reported by
                    // CheckLevelSetEnds instead.
                    int32_t count = config->LevelAmount[chapter];
                    // A chapter names its first missing level only: the checks then end with the
                    // configurations there are, also for a count far past them (2000000000).
                    for (int32_t level = 0; level < count; ++level) {
                        std::string path = LevelConfig::ResourcePath(static_cast<int32_t>(chapter), level);
                        if (content.resources.LoadResource<LevelConfig>(path)) continue;
                        // For a file the report does not list, the error is counted without
                        // building its message. The break still follows, so a chapter adds one
                        // error at most either way.
                        if (!report.Lists(at.file)) {
                            report.Count(at.file, engine::LogLevel::Error);
                            break;
                        }
                        report.Error(at.Element(chapter),
                                     "chapter " + std::to_string(chapter + 1) + " declares " +
                                         std::to_string(count) +
                                         " levels, but there is no level configuration that loads at resources/" +
                                         path + ".json");
                        break;
                    }
                }
            }
        });
    }
}

// Looks at the counts alone and loads no level. Chapters without levels come first, then the first
// chapter is measured against kFirstChapterLevels, because play returns to it after the last
// chapter.
void CheckLevelSetEnds(const LoadedContent& content, Report& report) {
    for (const Tree& tree : content.trees) {
        ForEachObject(*tree.tree, [&](const engine::SceneObject& o) {
            for (const ConfigManager* config : o.GetComponents<ConfigManager>()) {
                Place at = content.PlaceOf(*config, tree).Member("LevelAmount");
                const std::vector<int32_t>& amount = config->LevelAmount;
                if (amount.empty()) {
                    report.Error(at, "no chapters: the game has no level to play");
                    continue;
                }
                for (size_t chapter = 0; chapter < amount.size(); ++chapter) {
                    if (amount[chapter] >= 1) continue;
                    // Each chapter without levels is an error of its own, so this goes on to the
                    // next chapter rather than ending the loop.
                    if (!report.Lists(at.file)) {
                        report.Count(at.file, engine::LogLevel::Error);
                        continue;
                    }
                    report.Error(at.Element(chapter), "chapter " + std::to_string(chapter + 1) +
                                                          " declares no levels: the game moves on to its "
                                                          "level 1, which does not exist");
                }
                const int32_t first = amount[0];
                if (first < 1) continue;
                // Until the last chapter is done the first chapter counts kFirstChapterLevels levels; a
                // player who finishes the last chapter is sent on to its level kFirstChapterLevels + 1.
                if (first < kFirstChapterLevels) {
                    // With kFirstChapterLevels at 10 and 7 levels declared, passing level 7 leads
                    // to level 8, past the declared ones.
                    report.Error(at.Element(0), "chapter 1 declares " + std::to_string(first) +
                                                    " levels, but it counts as " +
                                                    std::to_string(kFirstChapterLevels) +
                                                    " until the last chapter is done: a player who passes its level " +
                                                    std::to_string(first) + " goes on to level " +
                                                    std::to_string(first + 1) + ", which does not exist");
                } else if (first == kFirstChapterLevels) {
                    // An exact match still lacks the level that follows. With kFirstChapterLevels
                    // at 10, a count of 10 is an error here and 11 is the smallest count that
                    // passes both tests.
                    report.Error(at.Element(0), "chapter 1 declares " + std::to_string(first) +
                                                      " levels: a player who finishes the last chapter is sent on to "
                                                      "chapter 1's level " +
                                                      std::to_string(kFirstChapterLevels + 1) +
                                                      ", which does not exist (the first chapter's levels after its " +
                                                      std::to_string(kFirstChapterLevels) +
                                                      "th open once the last chapter is done)");
                }
            }
        });
    }
}

namespace {

// Only the last result counts, so a Win followed by another result does not qualify. An empty last
// slot does not either, since dynamic_cast of a null pointer gives null.
bool EndsInWin(const ResultSequence& sequence) {
    return !sequence.results.empty() && dynamic_cast<const Win*>(sequence.results.back().get()) != nullptr;
}

}  // namespace

void CheckLevelsCanBeWon(const LoadedContent& content, Report& report) {
    for (const auto& config : content.resources.LoadAllResources<LevelConfig>()) {
        Place at{config->Path(), "template"};
        if (!config->levelTemplate) {
            report.Error(at, "a level configuration needs a level template");
            continue;
        }
        bool winnable = false;
        ForEachObject(*config->levelTemplate, [&](const engine::SceneObject& o) {
            for (const ResultSequence* s : o.GetComponents<ResultSequence>())
                winnable = winnable || EndsInWin(*s);
        });
        if (!winnable)
            report.Error(at, "the level template '" + config->levelTemplate->Path() +
                                 "' has no result sequence that ends in Win: the level cannot be won");
    }
}

void CheckReceiverIds(const LoadedContent& content, Report& report) {
    for (const Tree& tree : content.trees) {
        // Filled by a complete pass before any receiver is tested, since a receiver may be visited
        // before the draggable that serves it. The set is new for each tree, so a draggable in
        // another tree does not count.
        std::set<int32_t> carried;
        ForEachObject(*tree.tree, [&](const engine::SceneObject& o) {
            for (const Draggable* d : o.GetComponents<Draggable>()) carried.insert(d->Id());
        });
        auto missing = [&](int32_t id) { return id != Receiver::kAnyItem && !carried.count(id); };
        auto why = [](int32_t id) {
            return "no draggable here carries the id " + std::to_string(id) +
                   ": nothing can be dropped on it";
        };
        ForEachObject(*tree.tree, [&](const engine::SceneObject& o) {
            for (const Receiver* r : o.GetComponents<Receiver>())
                if (missing(r->Id())) report.Error(content.PlaceOf(*r, tree).Member("id"), why(r->Id()));
            // With draggables 1 and 2 and the ids 1 and 5, the error goes to ids[1]. A missing id
            // that is listed twice is reported at both positions.
            for (const MultipleReceiver* r : o.GetComponents<MultipleReceiver>())
                for (size_t i = 0; i < r->Ids().size(); ++i)
                    if (missing(r->Ids()[i]))
                        report.Error(content.PlaceOf(*r, tree).Member("ids").Element(i), why(r->Ids()[i]));
        });
    }
}

namespace {

// The sequences that a sequence starts in the first step of its run: the ResultSequence.Happen
// calls of the CallbackResults before its first result with an interval above 0.
std::vector<const ResultSequence*> StartedAtOnce(const ResultSequence& sequence) {
    std::vector<const ResultSequence*> out;
    for (const auto& result : sequence.results) {
        if (!result) continue;
        // This test comes before the cast, so a result with a wait also keeps its own callbacks
        // out of the list. With intervals 0, 0 and 0.5, the first two results are looked at.
        if (result->Interval() > 0) break;
        const auto* callback = dynamic_cast<const CallbackResult*>(result.get());
        if (!callback) continue;
        for (const engine::CallbackAction& a : callback->onHappen.Actions()) {
            const engine::SceneObject* target = a.target.Get();
            // Target, type and operation are tested before they are used. An action that lacks one
            // of them, or calls something else, adds no edge.
            if (!target || !a.type || !a.op || a.op->name != "Happen" ||
                a.type->CppType() != std::type_index(typeid(ResultSequence)))
                continue;
            if (const auto* next = dynamic_cast<const ResultSequence*>(target->GetComponent(*a.type)))
                out.push_back(next);
        }
    }
    return out;
}

// Whether `start` is reached again from `from` through sequences started at once; `way` then holds
// the sequences between.
bool FindWayBack(const ResultSequence& start, const ResultSequence& from,
                 const std::map<const ResultSequence*, std::vector<const ResultSequence*>>& edges,
                 std::set<const ResultSequence*>& seen, std::vector<const ResultSequence*>& way) {
    auto it = edges.find(&from);
    // The map holds the sequences of the tree being checked, so one that lies outside it is a dead
    // end.
    if (it == edges.end()) return false;
    for (const ResultSequence* next : it->second) {
        // Tested before `seen`, so that a sequence starting itself directly is found at once, with
        // `way` left empty.
        if (next == &start) return true;
        // Without this, a loop that does not pass through `start` would recurse forever. For A ->
        // B -> C -> B searched from A, the second B is skipped and A is not reported; B and C are
        // found by their own searches.
        if (!seen.insert(next).second) continue;
        way.push_back(next);
        if (FindWayBack(start, *next, edges, seen, way)) return true;
        // Drops a dead end. If A starts B and then C, but only C starts A, B is added and removed
        // again, and `way` ends as just C.
        way.pop_back();
    }
    return false;
}

}  // namespace

void CheckSequencesWaitBeforeRestarting(const LoadedContent& content, Report& report) {
    for (const Tree& tree : content.trees) {
        // Keeps the visiting order for the reports; the map is ordered by address, which can
        // differ between runs.
        std::vector<const ResultSequence*> sequences;
        std::map<const ResultSequence*, std::vector<const ResultSequence*>> edges;
        ForEachObject(*tree.tree, [&](const engine::SceneObject& o) {
            for (const ResultSequence* s : o.GetComponents<ResultSequence>()) {
                sequences.push_back(s);
                // All edges must be in place before the first search, since a sequence can start
                // one that is visited later.
                edges[s] = StartedAtOnce(*s);
            }
        });
        for (const ResultSequence* s : sequences) {
            // Both start empty for each sequence, so every member of a loop gets its own error: A
            // and B starting each other give 'A' -> 'B' -> 'A' and 'B' -> 'A' -> 'B'.
            std::set<const ResultSequence*> seen;
            std::vector<const ResultSequence*> way;
            if (!FindWayBack(*s, *s, edges, seen, way)) continue;
            std::string names = "'" + s->Owner().Name() + "'";
            for (const ResultSequence* step : way) names += " -> '" + step->Owner().Name() + "'";
            names += " -> '" + s->Owner().Name() + "'";
            report.Error(content.PlaceOf(*s, tree).Member("results"),
                         "the result sequence starts itself again with no wait between (" + names +
                             "): it would repeat every frame; give one of these results an interval above 0");
        }
    }
}

}  // namespace game::content_check
