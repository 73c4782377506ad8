// The home screen and its chapter list, reached as a player reaches them (through the boot): the
// looks of the levels for a record, the pulse on the current level, previous and next at the
// ends, a swipe, reopening in the same scene, the ads while the list is open, and choosing a
// level or the play button.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing_input.h"
#include "engine/ui/object_screen_point.h"
#include "game/core/audio/audio_manager.h"
#include "game/core/config_manager.h"
#include "game/core/data/data_manager.h"
#include "game/core/scene/load_scene_manager.h"
#include "game/home/ui/button_play.h"
#include "game/home/ui/chapter.h"
#include "game/home/ui/level.h"
#include "game/home/ui/panel_home.h"
#include "game/ui/base/ui_manager.h"
#include "game/ui/popups/popup_chapters.h"
#include "game/ui/popups/popup_settings.h"
#include "services_game_fixture.h"
#include "support/pixels.h"

namespace services_game_test {
namespace {

using engine::LogLevel;
using game::LevelStatus;
using game::SceneId;
namespace et = engine::testing;
using J = nlohmann::ordered_json;

constexpr const char* kQuick = R"({
  "mediation": { "initLatency": 0.1, "banner": { "loadLatency": 0.1 }, "mrec": { "loadLatency": 0.1 } },
  "appOpen": { "initLatency": 0.1, "loadLatency": 60 } })";
constexpr const char* kPopups = "HomeCanvas/Popups/PopupChapters";

// "P", "C" and "L" for passed, current and locked, one a level.
std::string Letters(const std::vector<LevelStatus>& statuses) {
    std::string s;
    for (LevelStatus st : statuses) s += st == LevelStatus::Passed ? 'P' : st == LevelStatus::Current ? 'C' : 'L';
    return s;
}

// The looks a player sees, as Letters gives them; a level whose button does not match its look
// (a locked one that can be tapped, or the reverse) shows as '!'.
std::string Looks(const game::Chapter& chapter) {
    std::string s;
    for (const auto& ref : chapter.levels) {
        const game::Level& level = *ref;
        char look = '?';
        for (size_t k = 0; k < level.bgSprites.size(); ++k)
            if (level.bgImage->sprite == level.bgSprites[k]) look = "PCL"[k];
        if ((look == 'L') == level.button->Interactable()) look = '!';
        s += look;
    }
    return s;
}

