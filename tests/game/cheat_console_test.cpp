// The cheat console of a development run, as its template places it over the game: the button
// that is dragged, snaps to the nearest edge and fades, the panel it opens, the jump to a level
// (only the record's selection changes, then the game scene plays it), the screen panel's toggle,
// the medium rectangle at a position, the keypad and its boxes, and that a shipped run has none of
// it. The screen is 1080 x 1920, so canvas units are screen pixels from the screen's centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/store/kv_store.h"
#include "engine/testing/testing_input.h"
#include "engine/render/font.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/object_screen_point.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/cheat_console/cheat_button.h"
#include "game/cheat_console/cheat_console.h"
#include "game/cheat_console/cheat_input_field.h"
#include "game/cheat_console/cheat_panel.h"
#include "game/core/data/game_data.h"
#include "game/core/scene/load_scene_manager.h"
#include "game/gameplay/level_manager.h"
#include "game/ui/base/ui_manager.h"
#include "services_game_fixture.h"

namespace services_game_test {
namespace {

using engine::LogLevel;
using engine::Vec2;
using game::CheatButton;
using game::CheatConsole;
using game::CheatInputField;
using game::CheatKeypad;
using game::CheatPanel;
using game::GameData;

constexpr const char* kConsole = "DevTools/CheatConsole";
const Vec2 kScreenCentre{540, 960};

// A development run with the console as the run places it.
class CheatConsoleTest : public ServicesGameTest {
  protected:
    explicit CheatConsoleTest(GameSetup setup = {}) : ServicesGameTest(setup) {}

