/*
 * Loads content files, gathers what goes wrong and then runs the rules over what loaded.
 * CheckFiles drives it: Loader picks a way to read each path, stores the trees and their source
 * places in LoadedContent and passes problems to Report, which the rules then add to as well.
 * Report drops repeats and caps the lines per file. Its summary lines get their text only in
 * Problems, so that is called after the last rule, and object names are put into the JSON paths at
 * the very end.
 */
#include "game/content_check/content_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/services/settings.h"
#include "engine/content/named_path.h"

namespace game::content_check {

namespace {

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "scenes/Main.json" gives "scenes"; a path without a slash comes back whole.
std::string TopFolder(const std::string& contentPath) {
    return contentPath.substr(0, contentPath.find('/'));
}

class Loader {
  public:
    Loader(engine::Resources& resources, LoadedContent& content, Report& report)
        : resources_(resources), content_(content), report_(report) {}

    // The order of the tests matters: ".meta.json" also ends in ".json", and the settings file
    // would otherwise be read as an ordinary JSON asset.
    void LoadFile(const std::string& path) {
        if (EndsWith(path, ".meta.json")) return;  // a sprite's settings, read with the sprite
        std::string folder = TopFolder(path);
        if (folder == "scripts") return;
        bool json = EndsWith(path, ".json");
        if (path == engine::services::kSettingsFile) return LoadServiceSettings(path);
        if (json && (folder == "scenes" || folder == "templates")) return LoadTree(path);
        if (json) return LoadJsonAsset(path);
        if (auto type = resources_.LoaderOutput(path)) Load(path, *type);
    }

  private:
    void LoadJsonAsset(const std::string& path) {
        std::string typeName = resources_.JsonTypeOf(path);
        // A JSON file that names no type is taken for a template, whatever its folder.
        if (typeName.empty()) return LoadTree(path);
        const engine::TypeInfo* type = engine::TypeRegistry::Get().Find(typeName);
        if (!type || type->Category() != engine::TypeCategory::Asset) {
            report_.Error({path, "type"}, "there is no asset type '" + typeName + "'");
            return;
        }
        Load(path, type->CppType());
    }

    // The local services read their settings file themselves, with checks beyond what the fields'
    // types rule out, on past a wrong value, and with its "type" optional: read it as they do, so
    // that the check names exactly the problems that a run logs.
    void LoadServiceSettings(const std::string& path) {
        auto file = resources_.Locate(path);
        if (!file) return;
        engine::ReadContext ctx(path);
        engine::services::ReadServiceSettings(*file, ctx);
        for (auto& p : ctx.Problems()) report_.Add(std::move(p));
    }

    void LoadTree(const std::string& path) {
        auto tree = std::dynamic_pointer_cast<engine::Template>(Load(path, typeid(engine::Template)));
        if (!tree) return;
        // Without its JSON the tree is still checked, and PlaceOf then names just the file.
        if (auto j = ReadContentJson(resources_, path)) content_.places.Add(path, *j, *tree, resources_);
        content_.trees.push_back({path, tree});
    }

