/*
 * Runs input script commands on a harness and checks what a component in the scene sees of them.
 * The fixture parses and plays a text, and the probe component stores the input state at each
 * update, so an index into its list is a frame number counted from the last clear. Object commands
 * are compared with the points the main camera projects. Malformed lines are tested at the parser
 * alone, without running a frame.
 */
#include <gtest/gtest.h>

#include "app/harness_context.h"
#include "app/script.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/device/device.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/testing/testing.h"

namespace app {
namespace {

using engine::Vec2;

struct Seen {
    bool pressed, released, held;
    Vec2 position;
    float scroll;
};
struct InputProbe : engine::Component {
    std::vector<Seen> frames;
    void OnUpdate() override {
        frames.push_back({engine::input::PrimaryPressed(), engine::input::PrimaryReleased(),
                          engine::input::PrimaryHeld(), engine::input::PointerPosition().XY(),
                          engine::input::ScrollDelta()});
    }
    // The indices of the frames in which a press began; a button that stays down is not listed
    // again.
    std::vector<size_t> Presses() const {
        return Where([](const Seen& s) { return s.pressed; });
    }
    std::vector<size_t> Releases() const {
        return Where([](const Seen& s) { return s.released; });
    }
    template <class P>
    std::vector<size_t> Where(P p) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < frames.size(); ++i)
            if (p(frames[i])) out.push_back(i);
        return out;
    }
};

class InputCommandsTest : public ::testing::Test {
  protected:
    static engine::testing::HarnessOptions Options() {
        engine::testing::HarnessOptions o;
        o.openStore = false;
        return o;
    }
    // The probe is made in the initialiser list, after `h`, because members are built in the order
    // of their declaration and the object needs a running engine. Moving `probe` above `h` would
    // break this.
    InputCommandsTest() : probe(engine::SceneObject::Create("probe")->AddComponent<InputProbe>()) {}

    // Each call gets a new context, so an earlier quit does not carry over, while the harness and
    // the probe's frames do. A failed ASSERT leaves only this function and the calling test goes
    // on.
    void Run(const std::string& text) {
        std::vector<ScriptLine> script;
        std::string error;
        ASSERT_TRUE(ParseScript(text, commands, script, error)) << error;
        HarnessContext ctx(h);
        RunScript(script, commands, ctx);
    }
    std::string ParseError(const std::string& text) {
        std::vector<ScriptLine> script;
        std::string error;
        EXPECT_FALSE(ParseScript(text, commands, script, error)) << text;
        return error;
    }
    void AddCamera() {
        engine::SceneObject* cam = engine::SceneObject::Create("cam");
        // Ten units back from the plane z = 0, where the tests place their objects.
        cam->GetTransform().SetPosition({0, 0, -10});
        cam->AddComponent<engine::Camera>();
    }

    engine::testing::Harness h{Options()};
    ScriptCommands commands = ScriptCommands::Standard();
    InputProbe& probe;
};

TEST_F(InputCommandsTest, PressMoveAndReleaseAreSeenInTheFramesThatFollow) {
    // `press`, `move` and `release` run no frame themselves; they show in the next one. The frames
    // are 0 and 1 for the press, 2 for the move and 3 for the release.
    Run("press 10 20\nframes 2\nmove 30 40\nframes 1\nrelease 50 60\nframes 1\n");
    ASSERT_EQ(probe.frames.size(), 4u);
    EXPECT_TRUE(probe.frames[0].pressed);
    EXPECT_EQ(probe.frames[0].position, Vec2(10, 20));
    EXPECT_TRUE(probe.frames[1].held);
    EXPECT_EQ(probe.frames[2].position, Vec2(30, 40));
    EXPECT_TRUE(probe.frames[3].released);
    EXPECT_EQ(probe.frames[3].position, Vec2(50, 60));
}

TEST_F(InputCommandsTest, TapPressesForOneFrame) {
    Run("tap 100 200\ntap 300 400\n");
    // A tap runs two frames of its own, press then release, so the second tap starts at frame 2.
    EXPECT_EQ(probe.Presses(), (std::vector<size_t>{0, 2}));
    EXPECT_EQ(probe.Releases(), (std::vector<size_t>{1, 3}));
    EXPECT_EQ(probe.frames[2].position, Vec2(300, 400));
}