// A chapter list of its own with chapters of the given level counts, built as the game's is (the
// same components and looks), so that records in later chapters can be shown.
std::string ChapterListWith(const std::vector<int>& levelCounts) {
    J looks = J::array({"sprites/home/level_passed.svg", "sprites/home/level_current.svg",
                        "sprites/home/level_locked.svg"});
    J pages = J::array(), chapterRefs = J::array();
    for (size_t c = 0; c < levelCounts.size(); ++c) {
        std::string chapterPath = "Viewport/Pages/Chapter" + std::to_string(c + 1);
        J levels = J::array(), refs = J::array();
        for (int i = 0; i < levelCounts[c]; ++i) {
            std::string path = chapterPath + "/Level" + std::to_string(i + 1);
            refs.push_back(path);
            levels.push_back(
                {{"name", "Level" + std::to_string(i + 1)},
                 {"components",
                  J::array({{{"type", "UIRect"}, {"anchoredPosition", {(i % 6) * 170 - 425, 200 - (i / 6) * 170}},
                             {"size", {150, 150}}},
                            {{"type", "UIImage"}},
                            {{"type", "UIButton"}, {"onClick", J::array({{{"target", path}, {"call", "Level.Select"}}})}},
                            {{"type", "Level"}, {"chapter", chapterPath}, {"myRt", path}, {"levelTmp", path + "/Label"},
                             {"button", path}, {"bgImage", path},
                             {"curve", J::array({J::array({0, 0}), J::array({0.5, 1}), J::array({1, 0})})},
                             {"bgSprites", looks}}})},
                 {"children", J::array({{{"name", "Label"},
                                         {"components", J::array({{{"type", "UIRect"}},
                                                                  {{"type", "UIText"}, {"acceptsPointer", false}}})}}})}});
        }
        chapterRefs.push_back(chapterPath);
        pages.push_back({{"name", "Chapter" + std::to_string(c + 1)},
                         {"components", J::array({{{"type", "UIRect"}},
                                                  {{"type", "Chapter"}, {"index", c}, {"levels", refs}}})},
                         {"children", levels}});
    }
    J popup = {
        {"name", "PopupChapters"},
        {"active", false},
        {"components",
         J::array({{{"type", "UIRect"}, {"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}},
                   {{"type", "CanvasGroup"}},
                   {{"type", "PopupChapters"}, {"myTransform", "."}, {"chapterTmp", "Title"},
                    {"scrollSnap", "Viewport"}, {"mrecPoint", "Mrec"}, {"chapters", chapterRefs}}})},
        {"children",
         J::array({{{"name", "Title"}, {"components", J::array({{{"type", "UIRect"}}, {{"type", "UIText"}}})}},
                   {{"name", "Viewport"},
                    {"components",
                     J::array({{{"type", "UIRect"}, {"anchorMin", {0, 0.5}}, {"anchorMax", {1, 0.5}}, {"size", {0, 600}}},
                               {{"type", "UIImage"}, {"color", {1, 1, 1, 0}}},
                               {{"type", "PagedList"}, {"content", "Viewport/Pages"}, {"snapDuration", 0.3},
                                {"onPageChanged",
                                 J::array({{{"target", "."}, {"call", "PopupChapters.OnPageChanged"}}})}}})},
                    {"children", J::array({{{"name", "Pages"}, {"components", J::array({{{"type", "UIRect"}}})},
                                            {"children", pages}}})}},
                   {{"name", "Mrec"},
                    {"components", J::array({{{"type", "UIRect"}, {"anchorMin", {0.5, 0}}, {"anchorMax", {0.5, 0}},
                                              {"anchoredPosition", {0, 400}}}})}},
                   {{"name", "Back"},
                    {"components", J::array({{{"type", "UIRect"}, {"anchorMin", {0.5, 0}}, {"anchorMax", {0.5, 0}},
                                              {"anchoredPosition", {0, 900}}, {"size", {300, 120}}},
                                             {{"type", "UIImage"}},
                                             {{"type", "UIButton"},
                                              {"onClick", J::array({{{"target", "."},
                                                                     {"call", "PopupChapters.OnClickBack"}}})}}})}}})}};
    return popup.dump();
}

// The list's harness, on the local services (ChapterListTest) or on each implementation
// (ChapterListAdsTest, for what the list does with the ads).
template <class Base>
class ChapterListFixture : public Base {
  protected:
    ChapterListFixture() : Base(GameSetup{.devRun = true, .gameScenes = true, .loadingScene = true}) {}

    // Chapters of these level counts, in the configuration and in the list.
    void Chapters(const std::vector<int>& levelCounts) {
        std::ifstream in(std::string(TRINKIT_SOURCE_CONTENT) + "/templates/Core.json");
        J core = J::parse(in);
        for (auto& c : core["components"])
            if (c["type"] == "ConfigManager") c["LevelAmount"] = levelCounts;
        this->scratch.Write("templates/Core.json", core.dump());
        this->scratch.Write("resources/PopupChapters.json", ChapterListWith(levelCounts));
    }
    // Boots with this saved record onto the home screen (a new player, whom the boot takes to the
    // game, goes back home from there), the ads up.
    void ArriveHome(const std::string& record) {
        this->h->GetEngine().Prefs().Set(game::DataManager::Key, record);
        this->Use(kQuick);
        this->Launch();
        auto* loader = game::LoadSceneManager::Instance();
        ASSERT_TRUE(this->StepUntil([loader] { return loader->CurrentScene() != SceneId::Load && !loader->IsLoading(); }));
        if (loader->CurrentScene() == SceneId::Game) loader->LoadScene(SceneId::Home, game::LoadSceneManager::Mode::After);
        ASSERT_TRUE(this->StepUntil([loader] { return loader->CurrentScene() == SceneId::Home && !loader->IsLoading(); }));
        // The player taps once the screen is uncovered.
        ASSERT_TRUE(this->StepUntil(
            [this] {
                return this->Driver().ViewShown(Format::MRec) && this->Driver().ViewShown(Format::Banner) &&
                       !game::LoadSceneManager::Instance()->transition->Owner().ActiveSelf();
            },
            5));
    }
    // Taps the chapter button; the list is set up on the next frame.
    game::PopupChapters* OpenList() {
        EXPECT_TRUE(et::TapObject(*this->h, "HomeCanvas/PanelHome/ButtonChapters"));
        this->Step();
        auto* list = dynamic_cast<game::PopupChapters*>(game::UIManager::Instance()->Popup(game::PopupId::Chapters));
        EXPECT_NE(list, nullptr);
        return list;
    }
    bool Shown(Format format) { return this->Driver().ViewShown(format); }
    std::optional<float> MRecTop() { return this->Driver().MRecTop(); }
    std::string Title(const game::PopupChapters& list) { return list.chapterTmp->Text(); }
    game::Chapter& ChapterAt(const game::PopupChapters& list, size_t i) { return *list.chapters.at(i); }
    float ScaleOf(const game::Level& level) { return level.GetTransform().LocalScale().x; }
    engine::Vec2 ScreenPoint(const std::string& path) {
        engine::Vec2 p;
        std::string error;
        EXPECT_TRUE(engine::ObjectScreenPoint(path, p, error)) << error;
        return p;
    }
    game::GameData& Data() { return *game::GameData::Instance(); }
};

class ChapterListTest : public ChapterListFixture<ServicesGameTest> {};
class ChapterListAdsTest : public ChapterListFixture<EachServicesGameTest> {};
EACH_SERVICES_BACKEND(ChapterListAdsTest);

// Which levels show passed, current and locked for a record, chapter by chapter: the records
// a player meets, with a first chapter of 12 levels and a second of 8.
TEST(LevelStatuses, TheRecordDecidesPassedCurrentAndLockedInEveryChapter) {
    struct Case {
        const char* what;
        game::GameData data;
        std::string first, second;
    } cases[] = {
        // The first chapter shows 10 levels until the last chapter is done, whatever it holds.
        {"new record", {}, "CLLLLLLLLLLL", "PPPPPPPP"},
        {"chapter 0 level 4", {.CurrentLevelIndex = 4, .CurrentChapter1LevelIndex = 4}, "PPPPCLLLLLLL", "PPPPPPPP"},
        // In a chapter before the current one, the first chapter's own current level counts.
        {"chapter 1 level 4 with the first chapter at 9",
         {.CurrentChapterIndex = 1, .CurrentLevelIndex = 4, .CurrentChapter1LevelIndex = 9},
         "PPPPPPPPPCLL",
         "PPPPCLLL"},
        // Done: the current level shows passed, and the first chapter opens to its 12 levels.
        {"done",
         {.IsDoneChapter2 = true, .CurrentChapterIndex = 1, .CurrentLevelIndex = 7, .CurrentChapter1LevelIndex = 10},
         "PPPPPPPPPPCL",
         "PPPPPPPP"},
    };
    const std::vector<int32_t> levelAmount{12, 8};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Letters(game::LevelStatuses(0, 12, c.data, levelAmount)), c.first);
        EXPECT_EQ(Letters(game::LevelStatuses(1, 8, c.data, levelAmount)), c.second);
    }
    // More buttons than the chapter has levels: the rest are locked.
    EXPECT_EQ(Letters(game::LevelStatuses(1, 10, {}, levelAmount)), "PPPPPPPPLL");
    // A chapter that the configuration does not have is an index error, never a guess.
    EXPECT_THROW(game::LevelStatuses(2, 4, {}, levelAmount), engine::IndexError);
}

