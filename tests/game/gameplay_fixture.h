#pragma once
// A harness on the gameplay test content (tests/data/gameplay) with a fresh saved record, a core
// of long-lived managers (levels per chapter, ads switched off, audio with silent outputs that
// record what they play, the scene transition), a UI canvas in the scene for popups, and small helpers to reach
// the objects of a spawned level piece.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/testing/testing.h"
#include "game/core/data/game_data.h"

namespace gameplay_test {

// Content's callback lists call it ("TestRecorder.Mark" with a text, "TestRecorder.MarkId" with
// a number) so that tests see what happened, in which order and in which frame.
class Recorder : public engine::Component {
  public:
    std::vector<std::string> marks;
    std::vector<int64_t> frames;
    void Mark(std::string what);
    void MarkId(int32_t id) { Mark("id " + std::to_string(id)); }
    int64_t FrameOf(const std::string& what) const;
};

// The test content and the game's own; with testLevelsFirst the test levels stand in for the
// game's levels, otherwise the game's own levels are played.
engine::testing::HarnessOptions Options(bool testLevelsFirst = true);

class GameplayTest : public ::testing::Test {
  protected:
    explicit GameplayTest(engine::testing::HarnessOptions options = Options());
    ~GameplayTest() override;

    game::GameData& Record() { return *game::GameData::Instance(); }

    // Spawns a template given as JSON; fails the test when it does not build.
    engine::SceneObject& Spawn(const std::string& json);
    // A copy of a content template in the active scene.
    engine::SceneObject& SpawnTemplate(const std::string& contentPath);
    // The game scene, run until its start routine has loaded the level.
    void StartGame();
    // The game scene on a level that the player has reached (counted from 0); fails the test when
    // the level's copy "Level_<level + 1>" is not there.
    void PlayLevel(int level);
    // Whether the game scene's level manager has ended the level.
    bool LevelEnded();
    // The clips played as one-shots on the sound output since the start, by file name.
    std::vector<std::string> Sounds() const;
    // The clips the music output was told to play.
    std::vector<std::string> Music() const;

    static engine::SceneObject& Child(engine::SceneObject& root, const std::string& path);
    template <class T>
    static T& Get(engine::SceneObject& root, const std::string& path) {
        T* c = Child(root, path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }

    engine::testing::Harness h;
};

}  // namespace gameplay_test