    void SetUp() override {
        Start();
        Step();
    }
    CheatConsole& Console() { return *h->Find(kConsole)->GetComponent<CheatConsole>(); }
    CheatButton& Button() { return *h->Find(std::string(kConsole) + "/Button")->GetComponent<CheatButton>(); }
    CheatPanel& Panel() { return *h->Find(std::string(kConsole) + "/Panel")->GetComponent<CheatPanel>(); }
    CheatInputField& Box(const std::string& path) {
        return *h->Find(std::string(kConsole) + "/Panel/Card/" + path)->GetComponent<CheatInputField>();
    }
    bool PanelOpen() { return h->Find(std::string(kConsole) + "/Panel")->ActiveSelf(); }
    Vec2 ButtonAt() { return Button().myTransform->AnchoredPosition(); }
    float Opacity() { return Button().canvasGroup->Alpha(); }
    bool TapOn(const std::string& path) { return engine::testing::TapObject(*h, std::string(kConsole) + "/" + path); }
    // Drags the button from where it is to a point of the canvas, and lets it settle.
    void DropButtonAt(Vec2 anchored) {
        engine::testing::Drag(*h, ButtonAt() + kScreenCentre, anchored + kScreenCentre, 0.2);
    }
    GameData& Record() { return *GameData::Instance(); }
    game::UIManager* Ui() { return engine::World::Current().FindFirstActive<game::UIManager>(); }
};

// ---- where the button comes to rest ---------------------------------------------------------

TEST(CheatButtonSnap, TheButtonRestsOnTheNearestEdgeInsideTheOtherAxissLimits) {
    const Vec2 canvas{1080, 1920}, button{100, 100};  // limits 480 and 900
    struct Case {
        Vec2 dropped, rests;
        const char* why;
    } cases[] = {
        {{300, 40}, {480, 40}, "the right side is 180 away, the top 860"},
        {{-300, 40}, {-480, 40}, "the left side"},
        {{100, 900}, {100, 900}, "on the top limit already: nearer than the side"},
        {{-100, -700}, {-100, -900}, "the bottom"},
        {{-600, 1000}, {-480, 900}, "the top is nearer (100 against 120); x beyond its limit is pulled in"},
        {{530, -1000}, {480, -900}, "the side is nearer (50 against 100); y beyond its limit is pulled in"},
        {{380, 800}, {480, 800}, "a tie (100 each) goes to the side"},
        {{0, 0}, {480, 0}, "the centre counts as the right and the top, the side winning the tie"},
    };
    for (const Case& c : cases) {
        Vec2 at = CheatButton::SnapTarget(c.dropped, canvas, button);
        EXPECT_FLOAT_EQ(at.x, c.rests.x) << c.why;
        EXPECT_FLOAT_EQ(at.y, c.rests.y) << c.why;
    }
}

// Dragged and dropped on the screen, the 120-unit button (limits 470 and 890) moves to each edge
// in about a tenth of a second, and the drag opens nothing.
TEST_F(CheatConsoleTest, TheDroppedButtonSnapsToEachEdge) {
    struct Case {
        Vec2 dropped, rests;
        const char* edge;
    } cases[] = {
        {{-300, 100}, {-470, 100}, "left"},
        {{350, -200}, {470, -200}, "right"},
        {{100, 800}, {100, 890}, "top"},
        {{-500, 930}, {-470, 890}, "left (30 against 40), pulled inside the top limit"},
        {{-530, 930}, {-470, 890}, "top (40 against 60), pulled inside the left limit"},
        // Last: on the bottom edge the button lies under the banner strip, which is drawn over
        // everything and takes the next press there.
        {{-50, -850}, {-50, -890}, "bottom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        DropButtonAt(c.dropped);
        EXPECT_FALSE(Button().IsDragging());
        Vec2 moving = ButtonAt();
        EXPECT_NE(moving, c.rests) << "the snap moves the button over a few frames";
        StepSeconds(0.12);
        EXPECT_NEAR(ButtonAt().x, c.rests.x, 0.01f);
        EXPECT_NEAR(ButtonAt().y, c.rests.y, 0.01f);
        EXPECT_FALSE(PanelOpen()) << "a drag that ends over the button is no tap";
    }
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

// The snap runs on unscaled time, so a slowed game does not slow it.
TEST_F(CheatConsoleTest, TheSnapIgnoresASlowedGame) {
    engine::Time::SetScale(0.1f);
    DropButtonAt({-300, 100});
    Step(7);  // 7/60 s of real time
    EXPECT_NEAR(ButtonAt().x, -470, 0.01f);
    engine::Time::SetScale(1);
}

TEST_F(CheatConsoleTest, ATapRunsTheButtonsClickListOnceAndOpensThePanel) {
    int clicks = 0;
    Button().OnClick.AddListener([&] { ++clicks; });
    ASSERT_TRUE(TapOn("Button"));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(PanelOpen());
    DropButtonAt({-300, 100});
    EXPECT_EQ(clicks, 1) << "a drag never counts as a tap";
}

// The template hides the button: it shows for half a second of game time, fades over half a
// second, and is still there to be tapped or dragged once transparent.
TEST_F(CheatConsoleTest, TheHiddenButtonFadesAndComesBackWhenUsed) {
    ASSERT_TRUE(Console().IsHideButton());
    // The fade began when the console was placed, a couple of frames ago.
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(Opacity(), 1);
    StepSeconds(0.4);
    EXPECT_GT(Opacity(), 0);
    EXPECT_LT(Opacity(), 1);
    StepSeconds(0.3);
    EXPECT_FLOAT_EQ(Opacity(), 0);

    // A drag makes it opaque at once; after the drop it shows for half a second, then fades.
    engine::testing::Press(*h, ButtonAt() + kScreenCentre);
    engine::testing::Move(*h, ButtonAt() + kScreenCentre + Vec2{-40, -40});
    EXPECT_TRUE(Button().IsDragging());
    EXPECT_FLOAT_EQ(Opacity(), 1);
    StepSeconds(1.5);
    EXPECT_FLOAT_EQ(Opacity(), 1) << "no fade while the drag goes on";
    engine::testing::Release(*h, ButtonAt() + kScreenCentre);
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(Opacity(), 1);
    StepSeconds(0.7);
    EXPECT_FLOAT_EQ(Opacity(), 0);

    // Transparent, it still opens the panel; closing the panel shows it again for a while.
    ASSERT_TRUE(TapOn("Button"));
    ASSERT_TRUE(PanelOpen());
    EXPECT_FLOAT_EQ(Opacity(), 0) << "a tap alone does not show it";
    ASSERT_TRUE(TapOn("Panel/Card/Close"));
    EXPECT_FALSE(PanelOpen());
    EXPECT_FLOAT_EQ(Opacity(), 1);
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(Opacity(), 1);
    StepSeconds(0.7);
    EXPECT_FLOAT_EQ(Opacity(), 0);
}

TEST_F(CheatConsoleTest, AButtonThatIsNotHiddenStaysOpaque) {
    Console().isHideButton = false;
    DropButtonAt({-300, 100});
    ASSERT_TRUE(TapOn("Button"));
    ASSERT_TRUE(TapOn("Panel/Card/Close"));
    StepSeconds(1.5);
    EXPECT_FLOAT_EQ(Opacity(), 1);
}

// ---- the keypad and its boxes -----------------------------------------------------------------

TEST_F(CheatConsoleTest, TheKeypadTypesIntoTheSelectedBox) {
    ASSERT_TRUE(TapOn("Button"));
    CheatInputField& chapter = Box("Jump/Chapter");
    CheatInputField& level = Box("Jump/Level");
    // The level box is selected at first; the first key replaces its text, the next ones add.
    EXPECT_TRUE(level.selectedGo->ActiveSelf());
    EXPECT_FALSE(chapter.selectedGo->ActiveSelf());
    ASSERT_TRUE(TapOn("Panel/Card/Keypad/Key1"));
    ASSERT_TRUE(TapOn("Panel/Card/Keypad/Key2"));
    EXPECT_EQ(level.Text(), "12");
    EXPECT_EQ(level.textTmp->Text(), "12");
    ASSERT_TRUE(TapOn("Panel/Card/Keypad/KeyErase"));
    EXPECT_EQ(level.Text(), "1");

    ASSERT_TRUE(TapOn("Panel/Card/Jump/Chapter"));
    EXPECT_TRUE(chapter.selectedGo->ActiveSelf());
    EXPECT_FALSE(level.selectedGo->ActiveSelf());
    ASSERT_TRUE(TapOn("Panel/Card/Keypad/KeyMinus"));
    ASSERT_TRUE(TapOn("Panel/Card/Keypad/Key3"));
    EXPECT_EQ(chapter.Text(), "-3");
    EXPECT_EQ(level.Text(), "1");

    // A box keeps six characters; erasing an empty box leaves it empty.
    for (int i = 0; i < 8; ++i) chapter.Type("9");
    EXPECT_EQ(chapter.Text(), "-39999");
    for (int i = 0; i < 8; ++i) chapter.Erase();
    EXPECT_EQ(chapter.Text(), "");
    EXPECT_EQ(chapter.textTmp->Text(), "");
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

// Where a part of a box's row lies across the screen: [left, right] in pixels.
struct Span {
    float left, right;
};
Span SpanOf(const engine::UIRect& rect) {
    engine::Vec3 c[4];
    rect.WorldCorners(c);
    return {c[0].x, c[2].x};
}

// As many characters as a box keeps fit inside it, and nothing of its row spills over the rest:
// each caption's word lies inside its own rectangle, and the captions, the boxes with their
// selection marks, and the action button lie side by side.
TEST_F(CheatConsoleTest, SixCharactersFitInEveryBoxBesideItsCaptionsAndButton) {
    ASSERT_TRUE(TapOn("Button"));
    engine::Fonts fonts;
    const std::string panel = std::string(kConsole) + "/Panel/Card/";
    struct Row {
        const char* section;
        std::vector<std::string> parts;  // left to right; the boxes are the parts with a CheatInputField
    } rows[] = {{"Jump", {"CaptionChapter", "Chapter", "CaptionLevel", "Level", "Go"}},
                {"Ad", {"CaptionX", "X", "CaptionY", "Y", "Show"}}};
    // The widest text a box takes from the keypad (its digits are all as wide).
    const std::string widest = "-88888";
    auto width = [&](const engine::UIText& t) {
        const engine::FontFace* face = fonts.Face({}, static_cast<int>(t.fontSize), t.fontStyle);
        return face ? face->Width(t.Text()) : 0.0f;
    };
    for (const Row& row : rows) {
        std::vector<Span> spans;
        for (const std::string& part : row.parts) {
            engine::SceneObject* o = h->Find(panel + row.section + "/" + part);
            ASSERT_TRUE(o) << part;
            Span span = SpanOf(*o->GetComponent<engine::UIRect>());
            if (auto* box = o->GetComponent<CheatInputField>()) {
                box->SetText(widest);
                EXPECT_EQ(box->Text(), widest);
                const engine::UIText& text = *box->textTmp;
                Span inside = SpanOf(*text.GetComponent<engine::UIRect>());
                EXPECT_LE(width(text), inside.right - inside.left) << part << " shows '" << widest << "' whole";
                Span mark = SpanOf(*box->selectedGo->GetComponent<engine::UIRect>());
                span = {std::min(span.left, mark.left), std::max(span.right, mark.right)};
            } else if (auto* caption = o->GetComponent<engine::UIText>()) {
                EXPECT_LE(width(*caption), span.right - span.left) << part << "'s word lies inside its rectangle";
            }
            spans.push_back(span);
        }
        for (size_t i = 1; i < spans.size(); ++i)
            EXPECT_LE(spans[i - 1].right, spans[i].left) << row.parts[i - 1] << " reaches over " << row.parts[i];
    }
}

// ---- the jump ---------------------------------------------------------------------------------

TEST(CheatPanelNumbers, TheBoxesReadSignedDecimalIntegers) {
    struct Case {
        const char* text;
        bool parses;
        int32_t value;
    } cases[] = {
        {"5", true, 5},           {"-2", true, -2},         {"+3", true, 3},          {" 7 ", true, 7},
        {"007", true, 7},         {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0}, {"two", false, 0},        {"", false, 0},           {"-", false, 0},
        {"+", false, 0},          {"+-1", false, 0},        {"1.5", false, 0},        {"1 2", false, 0},
        {"0x10", false, 0},       {"5a", false, 0},
    };
    for (const Case& c : cases) {
        int32_t value = 12345;
        EXPECT_EQ(CheatPanel::TryParse(c.text, value), c.parses) << '"' << c.text << '"';
        EXPECT_EQ(value, c.parses ? c.value : 12345) << '"' << c.text << '"';
    }
}

class CheatJumpTest : public CheatConsoleTest {
  protected:
    CheatJumpTest() : CheatConsoleTest(GameSetup{.gameScenes = true}) {}
    // A player well into the first chapter, with a fail, no hints and the sound off.
    static constexpr const char* kRecord =
        R"({"CurrentLevelIndex":6,"SelectedLevelIndex":6,"CurrentChapter1LevelIndex":6,"FailCount":2,)"
        R"("IsAudioEnabled":false,"HintAmount":0})";
    void SetUp() override {
        h->GetEngine().Prefs().Set("GameData", kRecord);
        CheatConsoleTest::SetUp();
        ASSERT_TRUE(Plays(7));
        before = Record();
    }
    // Runs frames until the game scene plays level `level` (counted from 1).
    bool Plays(int level) {
        return StepUntil([&] { return h->Find("Level_" + std::to_string(level)) != nullptr; }, 10);
    }
    void Enter(const std::string& chapter, const std::string& level) {
        Box("Jump/Chapter").SetText(chapter);
        Box("Jump/Level").SetText(level);
    }
    // The record as it was, but for the selection.
    GameData Selecting(int32_t chapter, int32_t level) const {
        GameData d = before;
        d.SelectedChapterIndex = chapter;
        d.SelectedLevelIndex = level;
        return d;
    }
    GameData before;
};

TEST_F(CheatJumpTest, GoChangesOnlyTheSelectionAndTheGameScenePlaysTheChosenLevel) {
    ASSERT_TRUE(TapOn("Button"));
    ASSERT_TRUE(TapOn("Panel/Card/Jump/Chapter"));
    ASSERT_TRUE(TapOn("Panel/Card/Keypad/Key1"));
    ASSERT_TRUE(TapOn("Panel/Card/Jump/Level"));
    ASSERT_TRUE(TapOn("Panel/Card/Keypad/Key3"));
    ASSERT_TRUE(TapOn("Panel/Card/Jump/Go"));
    EXPECT_EQ(Record(), Selecting(0, 2));
    EXPECT_TRUE(game::LoadSceneManager::Instance()->IsLoading());
    ASSERT_TRUE(Plays(3));
    EXPECT_EQ(Record(), Selecting(0, 2)) << "loading a level behind the furthest one moves nothing else";
    EXPECT_EQ(game::LoadSceneManager::Instance()->CurrentScene(), game::SceneId::Game);
    EXPECT_TRUE(PanelOpen()) << "the overlay outlives the scene";
    EXPECT_EQ(Log().Count(LogLevel::Error), 0) << Log().Lines(LogLevel::Error).front();
}

// The numbers are passed on as they are: they count from 1, and a level that does not exist is
// the level flow's to meet.
TEST_F(CheatJumpTest, TheNumbersArePassedOnAsTheyAre) {
    Enter("2", "5");
    Panel().OnClickLoadLevel();
    EXPECT_EQ(Record(), Selecting(1, 4));
    EXPECT_TRUE(game::LoadSceneManager::Instance()->IsLoading());
    ASSERT_TRUE(StepUntil([&] { return !game::LoadSceneManager::Instance()->IsLoading(); }, 10));
    Enter("99", "1");
    Panel().OnClickLoadLevel();
    EXPECT_EQ(Record(), Selecting(98, 0));
    ASSERT_TRUE(StepUntil([&] { return Log().Contains(LogLevel::Error, "Level config is null"); }, 10));
    EXPECT_EQ(Record(), Selecting(98, 0));
}

TEST_F(CheatJumpTest, TextThatIsNoWholeNumberChangesNothingAndLoadsNothing) {
    const std::pair<const char*, const char*> entries[] = {
        {"two", "5"}, {"1", ""}, {"1", "5.0"}, {"+-1", "2"}, {"1", "99999999999"},
        // a chapter index below the smallest integer
        {"-2147483648", "1"},
    };
    for (const auto& [chapter, level] : entries) {
        SCOPED_TRACE(std::string(chapter) + " / " + level);
        Enter(chapter, level);
        Panel().OnClickLoadLevel();
        EXPECT_EQ(Record(), before);
        EXPECT_FALSE(game::LoadSceneManager::Instance()->IsLoading());
    }
    StepSeconds(1);
    EXPECT_TRUE(h->Find("Level_7"));
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

// With the panel open, the level below does not see the taps meant for the panel: a tap on the
// panel where level 1's lamp lies would otherwise win the level.
TEST_F(CheatJumpTest, TheLevelBelowTheOpenPanelTakesNoTaps) {
    Enter("1", "1");
    Panel().OnClickLoadLevel();
    ASSERT_TRUE(Plays(1));
    ASSERT_TRUE(TapOn("Button"));
    Vec2 lamp;
    std::string error;
    ASSERT_TRUE(engine::ObjectScreenPoint("Level_1/lamp", lamp, error)) << error;
    engine::testing::Tap(*h, lamp);
    StepSeconds(4);  // longer than the lamp's win takes
    EXPECT_FALSE(h->Find("LevelManager")->GetComponent<game::LevelManager>()->HasEnded());
    EXPECT_EQ(Record(), Selecting(0, 0));
    EXPECT_TRUE(Ui()->HasOpenPopup()) << "the open panel counts as a popup of the screen";
    ASSERT_TRUE(TapOn("Panel/Card/Close"));
    EXPECT_FALSE(Ui()->HasOpenPopup());
    engine::testing::Tap(*h, lamp);
    EXPECT_TRUE(StepUntil([&] { return Ui()->IsPopupOpen(game::PopupId::Win); }, 5));
}

// ---- the screen panel and the medium rectangle -------------------------------------------------

TEST_F(CheatConsoleTest, TheToggleHidesAndShowsTheScreensPanel) {
    engine::SceneObject& hud = Ui()->Panel()->Owner();
    ASSERT_TRUE(TapOn("Button"));
    ASSERT_TRUE(TapOn("Panel/Card/Screen/Toggle"));
    EXPECT_FALSE(hud.ActiveSelf());
    ASSERT_TRUE(TapOn("Panel/Card/Screen/Toggle"));
    EXPECT_TRUE(hud.ActiveSelf());
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

class CheatConsoleWithoutUiTest : public CheatConsoleTest {
  protected:
    void SetUp() override {
        Start("Load");  // an empty scene here
        Step();
    }
};

TEST_F(CheatConsoleWithoutUiTest, TheToggleDoesNothingOnAScreenWithoutAUiManager) {
    Panel().OnClickShowAndHideUI();
    ASSERT_TRUE(TapOn("Button"));
    EXPECT_EQ(Ui(), nullptr) << "the panel makes no UI manager for itself";
    Panel().OnClickShowAndHideUI();
    Step();
    EXPECT_FALSE(h->Find("UIManager-LazyLoad"));
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

// On the local services alone: these look at where they draw the medium rectangle.
class CheatMRecTest : public CheatConsoleTest {
  protected:
    void SetUp() override {
        Use(R"({ "mediation": { "initLatency": 0.1, "mrec": { "loadLatency": 0.1 } } })");
        CheatConsoleTest::SetUp();
        ASSERT_TRUE(StepUntil([this] { return Services().Mediation().IsInitialized(); }));
        StepSeconds(0.5);  // the medium rectangle loads
    }
    std::optional<es::AdViewOnScreen> MRec() {
        for (const auto& v : Services().Screen().Views())
            if (v.format == es::AdFormat::MRec) return v;
        return std::nullopt;
    }
};

// The top-left corner at (x, y) density-independent units from the screen's top-left (the
// emulated phone has 2.625 pixels to the unit).
TEST_F(CheatMRecTest, ShowPlacesTheMediumRectangleAtTheEnteredPosition) {
    ASSERT_TRUE(TapOn("Button"));
    Box("Ad/X").SetText("40");
    Box("Ad/Y").SetText("120");
    ASSERT_TRUE(TapOn("Panel/Card/Ad/Show"));
    auto mrec = MRec();
    ASSERT_TRUE(mrec.has_value());
    EXPECT_NEAR(mrec->creative.x, 40 * 2.625f, 0.01f);
    EXPECT_NEAR(mrec->creative.Max().y, 1920 - 120 * 2.625f, 0.01f);
    EXPECT_EQ(Log().Count(LogLevel::Error), 0);
}

TEST_F(CheatMRecTest, APositionThatIsNoWholeNumberShowsNothing) {
    for (const auto& [x, y] : {std::pair{"4a", "120"}, std::pair{"40", ""}}) {
        Box("Ad/X").SetText(x);
        Box("Ad/Y").SetText(y);
        Panel().OnClickMRec();
        EXPECT_FALSE(MRec().has_value()) << x << ", " << y;
    }
}

// ---- which runs have it -----------------------------------------------------------------------

int CountCheatComponents(engine::World& world) {
    int n = 0;
    world.ForEachObject([&](engine::SceneObject& o) {
        n += static_cast<int>(o.GetComponents<CheatConsole>().size() + o.GetComponents<CheatButton>().size() +
                              o.GetComponents<CheatPanel>().size() + o.GetComponents<CheatKeypad>().size() +
                              o.GetComponents<CheatInputField>().size());
        return true;
    });
    return n;
}

TEST(CheatConsoleRuns, ADevelopmentRunHasTheConsoleForTheWholeRunAndAShippedRunNothingOfIt) {
    for (bool dev : {true, false}) {
        SCOPED_TRACE(dev ? "development run" : "shipped run");
        ServicesGame run(GameSetup{.devRun = dev, .gameScenes = true});
        run.Start("Home");
        run.StepSeconds(1);
        ASSERT_TRUE(run.h->Find("HomeCanvas"));
        // A console, a button, a panel, a keypad and four boxes; none at all when shipped.
        EXPECT_EQ(CountCheatComponents(run.h->GetWorld()), dev ? 8 : 0);
        if (dev) {
            ASSERT_TRUE(engine::testing::TapObject(*run.h, "HomeCanvas/PanelHome/ButtonPlay"));
            ASSERT_TRUE(run.StepUntil([&] { return run.h->Find("Level_1") != nullptr; }, 10));
            EXPECT_EQ(CountCheatComponents(run.h->GetWorld()), 8) << "kept across the scene load, once";
        }
        EXPECT_EQ(run.h->Find(kConsole) != nullptr, dev);
        EXPECT_EQ(run.Log().Count(LogLevel::Error), 0);
    }
}

}  // namespace
}  // namespace services_game_test
