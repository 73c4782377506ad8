// Result sequences: their timing, the kinds of results, and how a sequence outlives its object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/guard.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "game/gameplay/interactable/routine_host.h"
#include "game/gameplay/level_manager.h"
#include "game/gameplay/result/result_sequence.h"
#include "game/ui/base/ui_manager.h"
#include "gameplay_fixture.h"

using namespace engine;
using game::ResultSequence;
using gameplay_test::Recorder;

namespace {

// Builds the JSON of a result that makes the recorder note `what` when it happens. `interval` is
// pasted in as raw JSON, so "0" gives a zero wait, while an empty one leaves the key out and the
// result's own default wait applies.
std::string Marking(const std::string& what, const std::string& interval = "") {
    return R"({ "type": "CallbackResult", )" + (interval.empty() ? "" : R"("interval": )" + interval + ", ") +
           R"("onHappen": [ { "target": "recorder", "call": "TestRecorder.Mark", "args": [")" + what +
           R"("] } ] })";
}

// Every test builds one piece with Piece, starts its sequence with Happen and then reads what the
// recorder, the transforms or the game record show after a known number of frames.
class ResultsTest : public gameplay_test::GameplayTest {
  protected:
    // A level piece whose object "sequence" plays `results`; `more` adds objects.
    SceneObject& Piece(const std::string& results, const std::string& more = "") {
        // `more` must hold whole JSON objects separated by commas. It is joined on with a leading
        // comma only when it is not empty, as a stray comma would break the array.
        root = &Spawn(R"({ "name": "piece", "children": [
            { "name": "recorder", "components": [ { "type": "TestRecorder" } ] },
              { "name": "levelManager", "components": [ { "type": "LevelManager" } ] },
            { "name": "sequence", "components": [ { "type": "ResultSequence", "results": [)" +
                      results + "] } ] }" + (more.empty() ? "" : ", " + more) + "] }");
        return *root;
    }
    ResultSequence& Sequence() { return Get<ResultSequence>(*root, "sequence"); }
    Recorder& Marks() { return Get<Recorder>(*root, "recorder"); }
    Transform& T(const std::string& path) { return Child(*root, path).GetTransform(); }

    // Set by Piece, so Sequence, Marks and T may be used only after it. Tests that loop over cases
    // destroy the piece themselves before they build the next one.
    SceneObject* root = nullptr;
};

TEST_F(ResultsTest, DefaultIntervalsPlaceResultsAQuarterSecondApart) {
    Piece(Marking("a") + ", " + Marking("b") + ", " + Marking("c"));
    // The recorder keeps absolute frame counts, so the starting frame is read before Happen.
    int64_t start = Time::FrameCount();
    Sequence().Happen();
    h.StepSeconds(1.0);
    // 0.25, 0.5 and 0.75 s at 60 frames a second.
    EXPECT_EQ(Marks().frames, (std::vector<int64_t>{start + 15, start + 30, start + 45}));
}

TEST_F(ResultsTest, ZeroIntervalsHappenInTheFrameOfTheResultBefore) {
    Piece(Marking("now", "0") + ", " + Marking("also now", "0") + ", " + Marking("later") + ", " +
          Marking("with later", "0"));
    int64_t start = Time::FrameCount();
    Sequence().Happen();
    // Checked without a single step: results with a zero interval run inside the call to Happen.
    EXPECT_EQ(Marks().marks, (std::vector<std::string>{"now", "also now"}));
    h.StepSeconds(0.5);
    // "later" waits the default 0.25 s, which is 15 frames, and "with later" adds nothing to that,
    // so both share frame start + 15.
    EXPECT_EQ(Marks().frames, (std::vector<int64_t>{start, start, start + 15, start + 15}));
}

TEST_F(ResultsTest, EachHappenPlaysTheSequenceOnceMoreInterleaved) {
    Piece(Marking("a") + ", " + Marking("b"));
    Sequence().Happen();
    // The first round marks at 0.25 and 0.5 s, the second at 0.35 and 0.6 s, hence a, a, b, b. Had
    // the second call replaced the first round, only one a and one b would be left.
    h.StepSeconds(0.1);
    Sequence().Happen();
    h.StepSeconds(1.0);
    EXPECT_EQ(Marks().marks, (std::vector<std::string>{"a", "a", "b", "b"}));
}

// A result that calls Happen on the named sequence. Here the interval defaults to zero, unlike in
// Marking, where leaving it out means the default wait.
std::string Starting(const std::string& sequence, const std::string& interval = "0") {
    return R"({ "type": "CallbackResult", "interval": )" + interval + R"(, "onHappen": [
             { "target": ")" + sequence + R"(", "call": "ResultSequence.Happen" } ] })";
}

