#pragma once
// A harness for tests: an engine on a fresh data folder with the fixed-step clock, content from
// the given folders, frame stepping and a capture of the log. Layers that add input or drawing
// extend it with their own helpers.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/engine.h"

namespace engine {
class SceneObject;
class World;
}  // namespace engine

namespace engine::testing {

struct HarnessOptions {
    std::vector<std::filesystem::path> contentDirs;  // searched in order
    double fixedStep = 1.0 / 60.0;
    bool devRun = false;
    bool openStore = true;
    int screenWidth = 1080;
    int screenHeight = 1920;
    // Whether the device reads as online; empty: as the machine's network says. Tests do not
    // depend on the machine they run on.
    std::optional<bool> network = true;
    // The outside services' implementation (EngineSettings::installServices); empty: the local ones.
    std::function<void(Engine&)> installServices;
};

class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    Engine& GetEngine() { return *engine_; }
    World& GetWorld();
    LogCapture& Log() { return log_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }

    void Step(int frames = 1);
    // Runs frames until this much scaled game time has passed (within the step's rounding).
    void StepSeconds(double seconds);
    // Loads a scene by name (content/scenes/<Name>.json), replacing the loaded ones.
    bool LoadScene(const std::string& name);
    // Builds a template from JSON text and copies it into the active scene.
    SceneObject* Spawn(const std::string& json);
    // An object by path ("Canvas/Popups"), searching the loaded scenes' roots.
    SceneObject* Find(const std::string& path) const;

    // Tears the engine down and starts a new one on the same data folder (a second run).
    void Restart();

private:
    HarnessOptions options_;
    std::filesystem::path dataDir_;
    LogCapture log_;
    std::unique_ptr<Engine> engine_;
};

// A temporary folder removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    // Writes a file below the folder (creating folders) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path path_;
};

}  // namespace engine::testing