// The game's own list: one chapter of ten levels. A new player sees the first level current and
// pulsing and the other nine locked; the looks follow the record.
TEST_F(ChapterListTest, TheGamesListShowsTheRecordWithThePulseOnTheCurrentLevel) {
    ArriveHome(R"({"CurrentLevelIndex":4,"SelectedLevelIndex":4,"CurrentChapter1LevelIndex":4})");
    game::PopupChapters* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Initialized());
    ASSERT_EQ(list->chapters.size(), 2u);
    EXPECT_EQ(Title(*list), "CHAPTER 1");
    game::Chapter& chapter = ChapterAt(*list, 0);
    EXPECT_EQ(Looks(chapter), "PPPPCLLLLLLL");  // 11 and 12 stay locked until the last chapter is done
    for (size_t i = 0; i < chapter.levels.size(); ++i)
        EXPECT_EQ(chapter.levels[i]->levelTmp->Text(), std::to_string(i + 1));
    StepSeconds(0.5);  // the pulse is at its widest half way
    for (size_t i = 0; i < chapter.levels.size(); ++i)
        EXPECT_NEAR(ScaleOf(*chapter.levels[i]), i == 4 ? 1.1f : 1.0f, 0.02f) << "level " << i + 1;
    StepSeconds(0.5);
    EXPECT_NEAR(ScaleOf(*chapter.levels[4]), 1.0f, 0.02f);
    StepSeconds(1.5);
    EXPECT_NEAR(ScaleOf(*chapter.levels[4]), 1.1f, 0.02f);  // and again, without end
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