// With no wait anywhere in the circle, starting again in the same frame would never return, so the
// new round is put off by one frame.
TEST_F(ResultsTest, ASequenceThatReachesItselfWithoutAWaitStartsAgainOnTheNextFrame) {
    struct Case {
        const char* what;
        std::string results, more;
        std::vector<std::string> perFrame;  // the marks of one round
    } cases[] = {
        {"itself", Marking("loop", "0") + ", " + Starting("sequence"), "", {"loop"}},
        {"through another",
         Marking("ping", "0") + ", " + Starting("pong"),
         R"({ "name": "pong", "components": [ { "type": "ResultSequence", "results": [ )" + Marking("pong", "0") +
             ", " + Starting("sequence") + " ] } ] }",
         {"ping", "pong"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Piece(c.results, c.more);
        int64_t start = Time::FrameCount();
        Sequence().Happen();
        h.Step(3);
        std::vector<int64_t> frames;
        // Happen plays a round at once and each of the three steps plays one more, so four frames
        // are expected. With two marks a round every frame number comes twice: ping and pong share
        // their frame.
        for (int64_t f = start; f <= start + 3; ++f) frames.insert(frames.end(), c.perFrame.size(), f);
        EXPECT_EQ(Marks().frames, frames);
        EXPECT_EQ(h.Log().Count(LogLevel::Error), 0);
        // The circle has no end of its own; it stops with its object, before the next case builds
        // a piece with the same names.
        DestroyImmediate(root);
    }
}

TEST_F(ResultsTest, ASequenceThatRestartsItselfAfterAWaitStartsAtOnce) {
    Piece(Marking("tick") + ", " + Starting("sequence"));
    int64_t start = Time::FrameCount();
    Sequence().Happen();
    // 48 frames: enough for the ticks at 15, 30 and 45, too few for the one at 60. A restart put
    // off by a frame would tick at 15, 31 and 47 instead.
    h.StepSeconds(0.8);
    EXPECT_EQ(Marks().frames, (std::vector<int64_t>{start + 15, start + 30, start + 45}));
}

TEST_F(ResultsTest, ASequenceGoesOnWhenItsOwnObjectIsSwitchedOffByIt) {
    Piece(R"({ "type": "CallbackResult", "onHappen": [
             { "target": "sequence", "call": "SceneObject.SetActive", "args": [false] } ] }, )" +
          Marking("after"));
    // The object is switched off at 0.25 s and "after" is due at 0.5 s, so the checks at 0.3 and
    // 0.6 s fall on either side of it.
    Sequence().Happen();
    h.StepSeconds(0.3);
    EXPECT_FALSE(Child(*root, "sequence").ActiveSelf());
    h.StepSeconds(0.3);
    EXPECT_EQ(Marks().marks, (std::vector<std::string>{"after"}));
}

TEST_F(ResultsTest, ASequenceWhoseObjectIsDestroyedStopsQuietly) {
    Piece(Marking("a") + ", " + Marking("b"));
    Sequence().Happen();
    // At 0.3 s "a" has happened and "b" is still due at 0.5 s, so the destruction falls within a
    // wait.
    h.StepSeconds(0.3);
    Destroy(&Child(*root, "sequence"));
    h.StepSeconds(0.5);
    EXPECT_EQ(Marks().marks, (std::vector<std::string>{"a"}));
    EXPECT_EQ(h.Log().Count(LogLevel::Error), 0);
}

TEST_F(ResultsTest, AnEmptySequenceIsAnIndexErrorAndStartsNothing) {
    Piece("");
    EXPECT_THROW(Sequence().Happen(), IndexError);  // content calls are guarded: a logged error
    // With no host object in the scene, the exception came before any routine was started.
    EXPECT_FALSE(h.Find("RoutineHost"));
}