TEST_F(InputCommandsTest, DragMovesFromOnePointToTheOther) {
    Run("drag 0 0 600 300 0.25\n");
    ASSERT_EQ(probe.Presses(), std::vector<size_t>{0});
    ASSERT_EQ(probe.Releases(), std::vector<size_t>{probe.frames.size() - 1});
    EXPECT_EQ(probe.frames.size(), 16u);  // press, 14 moves, release
    EXPECT_EQ(probe.frames.back().position, Vec2(600, 300));
    // Frame 8 lies about halfway, so a drag that jumped from start to end would fail here.
    EXPECT_GT(probe.frames[8].position.x, 0);
    EXPECT_LT(probe.frames[8].position.x, 600);
}

TEST_F(InputCommandsTest, ScrollLastsOneFrame) {
    Run("scroll -3\nframes 2\n");
    EXPECT_FLOAT_EQ(probe.frames[0].scroll, -3);
    EXPECT_FLOAT_EQ(probe.frames[1].scroll, 0);
}

TEST_F(InputCommandsTest, ObjectCommandsAimThroughTheMainCamera) {
    AddCamera();
    engine::SceneObject* key = engine::SceneObject::Create("key");
    key->GetTransform().SetPosition({-1, 2, 0});
    engine::SceneObject* door = engine::SceneObject::Create("door");
    engine::SceneObject* handle = engine::SceneObject::Create("handle", &door->GetTransform());
    // The door stays at the origin, so this local position is also the world position projected
    // below.
    handle->GetTransform().SetLocalPosition({2, -3, 0});
    engine::Camera* cam = engine::Camera::Main();

    Run("tap-object key\n");
    ASSERT_EQ(probe.Presses().size(), 1u);
    Vec2 keyPoint = cam->WorldToScreenPoint({-1, 2, 0}).XY();
    EXPECT_NEAR(probe.frames[0].position.x, keyPoint.x, 1e-2);
    EXPECT_NEAR(probe.frames[0].position.y, keyPoint.y, 1e-2);

    // Restarts the frame numbers, so that the drag's press is expected at index 0.
    probe.frames.clear();
    // The slash names a child through its parent.
    Run("drag-object key door/handle 0.1\n");
    ASSERT_EQ(probe.Presses(), std::vector<size_t>{0});
    Vec2 handlePoint = cam->WorldToScreenPoint({2, -3, 0}).XY();
    EXPECT_NEAR(probe.frames.back().position.x, handlePoint.x, 1e-2);
    EXPECT_NEAR(probe.frames.back().position.y, handlePoint.y, 1e-2);
    EXPECT_TRUE(probe.frames.back().released);
}

TEST_F(InputCommandsTest, AMissingObjectIsLoggedAndTheScriptGoesOn) {
    AddCamera();
    Run("tap-object ghost\ndrag-object ghost cam 1\ntap 5 5\n");
    // Only the plain tap presses. Each object command logs one error, even though the drag's
    // target, `cam`, exists.
    EXPECT_EQ(probe.Presses().size(), 1u);
    EXPECT_EQ(h.Log().Count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(h.Log().ContainsSubstring("ghost"));
}

TEST_F(InputCommandsTest, SizeChangesTheScreen) {
    Run("size 720 1600\n");
    EXPECT_EQ(h.GetEngine().GetDevice().ScreenWidth(), 720);
    EXPECT_EQ(h.GetEngine().GetDevice().ScreenHeight(), 1600);
}

TEST_F(InputCommandsTest, BadArgumentsAreRejectedWhenTheScriptIsRead) {
    // Covers missing, surplus and non-numeric arguments, a negative duration, a zero or fractional
    // size, and a drag between objects without a valid time.
    const char* bad[] = {"press 1",         "press a b",       "tap 1 2 3",        "drag 0 0 1 1",
                         "drag 0 0 1 1 -2", "scroll",          "size 0 100",       "size 10.5 20",
                         "tap-object",      "drag-object a b", "drag-object a b c"};
    for (const char* line : bad) {
        std::string error = ParseError(std::string(line) + "\n");
        EXPECT_NE(error.find("line 1"), std::string::npos) << line << ": " << error;
    }
}

}  // namespace
}  // namespace app
