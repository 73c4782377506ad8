/*
 * These tests drive a real SDL window through the path a running game uses. Events are pushed onto
 * SDL's queue, HandleEvents drains them into the engine, and Step then runs the frame in which
 * game code sees the input. HandleEvents also reports whether the app should go on, turning false
 * once the window is closed or the system ends the app. Some effects, such as screenshots and
 * pause notifications, happen inside HandleEvents itself and are checked without a Step. Drawing
 * is checked by reading pixels back from the renderer.
 */
#include "engine/render/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/input/pointer_capture.h"
#include "engine/render/renderer.h"
#include "engine/testing/testing.h"
#include "engine/ui/ui_button.h"
#include "support/offscreen_window.h"
#include "support/pixels.h"
#include "support/ui_fixtures.h"

namespace {

using testwindow::Key;
using testwindow::Of;

// A real window on SDL's offscreen video driver, which needs no display.
class WindowTest : public ::testing::Test {
  protected:
    // Skipping in SetUp keeps the test body from running at all, which is why the tests use the
    // window pointer without a null check.
    void SetUp() override {
        std::string why;
        window = offscreen.Open(why);
        if (!window) GTEST_SKIP() << "no window here: " << why;
    }
    static void Push(SDL_Event e) { testwindow::Push(e); }
    // SDL_Event is a union and only its button member is filled in, so the type must be a mouse
    // button press or release.
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = 0;
        return e;
    }

    // Members are destroyed in reverse order, so declaring this before the harness keeps it alive
    // until the engine has gone.
    testwindow::OffscreenWindow offscreen;
    engine::testing::Harness h;
    engine::GameWindow* window = nullptr;  // kept by the renderer
};

TEST_F(WindowTest, TheScreenIsTheWindowsDrawableArea) {
    int w = 0, h2 = 0;
    window->DrawableSize(w, h2);
    EXPECT_EQ(h.GetEngine().GetDevice().ScreenWidth(), w);
    EXPECT_EQ(h.GetEngine().GetDevice().ScreenHeight(), h2);
    EXPECT_TRUE(engine::Renderer::Current()->HasWindow());
    h.Step();
    EXPECT_EQ(engine::Renderer::Current()->Width(), w);
}

TEST_F(WindowTest, F12WritesAScreenshotIntoTheDataFolder) {
    Push(Key(SDLK_F12));
    // No Step follows: the file must already be written when HandleEvents returns.
    EXPECT_TRUE(window->HandleEvents(h.GetEngine()));
    int shots = 0;
    // Only names that start with "screenshot-" and end in .png are counted, so other files in the
    // folder do not matter.
    for (const auto& entry : std::filesystem::directory_iterator(h.DataDir()))
        shots += entry.path().filename().string().rfind("screenshot-", 0) == 0 &&
                 entry.path().extension() == ".png";
    EXPECT_EQ(shots, 1);
    EXPECT_TRUE(h.Log().ContainsSubstring("Screenshot written to " + h.DataDir().string()));
}

TEST_F(WindowTest, MouseClicksReachTheUI) {
    ASSERT_NE(h.Spawn(uitest::Canvas(
                  uitest::Box("Go", 0, 0, 200, 200, uitest::Image(1, 1, 1) + R"(, {"type": "UIButton"})"))),
              nullptr);
    int clicks = 0;
    h.Find("Canvas/Go")->GetComponent<engine::UIButton>()->onClick.AddListener([&] { ++clicks; });
    h.Step();
    // The window's middle, in window coordinates (top-left origin).
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480));
    // The press and the release each get their own HandleEvents and Step, so they fall in separate
    // frames as with a real click.
    window->HandleEvents(h.GetEngine());
    h.Step();
    Push(Mouse(SDL_MOUSEBUTTONUP, 270, 480));
    window->HandleEvents(h.GetEngine());
    h.Step();
    EXPECT_EQ(clicks, 1);
}