TEST_F(ChapterListTest, ANewPlayersListHasOnlyTheFirstLevelOpen) {
    ArriveHome(R"({"HintAmount":1})");  // a player who has not passed a level yet
    game::PopupChapters* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Looks(ChapterAt(*list, 0)), "CLLLLLLLLLLL");
    // A locked level cannot be chosen: a tap on it changes nothing.
    ASSERT_TRUE(et::TapObject(*h, std::string(kPopups) + "/Panel/Viewport/Pages/Chapter1/Level2"));
    EXPECT_FALSE(game::LoadSceneManager::Instance()->IsLoading());
    EXPECT_EQ(Data().SelectedLevelIndex, 0);
}

// A record in the second chapter opens the list there; previous and next move between the
// chapters with the title and the page, and do nothing past either end.
TEST_F(ChapterListTest, PreviousAndNextMoveBetweenChaptersAndStopAtTheEnds) {
    Chapters({12, 8});
    ArriveHome(R"({"CurrentChapterIndex":1,"CurrentLevelIndex":4,"CurrentChapter1LevelIndex":9})");
    game::PopupChapters* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ChapterIndex(), 1);
    EXPECT_EQ(Title(*list), "CHAPTER 2");
    EXPECT_EQ(list->scrollSnap->CurrentPage(), 1);
    EXPECT_EQ(Looks(ChapterAt(*list, 0)), "PPPPPPPPPCLL");
    EXPECT_EQ(Looks(ChapterAt(*list, 1)), "PPPPCLLL");

    struct Click {
        void (game::PopupChapters::*click)();
        int32_t chapter;
    } clicks[] = {{&game::PopupChapters::OnClickNext, 1},
                 {&game::PopupChapters::OnClickPrevious, 0},
                 {&game::PopupChapters::OnClickPrevious, 0},
                 {&game::PopupChapters::OnClickNext, 1}};
    for (const auto& s : clicks) {
        (list->*s.click)();
        StepSeconds(0.4);
        EXPECT_EQ(list->ChapterIndex(), s.chapter);
        EXPECT_EQ(Title(*list), "CHAPTER " + std::to_string(s.chapter + 1));
        EXPECT_EQ(list->scrollSnap->CurrentPage(), s.chapter);
        EXPECT_FALSE(list->scrollSnap->IsSnapping());
    }
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

// The arrows are dimmed and do nothing where there is no chapter to go to, and lit where there is.
TEST_F(ChapterListTest, AnArrowWithNoChapterToGoToIsDimmed) {
    ArriveHome(R"({"CurrentLevelIndex":4,"SelectedLevelIndex":4,"CurrentChapter1LevelIndex":4})");
    game::PopupChapters* list = OpenList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->previousButton && list->nextButton);
    EXPECT_FALSE(list->previousButton->Interactable());
    EXPECT_TRUE(list->nextButton->Interactable());
    list->OnClickNext();
    EXPECT_TRUE(list->previousButton->Interactable());
    EXPECT_FALSE(list->nextButton->Interactable());
    StepSeconds(0.7);
    // A tap on the dimmed arrow stays on the last chapter.
    ASSERT_TRUE(et::TapObject(*h, std::string(kPopups) + "/Panel/Next"));
    StepSeconds(0.4);
    EXPECT_EQ(list->ChapterIndex(), 1);
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

