// The level solver: small levels that show each finding (a dead end, a level that cannot be won,
// an item under another, a long sequence, the item bar), the buttons of an open popup, and the
// first chapter searched whole and held against its hand-written scripts and its design notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/level_player.h"
#include "app/level_search.h"
#include "app/script.h"
#include "engine/audio/audio.h"
#include "engine/content/resources.h"
#include "engine/core/world.h"
#include "engine/platform/sanitizers.h"
#include "engine/render/sprite.h"
#include "engine/testing/testing.h"
#include "game/gameplay/level_config.h"
#include "game/load/run_start.h"
#include "game/ui/base/ui_manager.h"
#include "game/ui/popups/popup_collect_item.h"

namespace app::solve {
namespace {

namespace et = engine::testing;

// The engine the solve command makes: the game's core in place, the record loaded.
et::HarnessOptions Content(bool withFixtures) {
    et::HarnessOptions o;
    if (withFixtures) o.contentDirs.push_back(TRINKIT_TEST_DATA "/solve");
    o.contentDirs.push_back(TRINKIT_SOURCE_CONTENT);
    o.openStore = false;
    o.devRun = true;
    return o;
}

class SolverTest : public ::testing::Test {
  protected:
    explicit SolverTest(bool withFixtures = true) : h(Content(withFixtures)) {
        if (auto* audio = engine::AudioSystem::Current()) audio->SetRecording(false);
        game::BeforeFirstScene({true, "Game"});
    }

    static std::vector<std::string> Described(const std::vector<Action>& actions) {
        std::vector<std::string> out;
        for (const auto& a : actions) out.push_back(a.Describe());
        return out;
    }
    static std::vector<std::string> Described(const std::vector<Step>& steps) {
        std::vector<std::string> out;
        for (const auto& s : steps) out.push_back(s.action.Describe());
        return out;
    }
    // What went wrong while playing.
    static std::vector<std::string> Unexpected(const LevelReport& r) { return r.problems; }

    et::Harness h;
};

struct Finding {
    int level;  // index from 0 in the first chapter of tests/data/solve
    bool winnable;
    std::vector<std::string> win;
    std::vector<std::vector<std::string>> losing;
    std::vector<std::vector<std::string>> deadEnds;
    size_t states;
};

void PrintTo(const Finding& f, std::ostream* os) {
    *os << "level " << f.level + 1;
}

class SolverFinds : public SolverTest, public ::testing::WithParamInterface<Finding> {};

TEST_P(SolverFinds, WhatTheLevelIsBuiltToShow) {
    const Finding& f = GetParam();
    LevelReport r = SearchLevel(h.GetEngine(), {0, f.level}, {});
    ASSERT_TRUE(r.started) << ::testing::PrintToString(r.problems);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.winnable, f.winnable);
    EXPECT_EQ(Described(r.shortestWin), f.win);
    std::vector<std::vector<std::string>> losing, deadEnds;
    for (const auto& way : r.losingMoves) losing.push_back(Described(way));
    for (const auto& way : r.deadEnds) deadEnds.push_back(Described(way));
    EXPECT_EQ(losing, f.losing);
    EXPECT_EQ(deadEnds, f.deadEnds);
    EXPECT_EQ(r.Fails(), !f.winnable || !f.deadEnds.empty());
    EXPECT_EQ(r.states, f.states);
    EXPECT_EQ(Unexpected(r), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SolverFinds,
    ::testing::Values(
        // The key dropped in the bin is gone, and nothing says so.
        Finding{0, true, {"drag DeadEnd/key onto DeadEnd/door"}, {}, {{"drag DeadEnd/key onto DeadEnd/bin"}}, 3},
        // The plug that would win lies off the screen; the lamp only blinks.
        Finding{1, false, {}, {}, {}, 1},
        // The key is under the box until the box is tapped away, and the door opens 2.5 seconds
        // later: a search that did not wait for the whole sequence would find no door.
        Finding{2,
                true,
                {"tap Covered/box", "drag Covered/key onto Covered/door"},
                {{"tap Covered/box", "drag Covered/key onto Covered/hole"}},
                {},
                4},
        // Two stars, each in the room, in the bar or in the chest: eight states and the win. The
        // order in which the bar got its stars makes no state of its own.
        Finding{3,
                true,
                {"tap Tray/star_a", "tap Tray/star_b", "drag Tray/item/row/star_a onto Tray/chest",
                 "drag Tray/item/row/star_b onto Tray/chest"},
                {},
                {},
                9}));

// What a report says, its number of states aside: a search that leaves out orders must say the same.
std::string Said(const LevelReport& r) {
    std::ostringstream s;
    s << r.started << r.winnable << r.complete << " start " << r.startFrames << "\n";
    for (const auto& step : r.shortestWin)
        s << "win " << step.action.Describe() << " " << step.frames.gesture << "+" << step.frames.rest << "\n";
    for (const auto& way : r.losingMoves) {
        s << "loses";
        for (const auto& a : way) s << " | " << a.Describe();
        s << "\n";
    }
    for (const auto& way : r.deadEnds) {
        s << "dead end";
        for (const auto& a : way) s << " | " << a.Describe();
        s << "\n";
    }
    s << r.deadEndStates << " dead states\n";
    for (const auto& line : r.problems) s << "problem " << line << "\n";
    return s.str();
}

TEST_F(SolverTest, LeavingOutOrdersChangesNothingTheSolverReportsOnTheTestLevels) {
    SearchLimits whole;
    whole.reduce = false;
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        EXPECT_EQ(Said(SearchLevel(h.GetEngine(), {0, level}, {})), Said(SearchLevel(h.GetEngine(), {0, level}, whole)));
    }
}

// Levels built to grow: twenty items apart, twelve in pairs, and five items beside a move that
// loses (which the search that leaves out orders hands on to the whole search).
class SolverAtScale : public ::testing::Test {
  protected:
    SolverAtScale() : h(Options()) {
        if (auto* audio = engine::AudioSystem::Current()) audio->SetRecording(false);
        game::BeforeFirstScene({true, "Game"});
    }
    static et::HarnessOptions Options() {
        et::HarnessOptions o = Content(false);
        o.contentDirs.insert(o.contentDirs.begin(), TRINKIT_TEST_DATA "/solve_scale");
        return o;
    }
    static std::vector<std::string> Taps(const std::string& level, const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const auto& n : names) out.push_back("tap " + level + "/" + n);
        return out;
    }
    et::Harness h;
};