// SDL's software renderer draws the window here (no graphics device): the engine draws its runs
// into the window's own pixels, over SDL's clear and in their order.
TEST_F(WindowTest, TheEngineDrawsTheFrameIntoTheWindowsPixelsInOrder) {
    h.Spawn(R"({"name": "Camera", "transform": {"position": [0, 0, -10]},
                "components": [{"type": "Camera", "orthographicSize": 5, "background": [0, 0, 1, 1]}]})");
    // Red spans -100 to 100 about the centre and Shade -50 to 150, which leaves a patch of Red
    // alone, an overlap and a patch of Shade alone to sample.
    ASSERT_NE(h.Spawn(uitest::Canvas(uitest::Box("Red", 0, 0, 200, 200, uitest::Image(1, 0, 0)) + "," +
                                     uitest::Box("Shade", 50, 50, 200, 200, uitest::Image(0, 1, 0, 0.5f)))),
              nullptr);
    h.Step();
    engine::Renderer& r = *engine::Renderer::Current();
    // The canvas is laid out for a screen 1080 wide.
    const float k = static_cast<float>(r.Width()) / 1080;
    // Takes offsets from the centre in canvas units and scales them to pixels: in a window 540
    // wide, k is 0.5 and -75 becomes 37 pixels before the middle.
    auto at = [&](float x, float y) {
        return r.PixelAt(r.Width() / 2 + static_cast<int>(x * k), r.Height() / 2 + static_cast<int>(y * k));
    };
    EXPECT_TRUE(testpixels::Near(at(-75, -75), {1, 0, 0}));
    // Half green over red gives (0.5, 0.5, 0). Drawn in the other order, the opaque Red would hide
    // the green here.
    EXPECT_TRUE(testpixels::Near(at(20, 20), {0.5f, 0.5f, 0}));
    // Outside Red the same half green blends with the camera's blue background, so the clear has
    // to come before the boxes.
    EXPECT_TRUE(testpixels::Near(at(120, 120), {0, 0.5f, 0.5f}));
    EXPECT_TRUE(testpixels::Near(r.PixelAt(5, 5), {0, 0, 1}));
    EXPECT_GT(r.Counts().drawCalls, 0);
    EXPECT_EQ(r.Counts().rasterised, r.Counts().drawCalls);
}

TEST_F(WindowTest, ClosingTheWindowEndsItsEvents) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(window->HandleEvents(h.GetEngine()));
    // Nothing is queued this time, yet the answer stays false: closing is remembered, not reported
    // once.
    EXPECT_FALSE(window->HandleEvents(h.GetEngine()));
}

// Hears the app's pause and resume notifications, as the saved record's manager does.
class PauseRecorder : public engine::Component {
  public:
    // Kept in order of arrival, so a resume before its pause, or a doubled notification, shows up
    // in the comparison.
    std::vector<std::string> heard;
    void OnAppPause(bool paused) override { heard.push_back(paused ? "pause" : "resume"); }
};

TEST_F(WindowTest, ThePhonesApplicationEventsPauseAndResumeTheAppOnceEachWay) {
    auto& recorder = engine::SceneObject::Create("listener")->AddComponent<PauseRecorder>();
    SDL_Event minimised = Of(SDL_WINDOWEVENT), restored = Of(SDL_WINDOWEVENT);
    minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
    restored.window.event = SDL_WINDOWEVENT_RESTORED;
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> heard;
    } cases[] = {
        {"to the background and back",
         {Of(SDL_APP_WILLENTERBACKGROUND), Of(SDL_APP_DIDENTERFOREGROUND)},
         {"pause", "resume"}},
        // A phone minimises the window as well: the app pauses and resumes once.
        {"with the window minimised too",
         {Of(SDL_APP_WILLENTERBACKGROUND), minimised, restored, Of(SDL_APP_DIDENTERFOREGROUND)},
         {"pause", "resume"}},
        {"a desktop's minimised window", {minimised, restored}, {"pause", "resume"}},
        {"back to the foreground while there", {Of(SDL_APP_DIDENTERFOREGROUND)}, {}},
        // The other steps of the app's way to the background and back say nothing new.
        {"the steps between", {Of(SDL_APP_DIDENTERBACKGROUND), Of(SDL_APP_WILLENTERFOREGROUND)}, {}},
    };
    // The app's paused state carries over from case to case, so each one has to end resumed. The
    // case that expects silence on returning to the foreground depends on that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.heard.clear();
        // All of a case's events are queued first and drained by one call, so a pause and its
        // resume must both be delivered even when they arrive together.
        for (const SDL_Event& e : c.events) Push(e);
        EXPECT_TRUE(window->HandleEvents(h.GetEngine()));
        EXPECT_EQ(recorder.heard, c.heard);
    }
    // The pause reaches the app after a resume once more: it went away again.
    Push(Of(SDL_APP_WILLENTERBACKGROUND));
    window->HandleEvents(h.GetEngine());
    EXPECT_EQ(recorder.heard, std::vector<std::string>{"pause"});
}