// A locked level's padlock leaves its number clear, two-digit numbers too: wherever the number
// is drawn, the button without its number shows its plain face.
TEST_F(ChapterListTest, ALockedLevelsPadlockLeavesItsNumberClear) {
    ArriveHome(R"({"HintAmount":1})");
    game::PopupChapters* list = OpenList();
    ASSERT_NE(list, nullptr);
    StepSeconds(1);                                 // the list has popped up
    const engine::Color face{0.79f, 0.81f, 0.85f};  // the locked look's face
    engine::Renderer* renderer = engine::Renderer::Current();
    ASSERT_NE(renderer, nullptr);
    for (int number : {2, 10, 11, 12}) {
        SCOPED_TRACE(number);
        const game::Level& level = *ChapterAt(*list, 0).levels.at(static_cast<size_t>(number - 1));
        ASSERT_EQ(Looks(ChapterAt(*list, 0))[static_cast<size_t>(number - 1)], 'L');
        engine::Vec3 corners[4];
        level.myRt->WorldCorners(corners);
        const int x0 = static_cast<int>(corners[0].x), y0 = static_cast<int>(corners[0].y);
        const int x1 = static_cast<int>(corners[2].x), y1 = static_cast<int>(corners[2].y);
        std::vector<engine::Color> with;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) with.push_back(renderer->PixelAt(x, y));
        level.levelTmp->Owner().SetActive(false);
        Step();
        int numberPixels = 0, covered = 0;
        size_t k = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++k) {
                engine::Color without = renderer->PixelAt(x, y);
                if (testpixels::Near(with[k], without, 0.1f)) continue;
                ++numberPixels;
                if (!testpixels::Near(without, face, 0.08f)) ++covered;
            }
        level.levelTmp->Owner().SetActive(true);
        Step();
        EXPECT_GT(numberPixels, 100);
        EXPECT_EQ(covered, 0) << "of " << numberPixels << " pixels of the number";
    }
}

// A swipe across the list turns the page, and the title follows it.
TEST_F(ChapterListTest, ASwipeTurnsThePageAndTheTitleFollows) {
    Chapters({10, 6});
    ArriveHome(R"({"CurrentLevelIndex":2,"SelectedLevelIndex":2,"CurrentChapter1LevelIndex":2})");
    game::PopupChapters* list = OpenList();
    ASSERT_NE(list, nullptr);
    StepSeconds(0.4);
    EXPECT_EQ(list->ChapterIndex(), 0);
    engine::Vec2 middle = ScreenPoint(std::string(kPopups) + "/Viewport");
    const float width = static_cast<float>(h->GetEngine().GetDevice().ScreenWidth());
    et::Drag(*h, {middle.x + width * 0.3f, middle.y}, {middle.x - width * 0.3f, middle.y}, 0.3);
    StepSeconds(0.5);
    EXPECT_EQ(list->scrollSnap->CurrentPage(), 1);
    EXPECT_EQ(list->ChapterIndex(), 1);
    EXPECT_EQ(Title(*list), "CHAPTER 2");
    et::Drag(*h, {middle.x - width * 0.3f, middle.y}, {middle.x + width * 0.3f, middle.y}, 0.3);
    StepSeconds(0.5);
    EXPECT_EQ(list->ChapterIndex(), 0);
    EXPECT_EQ(Title(*list), "CHAPTER 1");
    // A drag that started on a level turned the page only; nothing was chosen.
    EXPECT_FALSE(game::LoadSceneManager::Instance()->IsLoading());
}

