#pragma once
// A harness on the gameplay test content (tests/data/gameplay) with a fresh saved record, and
// small helpers to reach the objects of a spawned level piece.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/testing.h"
#include "engine/transform.h"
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

inline engine::testing::HarnessOptions Options() {
    engine::testing::HarnessOptions o;
    o.contentDirs = {TRINKIT_TEST_DATA "/gameplay", TRINKIT_SOURCE_CONTENT};
    return o;
}

class GameplayTest : public ::testing::Test {
  protected:
    GameplayTest() : h(Options()) { game::GameData::SetInstance(std::make_shared<game::GameData>()); }
    ~GameplayTest() override { game::GameData::SetInstance(nullptr); }

    game::GameData& Record() { return *game::GameData::Instance(); }

    // Spawns a template given as JSON; fails the test when it does not build.
    engine::SceneObject& Spawn(const std::string& json) {
        engine::SceneObject* o = h.Spawn(json);
        if (!o) {
            std::string problems;
            for (const auto& line : h.Log().Lines(engine::LogLevel::Error)) problems += "\n" + line;
            throw std::runtime_error("the test template does not build:" + problems);
        }
        return *o;
    }
    static engine::SceneObject& Child(engine::SceneObject& root, const std::string& path) {
        engine::Transform* t = path == "." ? &root.GetTransform() : root.GetTransform().Find(path);
        if (!t) throw std::runtime_error("no object " + path);
        return t->Owner();
    }
    template <class T>
    static T& Get(engine::SceneObject& root, const std::string& path) {
        T* c = Child(root, path).GetComponent<T>();
        if (!c) throw std::runtime_error("no such component on " + path);
        return *c;
    }

    engine::testing::Harness h;
};

}  // namespace gameplay_test