    // Loads one file; what the log says beyond the loader's own problems is reported at the file.
    std::shared_ptr<engine::Asset> Load(const std::string& path, std::type_index type) {
        // The resources' problem list grows from file to file, so its size before the load marks
        // where this file's own begin: with 7 known and 9 afterwards, those at 7 and 8 are new.
        size_t known = resources_.Problems().size();
        engine::LogCapture log;
        engine::ReadContext summary(path);  // "the asset ... is broken": the problems say why
        auto asset = resources_.Load(path, type, &summary);
        std::vector<engine::ContentProblem> found;
        for (size_t i = known; i < resources_.Problems().size(); ++i) {
            report_.Add(resources_.Problems()[i]);
            found.push_back(resources_.Problems()[i]);
        }
        // The log has the loader's problems too, their paths naming the objects on the way.
        auto explained = [&](const std::string& line) {
            // The log puts an object path between file and message, so a line is matched by its
            // two ends: "a.json: Root/Door: bad value" is explained by the problem "bad value" of
            // a.json.
            for (const auto& p : found) {
                const std::string tail = ": " + p.message;
                if (line.starts_with(p.file + ": ") && line.size() >= tail.size() &&
                    line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                    return true;
            }
            return false;
        };
        for (const auto& e : log.Entries()) {
            if (e.level == engine::LogLevel::Info) continue;
            if (explained(e.text)) continue;
            report_.Add({e.level, path, "", e.text});
        }
        return asset;
    }

    engine::Resources& resources_;
    LoadedContent& content_;
    Report& report_;
};

}  // namespace

Place LoadedContent::PlaceOf(const engine::Object& object, const Tree& tree) const {
    if (const Place* p = places.Find(object)) return *p;
    return {tree.file, ""};
}

void Report::Error(const Place& at, std::string message) {
    Add({engine::LogLevel::Error, at.file, at.jsonPath, std::move(message)});
}

void Report::Warning(const Place& at, std::string message) {
    Add({engine::LogLevel::Warning, at.file, at.jsonPath, std::move(message)});
}

void Report::Add(engine::ContentProblem problem) {
    // The zero characters keep the parts apart; without them file "a" with path "bc" and file "ab"
    // with path "c" would give one key.
    std::string key = std::to_string(static_cast<int>(problem.level)) + '\0' + problem.file + '\0' +
                      problem.jsonPath + '\0' + problem.message;
    if (!seen_.insert(std::move(key)).second) return;
    FileList& list = files_[problem.file];
    // A read's own last line: the count of what it left out, to which later problems add.
    if (problem.leftOut > 0) return LeaveOut(list, problem.file, problem.level, problem.leftOut);
    // Once a file has its summary line nothing more is listed for it, even below the limit, so
    // that line stays its last.
    if (list.summary == SIZE_MAX && list.listed < engine::kMaxProblemsPerFile) {
        ++list.listed;
        problems_.push_back(std::move(problem));
        return;
    }
    LeaveOut(list, problem.file, problem.level, 1);
}

bool Report::Lists(const std::string& file) const {
    auto it = files_.find(file);
    return it == files_.end() || (it->second.summary == SIZE_MAX && it->second.listed < engine::kMaxProblemsPerFile);
}

void Report::Count(const std::string& file, engine::LogLevel level) { LeaveOut(files_[file], file, level, 1); }

// The summary is kept as an index because problems_ may move its elements as it grows; nothing is
// removed from it, so the index stays right. Its level only rises: one error among the counted
// problems makes the line an error.
void Report::LeaveOut(FileList& list, const std::string& file, engine::LogLevel level, size_t count) {
    if (list.summary == SIZE_MAX) {
        list.summary = problems_.size();
        problems_.push_back({engine::LogLevel::Warning, file, "", ""});
    }
    engine::ContentProblem& summary = problems_[list.summary];
    summary.leftOut += count;
    if (level == engine::LogLevel::Error) summary.level = engine::LogLevel::Error;
}

const std::vector<engine::ContentProblem>& Report::Problems() {
    for (const auto& [file, list] : files_)
        if (list.summary != SIZE_MAX) problems_[list.summary].message = engine::LeftOutMessage(problems_[list.summary].leftOut);
    return problems_;
}

std::vector<engine::ContentProblem> CheckContent(engine::Resources& resources,
                                                 const std::vector<Rule>& rules) {
    // Files already cached would be taken without their problems.
    resources.ClearCache();
    return CheckFiles(resources, resources.ListFiles(""), rules);
}

std::vector<engine::ContentProblem> CheckFiles(engine::Resources& resources,
                                               const std::vector<std::string>& paths,
                                               const std::vector<Rule>& rules) {
    LoadedContent content{resources, {}, {}};
    Report report;
    // The check sees broken content as broken, whatever the run plays.
    struct Strict {
        engine::Resources& r;
        bool was;
        explicit Strict(engine::Resources& res) : r(res), was(res.PlaysBrokenContent()) { r.PlayBrokenContent(false); }
        // Puts the earlier setting back on every way out, an exception included.
        ~Strict() { r.PlayBrokenContent(was); }
    } strict(resources);
    Loader loader(resources, content, report);
    for (const std::string& path : paths) loader.LoadFile(path);
    // Rules start only after the last file is loaded, since they may compare files with one
    // another.
    for (Rule rule : rules) rule(content, report);
    std::vector<engine::ContentProblem> problems = report.Problems();
    std::map<std::string, std::optional<nlohmann::json>> files;
    for (auto& p : problems) {
        if (p.file.empty() || p.jsonPath.empty()) continue;
        // Each file is read once, however many problems it has; a failed read is remembered too,
        // and its paths stay as they are.
        auto [it, added] = files.try_emplace(p.file);
        if (added) it->second = ReadContentJson(resources, p.file);
        if (it->second) p.jsonPath = engine::WithObjectNames(*it->second, p.jsonPath);
    }
    return problems;
}

}  // namespace game::content_check