// Opening the list hides the banner and moves the medium rectangle below the list; back shows
// the banner again with the medium rectangle at the home point. Reopened in the same scene, the
// list shows the chapter last viewed with the looks of its first opening.
TEST_P(ChapterListAdsTest, BackRestoresTheAdsAndReopeningKeepsTheChapterAndTheLooks) {
    Chapters({10, 6});
    ArriveHome(R"({"CurrentLevelIndex":2,"SelectedLevelIndex":2,"CurrentChapter1LevelIndex":2})");
    auto home = MRecTop();
    ASSERT_TRUE(home);
    game::PopupChapters* list = OpenList();
    ASSERT_NE(list, nullptr);
    Step();
    EXPECT_FALSE(Shown(Format::Banner));
    auto below = MRecTop();
    ASSERT_TRUE(below);
    EXPECT_GT(*below, *home);
    list->OnClickNext();
    StepSeconds(0.4);

    ASSERT_TRUE(et::TapObject(*h, std::string(kPopups) + "/Back"));
    Step();
    EXPECT_FALSE(game::UIManager::Instance()->IsPopupOpen(game::PopupId::Chapters));
    EXPECT_EQ(game::UIManager::Instance()->PopupOpenCount(), 0);
    EXPECT_TRUE(Shown(Format::Banner));
    ASSERT_TRUE(MRecTop());
    EXPECT_FLOAT_EQ(*MRecTop(), *home);

    Data().CurrentLevelIndex = 5;  // the looks were computed at the first opening
    game::PopupChapters* again = OpenList();
    ASSERT_EQ(again, list);
    StepSeconds(0.4);
    EXPECT_EQ(again->ChapterIndex(), 1);
    EXPECT_EQ(Title(*again), "CHAPTER 2");
    EXPECT_EQ(again->scrollSnap->CurrentPage(), 1);
    EXPECT_EQ(Looks(ChapterAt(*again, 0)), "PPCLLLLLLL");
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

// Choosing a level stores it as the selected one before the game starts loading, hides the
// medium rectangle and shows the banner; the game scene then plays that level.
TEST_P(ChapterListAdsTest, ChoosingALevelSelectsItAndLoadsTheGame) {
    Chapters({10, 6});
    ArriveHome(R"({"CurrentChapterIndex":1,"CurrentLevelIndex":2,"SelectedChapterIndex":1,"SelectedLevelIndex":2,)"
               R"("CurrentChapter1LevelIndex":9})");
    game::PopupChapters* list = OpenList();
    ASSERT_NE(list, nullptr);
    list->OnClickPrevious();
    StepSeconds(0.4);
    ASSERT_TRUE(et::TapObject(*h, std::string(kPopups) + "/Viewport/Pages/Chapter1/Level4"));
    EXPECT_EQ(Data().SelectedChapterIndex, 0);
    EXPECT_EQ(Data().SelectedLevelIndex, 3);
    EXPECT_TRUE(game::LoadSceneManager::Instance()->IsLoading());
    EXPECT_FALSE(Shown(Format::MRec));
    EXPECT_TRUE(Shown(Format::Banner));
    EXPECT_EQ(ChapterAt(*list, 0).CurrentLevelIndex(), 3);
    ASSERT_TRUE(StepUntil([] { return game::LoadSceneManager::Instance()->CurrentScene() == SceneId::Game; }, 5));
    // The switch saved the choice.
    auto saved = h->GetEngine().Prefs().Get(game::DataManager::Key);
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->find("\"SelectedChapterIndex\":0,\"SelectedLevelIndex\":3"), std::string::npos) << *saved;
    StepSeconds(1);
    EXPECT_NE(h->Find("Level_4"), nullptr);
}

