#pragma once
// The content check: loads every scene, template and asset of the content folders, collects what
// the loader found wrong, then applies the game's rules to what loaded. Every problem names its
// file and JSON path.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/codecs.h"
#include "game/content_check/place.h"
#include "game/content_check/source_map.h"

namespace engine {
class Resources;
class Template;
}  // namespace engine

namespace game::content_check {

// One loaded scene or template file.
struct Tree {
    std::string file;
    std::shared_ptr<const engine::Template> tree;
};

// Everything the check loaded, for the rules to look at.
struct LoadedContent {
    engine::Resources& resources;
    std::vector<Tree> trees;  // in file order
    SourceMap places;

    // The place of an object or component of a loaded tree (the tree's file when it is not known).
    Place PlaceOf(const engine::Object& object, const Tree& tree) const;
};

// The problems found, each once. Each file lists its first kMaxProblemsPerFile problems, as a
// read of it does, and then one line that counts the rest: the rules' problems of a file that a
// read found full of them are counted on the read's own last line.
class Report {
  public:
    void Error(const Place& at, std::string message);
    // A problem the game plays on with; it does not fail the check.
    void Warning(const Place& at, std::string message);
    void Add(engine::ContentProblem problem);
    // Whether a problem of the file would still be listed. When not, a rule with a problem at each
    // of many places (one for every element of a long list) counts the rest instead of wording
    // each one; they cannot repeat one another.
    bool Lists(const std::string& file) const;
    void Count(const std::string& file, engine::LogLevel level);  // only when !Lists(file)
    const std::vector<engine::ContentProblem>& Problems();

  private:
    struct FileList {
        size_t listed = 0;
        size_t summary = SIZE_MAX;  // the index of the line that counts the rest, once there is one
    };
    // Counts `count` problems on the file's last line, made where the first of them would stand.
    void LeaveOut(FileList& list, const std::string& file, engine::LogLevel level, size_t count);
    std::vector<engine::ContentProblem> problems_;
    // What has been reported (level, file, path and message in one text), listed or counted, to
    // find a repeat at once however many problems there are.
    std::unordered_set<std::string> seen_;
    std::unordered_map<std::string, FileList> files_;
};

using Rule = void (*)(const LoadedContent& content, Report& report);

// The rules of the game's content (levels, picking, popups).
const std::vector<Rule>& GameRules();

// Loads everything below the resources' content folders afresh and applies the rules. The JSON
// paths of the problems name the objects they pass.
std::vector<engine::ContentProblem> CheckContent(engine::Resources& resources,
                                                 const std::vector<Rule>& rules);
// Loads the given content files and applies the rules to what loaded. What the resources have
// loaded already is taken as it is, without its problems: CheckContent starts with nothing loaded.
std::vector<engine::ContentProblem> CheckFiles(engine::Resources& resources,
                                               const std::vector<std::string>& paths,
                                               const std::vector<Rule>& rules);

// "DIR/file replaces GAME/file" for every file of a content folder that stands in for one of a
// later folder (the game's own).
std::vector<std::string> OverlayReplacements(const engine::Resources& resources);

}  // namespace game::content_check