TEST_F(ResultsTest, TheSequenceRunsOnTheScenesRoutineHost) {
    Piece(Marking("a"));
    Sequence().Happen();
    game::RoutineHost& host = game::RoutineHost::Instance();
    EXPECT_EQ(&host, &game::RoutineHost::Instance());
    EXPECT_EQ(host.Owner().GetScene(), h.GetWorld().ActiveScene());
    host.Owner().SetActive(false);  // its routines end with it
    h.StepSeconds(0.5);
    // The sequence's own object is still active here: it is the host that keeps the routine going,
    // which is why a sequence can outlast the switching off of its object.
    EXPECT_TRUE(Marks().marks.empty());
}

TEST_F(ResultsTest, RotateInterpolatesEulerAnglesSo720TurnsTwice) {
    Piece(
        R"({ "type": "Rotate", "interval": 0, "duration": 0.6, "endValue": [0, 0, 720], "transform": "wheel" })",
        R"({ "name": "wheel" })");
    Sequence().Happen();
    std::vector<float> angles;
    // The turn takes 36 frames, 20 degrees each. The samples fall on frames 3, 12, 21 and 30,
    // which are 60, 240, 420 and 600 degrees. An interpolation between rotations would not move at
    // all, since 720 degrees is the same rotation as 0.
    for (int quarter = 0; quarter < 4; ++quarter) {
        h.Step(3);  // 0.05 s: 60 degrees
        angles.push_back(T("wheel").EulerAngles().z);
        h.Step(6);
    }
    EXPECT_NEAR(angles[0], 60, 0.1);
    EXPECT_NEAR(angles[1], 240, 0.1);
    EXPECT_NEAR(angles[2], 60, 0.1);  // 420: the second turn
    EXPECT_NEAR(angles[3], 240, 0.1);
    EXPECT_NEAR(Quat::Angle(T("wheel").Rotation(), Quat::Identity()), 0, 0.1);
}

TEST_F(ResultsTest, MovesAndScalesAreLinearAndTheTargetIsReadWhenTheResultHappens) {
    Piece(
        R"({ "type": "MoveTransform", "interval": 0, "duration": 0.5, "destination": [4, 0, 0], "transform": "a" },
             { "type": "MoveToTargetResult", "interval": 0, "duration": 0.5, "moving": "b", "target": "goal" },
             { "type": "Scale", "interval": 0, "duration": 0.5, "endScale": [3, 2, 1], "transform": "c" })",
        R"({ "name": "a" }, { "name": "b" }, { "name": "c" },
             { "name": "goal", "transform": { "position": [0, -2, 0] } })");
    Sequence().Happen();
    T("goal").SetPosition({9, 9, 0});  // too late: the move took the goal's place when it began
    h.StepSeconds(0.25);
    // Halfway through 0.5 s each value is the mean of its ends: 0 and 4 give 2, 0 and -2 give -1,
    // and the scale goes from 1, 1, 1 to 2, 1.5, 1.
    EXPECT_TRUE(NearlyEqual(T("a").Position(), {2, 0, 0}, 1e-3f));
    EXPECT_TRUE(NearlyEqual(T("b").Position(), {0, -1, 0}, 1e-3f));
    EXPECT_TRUE(NearlyEqual(T("c").LocalScale(), {2, 1.5f, 1}, 1e-3f));
    h.StepSeconds(0.25);
    EXPECT_TRUE(NearlyEqual(T("b").Position(), {0, -2, 0}, 1e-3f));
    EXPECT_TRUE(NearlyEqual(T("c").LocalScale(), {3, 2, 1}, 1e-3f));
}

