#include "engine/render/window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

#include <filesystem>

#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/render/renderer.h"
#include "engine/testing/testing.h"
#include "engine/ui/ui_button.h"
#include "support/pixels.h"
#include "support/ui_fixtures.h"

namespace {

// A real window on SDL's offscreen video driver, which needs no display.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef __SANITIZE_ADDRESS__
        // The system's OpenGL driver that the window loads keeps memory past its unloading, which
        // would be reported as ours: what these tests allocate is left out of the leak check.
        __lsan_disable();
#endif
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string why;
        auto opened = engine::GameWindow::Open(540, 960, why);
        unsetenv("SDL_VIDEODRIVER");
        if (!opened) GTEST_SKIP() << "no window here: " << why;
        ASSERT_TRUE(engine::Renderer::Current()->AttachWindow(std::move(opened), &why)) << why;
        window = engine::Renderer::Current()->Window();
    }
    void TearDown() override {
#ifdef __SANITIZE_ADDRESS__
        __lsan_enable();
#endif
    }
    static void Push(SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static SDL_Event Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        return e;
    }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = 0;
        return e;
    }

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
    EXPECT_TRUE(window->HandleEvents(h.GetEngine()));
    int shots = 0;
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
    window->HandleEvents(h.GetEngine());
    h.Step();
    Push(Mouse(SDL_MOUSEBUTTONUP, 270, 480));
    window->HandleEvents(h.GetEngine());
    h.Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, ClosingTheWindowEndsItsEvents) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_FALSE(window->HandleEvents(h.GetEngine()));
    EXPECT_FALSE(window->HandleEvents(h.GetEngine()));
}

}  // namespace