TEST_F(SolverAtScale, IndependentItemsAreSearchedInOneOrderAndTheWinIsTheOneTheWholeSearchFinds) {
    LevelReport apart = SearchLevel(h.GetEngine(), {0, 0}, {});
    ASSERT_TRUE(apart.winnable);
    std::vector<std::string> items;
    for (int i = 1; i <= 20; ++i) items.push_back((i < 10 ? "item_0" : "item_") + std::to_string(i));
    std::vector<std::string> win;
    for (const auto& step : apart.shortestWin) win.push_back(step.action.Describe());
    EXPECT_EQ(win, Taps("Apart", items));
    EXPECT_EQ(apart.states, 21u);  // one order: the start, then one state per tap, the won one last
    EXPECT_TRUE(apart.complete);
    EXPECT_FALSE(apart.Fails());

    LevelReport pairs = SearchLevel(h.GetEngine(), {0, 1}, {});
    ASSERT_TRUE(pairs.winnable);
    EXPECT_EQ(pairs.shortestWin.size(), 12u);
    EXPECT_LE(pairs.states, 13u);
    // The win it found is played as found.
    LevelPlayer player(h.GetEngine(), {0, 1});
    std::string error;
    ASSERT_TRUE(player.Restart(error)) << error;
    for (const auto& step : pairs.shortestWin) player.Perform(step.action);
    EXPECT_EQ(player.CurrentOutcome(), Outcome::Won);
}

TEST_F(SolverAtScale, ALevelWithAMoveThatLosesIsSearchedWholeAndSaysWhatTheWholeSearchSays) {
    SearchLimits whole;
    whole.reduce = false;
    LevelReport trap = SearchLevel(h.GetEngine(), {0, 2}, {});
    EXPECT_EQ(Said(trap), Said(SearchLevel(h.GetEngine(), {0, 2}, whole)));
    EXPECT_EQ(trap.states, 33u);  // every set of the five items, and the loss
    ASSERT_EQ(trap.losingMoves.size(), 1u);
    EXPECT_EQ(trap.losingMoves[0].size(), 1u);  // the skull loses at the start
}

TEST_F(SolverTest, AnItemUnderAnotherIsNotOfferedUntilTheOneOnTopHasMovedAway) {
    LevelPlayer player(h.GetEngine(), {0, 2});
    std::string error;
    ASSERT_TRUE(player.Restart(error)) << error;
    EXPECT_EQ(Described(player.Actions()), std::vector<std::string>{"tap Covered/box"});
    player.Perform(player.Actions().front());
    ASSERT_FALSE(player.RestTimedOut());
    EXPECT_TRUE(h.Find("Covered/door")->ActiveSelf());  // the whole sequence ran
    std::vector<std::string> now = Described(player.Actions());
    EXPECT_EQ(now, (std::vector<std::string>{"tap Covered/box", "drag Covered/key onto Covered/door",
                                             "drag Covered/key onto Covered/hole", "drag Covered/key onto nothing"}));
}