TEST_F(ResultsTest, FadesWriteOnlyTheAlphaOfEveryRendererTogether) {
    // Three different colour values, so that a fade that wrote or mixed up a channel other than
    // alpha would show.
    std::string sprite = R"({ "type": "SpriteRenderer", "color": [0.2, 0.4, 0.6, 1] })";
    Piece(R"({ "type": "FadeSpriteRenderers", "interval": 0, "duration": 0.5, "from": 1, "to": 0,
               "spriteRenderers": [ "r1", "r2", "r3" ] },
             { "type": "FadeSpriteRenderer", "interval": 0, "duration": 0.5, "from": 0, "to": 1,
               "spriteRenderer": "r4" })",
          R"({ "name": "r1", "components": [ )" + sprite + R"( ] }, { "name": "r2", "components": [ )" +
              sprite + R"( ] }, { "name": "r3", "components": [ )" + sprite +
              R"( ] }, { "name": "r4", "components": [ )" + sprite + " ] }");
    Sequence().Happen();
    h.StepSeconds(0.25);
    for (const char* r : {"r1", "r2", "r3", "r4"}) {
        SCOPED_TRACE(r);
        Color c = Get<SpriteRenderer>(*root, r).color;
        EXPECT_NEAR(c.a, 0.5f, 1e-3f);
        // The alpha is replaced by 1 on purpose: it was checked above, and this compares the other
        // three channels only.
        EXPECT_EQ((Color{c.r, c.g, c.b, 1}), (Color{0.2f, 0.4f, 0.6f, 1}));
    }
    h.StepSeconds(0.25);
    // The last renderer of the list, to show that the fade reaches its end beyond the first one
    // too.
    EXPECT_FLOAT_EQ(Get<SpriteRenderer>(*root, "r3").color.a, 0);
    EXPECT_FLOAT_EQ(Get<SpriteRenderer>(*root, "r4").color.a, 1);
}

TEST_F(ResultsTest, AResultWithoutItsTargetIsReportedAndTheSequenceGoesOn) {
    Piece(R"({ "type": "Scale", "interval": 0 }, )" + Marking("next", "0"));
    Sequence().Happen();
    EXPECT_TRUE(h.Log().Contains(LogLevel::Error, "The result Scale has no transform to work on"));
    // "next" has a zero interval, so it is marked within the same Happen that reported the error.
    EXPECT_EQ(Marks().marks, (std::vector<std::string>{"next"}));
}

// A last result of Win gives the sound "true" and Lose gives "false". A Lose followed by another
// result gives none, because only the last place counts.
TEST_F(ResultsTest, TheLastResultDecidesTheSoundPlayedAtTheStart) {
    struct Case {
        std::string results;
        std::vector<std::string> sounds;
    } cases[] = {
        {Marking("a") + R"(, { "type": "Lose" })", {"false"}},
        {Marking("a") + R"(, { "type": "Win" })", {"true"}},
        {R"({ "type": "Lose" }, )" + Marking("a"), {}},
        {Marking("a"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.results);
        // The audio system outlives the piece, so the sounds of the case before must be dropped
        // first.
        AudioSystem::Current()->ClearRecorded();
        Piece(c.results);
        Sequence().Happen();  // before any result has happened
        EXPECT_EQ(Sounds(), c.sounds);
        DestroyImmediate(root);
    }
}

TEST_F(ResultsTest, AWinBeforeTheEndWinsAndTheResultsAfterItStillHappen) {
    Piece(R"({ "type": "Win" }, )" + Marking("after win"));
    Sequence().Happen();
    // The win comes at 0.25 s and the mark after it at 0.5 s, so the level has ended while the
    // sequence still has a result to play.
    h.StepSeconds(0.25);
    EXPECT_TRUE(game::LevelManager::Instance()->HasEnded());
    EXPECT_TRUE(game::UIManager::Instance()->IsPopupOpen(game::PopupId::Win));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"popup"}));  // the win popup's, and no true sound
    EXPECT_EQ(Record().SelectedLevelIndex, 1);
    EXPECT_TRUE(Marks().marks.empty());
    h.StepSeconds(0.25);
    EXPECT_EQ(Marks().marks, (std::vector<std::string>{"after win"}));
}

TEST_F(ResultsTest, ALoseEndsTheLevelOnlyWhenItHappens) {
    Piece(Marking("first") + R"(, { "type": "Lose" })");
    Sequence().Happen();
    // At 0.25 s only the mark has happened; Lose waits its own default interval and comes at 0.5
    // s. Until then neither the fail count nor the popup may change.
    h.StepSeconds(0.25);
    EXPECT_EQ(Record().FailCount, 0);
    EXPECT_FALSE(game::UIManager::Instance()->HasOpenPopup());
    h.StepSeconds(0.25);
    EXPECT_EQ(Record().FailCount, 1);
    EXPECT_TRUE(game::UIManager::Instance()->IsPopupOpen(game::PopupId::Lose));
}

}  // namespace
