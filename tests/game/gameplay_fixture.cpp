/*
 * Sets up and drives the game for the gameplay tests. Each test gets its own harness and a new
 * saved record, then a core object that outlives scene loads and a canvas that does not. Tests
 * fill in the record first and then start the game scene, since the level to play is taken from
 * the record. What happened is read back afterwards from the recorder's marks, the audio system's
 * recorded events and the objects found by path.
 */
#include "gameplay_fixture.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/runtime/engine.h"
#include "game/gameplay/level_manager.h"

namespace gameplay_test {

// Texts and frame numbers are kept at matching indices in two vectors, which FrameOf relies on;
// add to both or to neither.
void Recorder::Mark(std::string what) {
    marks.push_back(std::move(what));
    frames.push_back(engine::Time::FrameCount());
}

// Gives the frame of the first mark with this text, later repeats being ignored, or -1 when it was
// never made.
int64_t Recorder::FrameOf(const std::string& what) const {
    auto it = std::find(marks.begin(), marks.end(), what);
    return it == marks.end() ? -1 : frames[static_cast<size_t>(it - marks.begin())];
}

static engine::TypeRegistration<Recorder> registration("TestRecorder", [](auto& t) {
    t.Op("Mark", &Recorder::Mark);
    t.Op("MarkId", &Recorder::MarkId);
});

engine::testing::HarnessOptions Options(bool testLevelsFirst) {
    engine::testing::HarnessOptions o;
    o.contentDirs = {TRINKIT_TEST_DATA "/gameplay", TRINKIT_SOURCE_CONTENT};
    if (!testLevelsFirst) std::swap(o.contentDirs[0], o.contentDirs[1]);
    return o;
}

GameplayTest::GameplayTest(engine::testing::HarnessOptions options) : h(std::move(options)) {
    game::GameData::SetInstance(std::make_shared<game::GameData>());
    engine::KeepAcrossSceneLoads(&SpawnTemplate("templates/test_levels/core.json"));
    // Pieces spawned without the game scene show their popups here.
    SpawnTemplate("templates/test_levels/canvas.json");
}

// This body runs before the member h is destroyed, so the harness is torn down with no saved
// record set.
GameplayTest::~GameplayTest() {
    game::GameData::SetInstance(nullptr);
}

engine::SceneObject& GameplayTest::Spawn(const std::string& json) {
    engine::SceneObject* o = h.Spawn(json);
    if (!o) {
        std::string problems;
        // The logged errors go into the exception's text, so the failed test itself tells why the
        // template was rejected.
        for (const auto& line : h.Log().Lines(engine::LogLevel::Error)) problems += "\n" + line;
        throw std::runtime_error("the test template does not build:" + problems);
    }
    return *o;
}

engine::SceneObject& GameplayTest::SpawnTemplate(const std::string& contentPath) {
    auto t = h.GetEngine().GetResources().Load<engine::Template>(contentPath);
    if (!t) throw std::runtime_error("no template " + contentPath);
    return *engine::Instantiate(*t);
}

void GameplayTest::StartGame() {
    // Covered, as the scene switch that closed the transition leaves it.
    if (engine::SceneObject* transition = h.Find("TestCore/Transition")) transition->SetActive(true);
    ASSERT_TRUE(h.LoadScene("Game"));
    h.Step(3);
}

void GameplayTest::PlayLevel(int level) {
    // Both indices are set, so the level is the one reached as well as the one selected.
    Record().CurrentLevelIndex = Record().SelectedLevelIndex = level;
    StartGame();
    h.Step();
    // Level copies are named from 1 while the record counts from 0: level 0 is looked up as
    // "Level_1".
    ASSERT_TRUE(h.Find("Level_" + std::to_string(level + 1)));
}

bool GameplayTest::LevelEnded() {
    engine::SceneObject* manager = h.Find("LevelManager");
    return manager && manager->GetComponent<game::LevelManager>()->HasEnded();
}

namespace {
// Keeps the events of one kind whose source name ends with the given text, in recorded order, and
// reduces each clip path to its file name without folder and extension.
std::vector<std::string> Played(engine::AudioEvent::Kind kind, const std::string& source) {
    std::vector<std::string> out;
    for (const auto& e : engine::AudioSystem::Current()->Recorded())
        if (e.kind == kind && e.source.ends_with(source))
            out.push_back(std::filesystem::path(e.clip).stem().string());
    return out;
}
}  // namespace

std::vector<std::string> GameplayTest::Sounds() const {
    return Played(engine::AudioEvent::Kind::OneShot, "Sound");
}

std::vector<std::string> GameplayTest::Music() const {
    return Played(engine::AudioEvent::Kind::Play, "Music");
}

// The path "." stands for the root itself; a path that leads nowhere throws, so callers can use
// the reference unchecked.
engine::SceneObject& GameplayTest::Child(engine::SceneObject& root, const std::string& path) {
    engine::Transform* t = path == "." ? &root.GetTransform() : root.GetTransform().Find(path);
    if (!t) throw std::runtime_error("no object " + path);
    return t->Owner();
}

}  // namespace gameplay_test