TEST_F(SolverTest, AnOpenPopupOffersItsButtonsAndNothingOfTheLevel) {
    LevelPlayer player(h.GetEngine(), {0, 3});
    std::string error;
    ASSERT_TRUE(player.Restart(error)) << error;
    std::string before = player.StateKey();
    game::ItemConfig item;
    item.sprite = h.GetEngine().GetResources().Load<engine::Sprite>("sprites/solve/box.svg");
    game::UIManager::Instance()->OpenPopup(game::PopupId::CollectItem, item);
    auto* popup = dynamic_cast<game::PopupCollectItem*>(game::UIManager::Instance()->Popup(game::PopupId::CollectItem));
    ASSERT_TRUE(popup);
    bool collected = false;
    popup->Collected.AddListener([&] { collected = true; });
    EXPECT_TRUE(player.Actions().empty());  // its button takes taps once the popup has opened
    h.StepSeconds(0.6);

    std::vector<Action> actions = player.Actions();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].kind, Action::Kind::Button);
    EXPECT_TRUE(actions[0].path.ends_with("/PopupCollectItem/Panel/Ok")) << actions[0].path;
    EXPECT_EQ(actions[0].ScriptLine(0.2), "tap-object " + actions[0].path);
    EXPECT_NE(player.StateKey(), before);  // the popup is part of what a player sees

    player.Perform(actions[0]);
    EXPECT_TRUE(collected);
    EXPECT_FALSE(game::UIManager::Instance()->IsPopupOpen(game::PopupId::CollectItem));
    EXPECT_EQ(player.StateKey(), before);
}

TEST_F(SolverTest, ALevelWithoutConfigurationDoesNotStartAndSaysWhere) {
    LevelReport r = SearchLevel(h.GetEngine(), {4, 0}, {});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.winnable);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems.back().find("resources/Chapter 5/Level_1.json"), std::string::npos) << r.problems.back();
}

TEST_F(SolverTest, TheSearchStopsAtItsActionLimitWithoutCallingAnythingADeadEnd) {
    LevelReport r = SearchLevel(h.GetEngine(), {0, 3}, {2, 20000});
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(r.winnable);  // the win takes four actions
    EXPECT_TRUE(r.deadEnds.empty());
    EXPECT_EQ(r.deadEndStates, 0u);
    // Why: two actions in, the chest has one of its two stars at best; every item was acted on.
    EXPECT_EQ(r.deepest, 2);
    ASSERT_EQ(r.shortConditions.size(), 1u);
    EXPECT_EQ(r.shortConditions[0].object, "Tray/chest");
    EXPECT_FALSE(r.shortConditions[0].parts);
    EXPECT_EQ(r.shortConditions[0].met, 1);
    EXPECT_EQ(r.shortConditions[0].of, 2);
    EXPECT_EQ(r.unreached, std::vector<std::string>{});
}

TEST_F(SolverTest, ALevelThatCannotBeWonNamesTheItemsNoMoveReached) {
    LevelReport r = SearchLevel(h.GetEngine(), {0, 1}, {});
    EXPECT_FALSE(r.winnable);
    EXPECT_EQ(r.unreached, (std::vector<std::string>{"OutOfReach/plug", "OutOfReach/socket"}));
    EXPECT_TRUE(r.shortConditions.empty());  // it has no counter; the plug alone would win
}

// --- the first chapter ---------------------------------------------------------------------

class ChapterOneSolved : public SolverTest {
  protected:
    ChapterOneSolved() : SolverTest(false) {}

