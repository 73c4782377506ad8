// A window's frames that would show what it shows already are neither drawn nor shown; every
// change of the picture is, in its own frame.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/testing/testing.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_text.h"
#include "support/offscreen_window.h"
#include "support/ui_fixtures.h"

namespace {

using engine::Time::FrameCount;

struct RoutineHost : engine::Component {};

engine::Routine TurnGreenAfterASecond(engine::UIGraphic* panel, int64_t* at) {
    co_await engine::WaitSeconds(1);
    *at = FrameCount();
    panel->color = {0, 1, 0, 1};
}

class UnchangedFramesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        window = offscreen.Open(why);
        if (!window) GTEST_SKIP() << "no window here: " << why;
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(SDL_GetRenderer(window->Sdl()), &info);
        software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        h.Spawn(R"({"name": "Camera", "transform": {"position": [0, 0, -10]},
                    "components": [{"type": "Camera", "orthographicSize": 5, "background": [0.2, 0.2, 0.2, 1]}]})");
        const std::string label = R"({"type": "UIText", "text": "1", "fontSize": 60})";
        ASSERT_NE(h.Spawn(uitest::Canvas(
                      uitest::Box("Panel", 0, 0, 400, 400, uitest::Image(1, 0, 0)) + "," +
                      uitest::Box("Label", 0, 400, 600, 120, label) + "," +
                      uitest::Box("Button", 0, -700, 300, 150, uitest::Image(1, 1, 1) + R"(, {"type": "UIButton"})") +
                      "," + uitest::Box("Popup", 0, 0, 800, 800, uitest::Image(0, 0, 1, 0.5f)))),
                  nullptr);
        h.Find("Canvas/Popup")->SetActive(false);
        window->HandleEvents(h.GetEngine());  // what opening the window sent
        // The first frames draw; a text drawn unchanged for a while moves onto an atlas page then.
        h.Step(40);
        ASSERT_FALSE(Drew()) << "a screen at rest is not drawn";
    }

    engine::Renderer& R() { return *engine::Renderer::Current(); }
    bool Drew() { return R().Counts().frame == FrameCount(); }
    engine::UIGraphic& Graphic(const std::string& path) {
        return *h.Find(path)->GetComponent<engine::UIGraphic>();
    }
    // Whether the window shows what the state draws now: its pixels (SDL's software renderer draws
    // into them) are those of a frame drawn afresh. Where a graphics processor draws, true.
    bool ShowsTheState() {
        if (!software) return true;
        SDL_Surface* s = SDL_GetWindowSurface(window->Sdl());
        const size_t bytes = static_cast<size_t>(s->pitch) * static_cast<size_t>(s->h);
        std::vector<unsigned char> shown(static_cast<unsigned char*>(s->pixels),
                                         static_cast<unsigned char*>(s->pixels) + bytes);
        R().RenderFrame();
        return std::memcmp(shown.data(), s->pixels, bytes) == 0;
    }
    void Send(SDL_Event e) {
        testwindow::Push(e);
        window->HandleEvents(h.GetEngine());
    }
    static SDL_Event WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    testwindow::OffscreenWindow offscreen;
    engine::testing::Harness h;
    engine::GameWindow* window = nullptr;  // kept by the renderer
    bool software = false;
};

TEST_F(UnchangedFramesTest, AScreenAtRestIsNotDrawnAndEachChangeOfItsPictureIsInItsOwnFrame) {
    const int64_t skippedBefore = R().Counts().skippedFrames;
    h.Step(30);
    EXPECT_EQ(R().Counts().skippedFrames, skippedBefore + 30);
    EXPECT_TRUE(ShowsTheState());

    struct Case {
        const char* name;
        std::function<void()> change;
        int framesDrawn;  // in a row, from the frame of the change
    } cases[] = {
        // 0.25 s: fifteen frames, the last at the tween's end.
        {"a tween", [&] { engine::TweenLocalScale(h.Find("Canvas/Panel")->GetTransform(), 1.5f, 0.25f); }, 15},
        {"a text change", [&] { h.Find("Canvas/Label")->GetComponent<engine::UIText>()->SetText("2"); }, 1},
        {"a popup", [&] { h.Find("Canvas/Popup")->SetActive(true); }, 1},
        {"a colour one step lighter", [&] { Graphic("Canvas/Panel").color.g = 1.0f / 255; }, 1},
        // The window's middle is the canvas's; the button is 700 canvas pixels below it (clear of
        // the popup), the window showing the canvas at half its size.
        {"input: a press on a button tints it",
         [&] {
             SDL_Event press{};
             press.type = SDL_MOUSEBUTTONDOWN;
             press.button.button = SDL_BUTTON_LEFT;
             press.button.x = 270;
             press.button.y = 480 + 350;
             Send(press);
         },
         1},
        {"a window event (exposed)", [&] { Send(WindowEvent(SDL_WINDOWEVENT_EXPOSED)); }, 1},
        {"a window event (focus)", [&] { Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        for (int i = 0; i < c.framesDrawn; ++i) {
            h.Step();
            EXPECT_TRUE(Drew()) << "frame " << i;
            EXPECT_TRUE(ShowsTheState()) << "frame " << i;
        }
        h.Step();
        EXPECT_FALSE(Drew()) << "the frame after the change";
        EXPECT_TRUE(ShowsTheState());
    }
}

TEST_F(UnchangedFramesTest, AScreenshotBetweenFramesDoesNotPassForWhatTheWindowShows) {
    Graphic("Canvas/Panel").color = {0, 0, 1, 1};
    std::string error;
    ASSERT_TRUE(R().SaveScreenshot(h.DataDir() / "between.png", &error)) << error;
    h.Step();
    EXPECT_TRUE(Drew()) << "the window has not shown the change yet";
    EXPECT_TRUE(ShowsTheState());
    // A screenshot of a frame at rest draws, and the window's frames go on resting.
    ASSERT_TRUE(R().SaveScreenshot(h.DataDir() / "rest.png", &error)) << error;
    h.Step();
    EXPECT_FALSE(Drew());
}

TEST_F(UnchangedFramesTest, RoutinesKeepTheirTimeWhileFramesAreNotDrawn) {
    auto& host = engine::SceneObject::Create("host")->AddComponent<RoutineHost>();
    int64_t at = -1;
    const int64_t start = FrameCount();
    host.StartRoutine(TurnGreenAfterASecond(&Graphic("Canvas/Panel"), &at));
    std::vector<int64_t> drawn;
    for (int i = 0; i < 90; ++i) {
        h.Step();
        if (Drew()) drawn.push_back(FrameCount());
    }
    // A second is sixty frames of 1/60 s, as when every frame is drawn; that frame alone is.
    EXPECT_EQ(at, start + 60);
    EXPECT_EQ(drawn, std::vector<int64_t>{start + 60});
    EXPECT_TRUE(ShowsTheState());
}

TEST_F(UnchangedFramesTest, AnEventEndsTheWaitForOneAndIsLeftForTheWindowToHandle) {
    EXPECT_FALSE(window->WaitForEvent(0.02));
    testwindow::Push(testwindow::Of(SDL_QUIT));
    EXPECT_TRUE(window->WaitForEvent(60));
    EXPECT_FALSE(window->HandleEvents(h.GetEngine())) << "the quit reached the window";
}

}  // namespace