TEST_F(WindowTest, TheSystemEndingTheAppQuitsAsAClosedWindowAndLowMemoryGoesOn) {
    Push(Of(SDL_APP_LOWMEMORY));
    // Low memory is drained on its own before the terminating event is pushed, so that each return
    // value belongs to one event.
    EXPECT_TRUE(window->HandleEvents(h.GetEngine()));
    EXPECT_TRUE(h.Log().Contains(engine::LogLevel::Warning, "The system is low on memory"));
    Push(Of(SDL_APP_TERMINATING));
    EXPECT_FALSE(window->HandleEvents(h.GetEngine()));
}

// Lies over the whole screen while `covering`, as a full-screen ad does.
struct Cover : engine::EngineSystem, engine::PointerCapture {
    // Starts false, so adding the system changes nothing until a test sets it.
    bool covering = false;
    bool TakesPress(engine::Vec2) const override { return covering; }
    void CapturedPress(engine::Vec2) override {}
    void CapturedRelease(engine::Vec2, bool) override {}
    bool CoversScreen() const override { return covering; }
};

TEST_F(WindowTest, TheBackKeyAndEscapeAreOneBackPressForTheFirstThatTakesIt) {
    struct Case {
        const char* name;
        SDL_Event key;
        bool back;
    } cases[] = {
        {"a phone's back button", Key(SDLK_AC_BACK), true},
        {"Escape", Key(SDLK_ESCAPE), true},
        {"a held key's repeat", Key(SDLK_AC_BACK, true), false},
        {"another key", Key(SDLK_a), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Push(c.key);
        window->HandleEvents(h.GetEngine());
        h.Step();
        // This has to be read before TakeBack, which uses the press up: afterwards BackPressed is
        // false for the rest of the frame.
        EXPECT_EQ(engine::input::BackPressed(), c.back);
        EXPECT_EQ(engine::input::TakeBack(), c.back);
        EXPECT_FALSE(engine::input::TakeBack()) << "taken once";
        EXPECT_FALSE(engine::input::BackPressed());
    }
    // Two presses together are two frames' presses; the second frame's is not the first's.
    Push(Key(SDLK_AC_BACK));
    Push(Key(SDLK_ESCAPE));
    // Both presses are drained at once but handed out one per Step, so neither is merged into the
    // other.
    window->HandleEvents(h.GetEngine());
    h.Step();
    EXPECT_TRUE(engine::input::TakeBack());
    h.Step();
    // Taking the first press did not use up the second, which appears in its own frame.
    EXPECT_TRUE(engine::input::BackPressed());
    // The second press was looked at but not taken; the next frame drops it all the same.
    h.Step();
    EXPECT_FALSE(engine::input::BackPressed()) << "a press lasts its frame";
}

TEST_F(WindowTest, WhileAFullScreenAdCoversTheScreenTheBackKeyGoesToNobody) {
    // The engine takes ownership through the unique_ptr; the returned reference lets the test
    // switch the cover on and off.
    Cover& cover = h.GetEngine().AddSystem(std::make_unique<Cover>());
    cover.covering = true;
    Push(Key(SDLK_AC_BACK));
    window->HandleEvents(h.GetEngine());
    h.Step();
    EXPECT_FALSE(engine::input::BackPressed());
    // The cover stays registered and only its answers change, so what blocks the key is covering
    // the screen at that moment, not the system's presence.
    cover.covering = false;
    Push(Key(SDLK_AC_BACK));
    window->HandleEvents(h.GetEngine());
    h.Step();
    EXPECT_TRUE(engine::input::BackPressed());
}

}  // namespace