    static std::vector<ScriptLine> Read(const std::string& text) {
        std::vector<ScriptLine> lines;
        std::string error;
        EXPECT_TRUE(ParseScript(text, ScriptCommands::Standard(), lines, error)) << error;
        return lines;
    }
    static std::vector<ScriptLine> ReadFile(const std::string& name) {
        std::ifstream in(std::string(TRINKIT_TEST_DATA) + "/chapter1/" + name);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_FALSE(text.str().empty()) << name;
        return Read(text.str());
    }
    // The solver's words for what a script line does: "tap X", "drag X onto Y".
    static std::vector<std::string> Moves(const std::vector<ScriptLine>& script) {
        std::vector<std::string> out;
        for (const auto& line : script) {
            if (line.name == "tap-object") out.push_back("tap " + line.args[0]);
            if (line.name == "drag-object") out.push_back("drag " + line.args[0] + " onto " + line.args[1]);
        }
        return out;
    }
    // The steps that the design notes give each level: a heading "## N. Title", then "- Steps: S".
    static std::map<int, size_t> NotedSteps() {
        std::ifstream in(std::string(TRINKIT_SOURCE_CONTENT) + "/templates/levels/chapter1/LEVELS.md");
        std::map<int, size_t> steps;
        int level = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("## "))
                level = std::atoi(line.c_str() + 3);
            else if (level > 0 && line.starts_with("- Steps: "))
                steps[level] = static_cast<size_t>(std::atoi(line.c_str() + 9));
        }
        return steps;
    }
    Outcome Play(int level, const std::vector<ScriptLine>& script) {
        LevelPlayer player(h.GetEngine(), {0, level});
        std::string error;
        EXPECT_TRUE(player.Restart(error)) << error;
        RunScript(script, ScriptCommands::Standard(), player);
        return player.CurrentOutcome();
    }
};

// Every level of both chapters says the same whether the search leaves out orders or not: a test
// a level, since the whole search of the larger ones takes a minute under the sanitizers.
class ContentSearched : public ChapterOneSolved, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(ContentSearched, LeavingOutOrdersChangesNothingTheSolverReports) {
    SearchLimits whole;
    whole.reduce = false;
#if TRINKIT_ASAN
    // Under the sanitizers a state's replay is many times slower: a level whose whole search is
    // larger than this (2-10's 401 states took over five minutes) is compared by the other builds.
    whole.maxStates = 200;
#endif
    const auto [chapter, level] = GetParam();
    const LevelReport all = SearchLevel(h.GetEngine(), {chapter, level}, whole);
    if (!all.complete) GTEST_SKIP() << "the whole search stops at " << whole.maxStates << " states in this build";
    EXPECT_EQ(Said(SearchLevel(h.GetEngine(), {chapter, level}, {})), Said(all));
}

std::vector<std::pair<int, int>> ContentLevels() {
    std::vector<std::pair<int, int>> out;
    const int levels[] = {12, 10};
    for (int chapter = 0; chapter < 2; ++chapter)
        for (int level = 0; level < levels[chapter]; ++level) out.emplace_back(chapter, level);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, ContentSearched, ::testing::ValuesIn(ContentLevels()),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& param) {
                             return "level_" + std::to_string(param.param.first + 1) + "_" +
                                    std::to_string(param.param.second + 1);
                         });

// All twelve, the last two (which open once the second chapter is done) included.
TEST_F(ChapterOneSolved, EveryLevelCanBeWonHasNoDeadEndAndItsScriptsAgree) {
    const std::map<int, size_t> noted = NotedSteps();
    for (int level = 0; level < 12; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        LevelReport r = SearchLevel(h.GetEngine(), {0, level}, {});
        ASSERT_TRUE(r.started);
        EXPECT_TRUE(r.complete);
        EXPECT_TRUE(r.winnable);
        EXPECT_EQ(r.deadEndStates, 0u);
        EXPECT_EQ(Unexpected(r), std::vector<std::string>{});
        // No longer than its notes say.
        auto steps = noted.find(level + 1);
        ASSERT_NE(steps, noted.end()) << "LEVELS.md gives no steps";
        EXPECT_LE(r.shortestWin.size(), steps->second);

        // The hand-written win takes no fewer actions than the shortest, and wins.
        const std::string n = std::to_string(level + 1);
        std::vector<ScriptLine> handWritten = ReadFile("level_" + n + "_win.txt");
        EXPECT_GE(Moves(handWritten).size(), r.shortestWin.size());
        EXPECT_EQ(Play(level, handWritten), Outcome::Won);
        // And so does the solver's own script.
        EXPECT_EQ(Play(level, Read(WinScript(r))), Outcome::Won) << WinScript(r);

        // A hand-written loss ends on a move the solver knows loses.
        std::ifstream lose(std::string(TRINKIT_TEST_DATA) + "/chapter1/level_" + n + "_lose.txt");
        if (!lose) continue;
        std::vector<ScriptLine> loss = ReadFile("level_" + n + "_lose.txt");
        EXPECT_EQ(Play(level, loss), Outcome::Lost);
        std::vector<std::string> losing;
        for (const auto& way : r.losingMoves) losing.push_back(way.back().Describe());
        EXPECT_NE(std::find(losing.begin(), losing.end(), Moves(loss).back()), losing.end())
            << Moves(loss).back() << " is not among " << ::testing::PrintToString(losing);
    }
}

}  // namespace
}  // namespace app::solve