// The settings popup, closed on the home screen, puts the medium rectangle back at the home
// panel's point (in a level it takes it down).
TEST_P(ChapterListAdsTest, TheSettingsClosedAtHomePutTheMediumRectangleBack) {
    ArriveHome(R"({"CurrentLevelIndex":2,"SelectedLevelIndex":2,"CurrentChapter1LevelIndex":2})");
    auto home = MRecTop();
    ASSERT_TRUE(home);
    game::UIManager::Instance()->OpenPopup(game::PopupId::Settings);
    StepSeconds(1);
    auto settings = MRecTop();
    ASSERT_TRUE(settings);
    EXPECT_NE(*settings, *home);
    auto* popup = dynamic_cast<game::PopupSettings*>(game::UIManager::Instance()->Popup(game::PopupId::Settings));
    ASSERT_NE(popup, nullptr);
    popup->OnClickClose();
    Step();
    ASSERT_TRUE(MRecTop());
    EXPECT_FLOAT_EQ(*MRecTop(), *home);
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

// The play button reads the selected level, counted from 1, and plays it.
TEST_P(ChapterListAdsTest, ThePlayButtonNamesTheSelectedLevelAndPlaysIt) {
    ArriveHome(R"({"CurrentLevelIndex":6,"SelectedLevelIndex":6,"CurrentChapter1LevelIndex":6})");
    auto* play = engine::World::Current().FindFirstActive<game::ButtonPlay>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->levelTmp->Text(), "Level 7");
    // Arriving home: the home music and the medium rectangle at the home panel's point.
    game::AudioManager* audio = game::AudioManager::Instance();
    EXPECT_TRUE(audio->musicSource->IsPlaying());
    EXPECT_EQ(audio->musicSource->clip, *audio->musicById.Find(game::MusicId::Home));
    auto* panel = game::UIManager::Instance()->Panel<game::PanelHome>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->buttonPlay.Get(), play);
    ASSERT_TRUE(et::TapObject(*h, "HomeCanvas/PanelHome/ButtonPlay"));
    EXPECT_TRUE(game::LoadSceneManager::Instance()->IsLoading());
    EXPECT_FALSE(Shown(Format::MRec));
    ASSERT_TRUE(StepUntil([] { return game::LoadSceneManager::Instance()->CurrentScene() == SceneId::Game; }, 5));
    StepSeconds(1);
    EXPECT_NE(h->Find("Level_7"), nullptr);
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

// The game's chapter list agrees with the configuration: a page per chapter, in order, each with
// a button per level that knows its chapter, and three looks a player tells apart.
TEST(ChapterListContent, APagePerConfiguredChapterWithAButtonPerLevel) {
    et::Harness h(et::HarnessOptions{.contentDirs = {TRINKIT_SOURCE_CONTENT}});
    engine::Resources& r = h.GetEngine().GetResources();
    auto core = r.Load<engine::Template>("templates/Core.json");
    auto popup = r.LoadResource<engine::Template>("PopupChapters");
    ASSERT_TRUE(core && popup);
    const auto* config = core->Root().GetComponent<game::ConfigManager>();
    const auto* list = popup->Root().GetComponent<game::PopupChapters>();
    ASSERT_TRUE(config && list);
    ASSERT_EQ(list->chapters.size(), config->LevelAmount.size());
    ASSERT_TRUE(list->scrollSnap && list->chapterTmp && list->mrecPoint);
    for (size_t c = 0; c < list->chapters.size(); ++c) {
        SCOPED_TRACE("chapter " + std::to_string(c + 1));
        const game::Chapter* chapter = list->chapters[c].Get();
        ASSERT_NE(chapter, nullptr);
        EXPECT_EQ(chapter->index, static_cast<int32_t>(c));
        // A page of the list.
        EXPECT_EQ(chapter->GetTransform().Parent(), &list->scrollSnap->content->GetTransform());
        ASSERT_EQ(chapter->levels.size(), static_cast<size_t>(config->LevelAmount[c]));
        for (const auto& ref : chapter->levels) {
            const game::Level* level = ref.Get();
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->chapter.Get(), chapter);
            EXPECT_TRUE(level->myRt && level->levelTmp && level->button && level->bgImage);
            ASSERT_EQ(level->bgSprites.size(), 3u);
            std::set<std::string> files;
            for (const auto& look : level->bgSprites) {
                ASSERT_TRUE(look);
                files.insert(look->File());
            }
            EXPECT_EQ(files.size(), 3u);
            // The pulse returns to where it started, so that its repetitions join.
            EXPECT_FLOAT_EQ(level->curve.Evaluate(0), level->curve.Evaluate(1));
            EXPECT_GT(level->curve.Evaluate(0.5f), 0.5f);
        }
    }
}

}  // namespace
}  // namespace services_game_test
