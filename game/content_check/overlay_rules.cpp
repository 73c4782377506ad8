// Rules of a designer's content folder in front of the game's own (--content DIR): each of its
// files either replaces a file of the game's content or is used by something, since the game
// never reads any other. A file put in the wrong folder otherwise passes unseen, and the game
// plays the original.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/reflect.h"
#include "game/content_check/rules.h"
#include "game/core/config_manager.h"
#include "game/gameplay/level_config.h"
#include "game/ui/base/popup_id.h"

namespace game::content_check {

namespace fs = std::filesystem;

namespace {

bool StartsWith(const std::string& s, std::string_view head) {
    return s.compare(0, head.size(), head) == 0;
}

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The files of one content folder as content paths; hidden ones (an editor's) are left out.
std::vector<std::string> FilesOf(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->path().filename().string().rfind('.', 0) == 0) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) out.push_back(fs::relative(it->path(), dir).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool InFolder(const fs::path& dir, const std::string& contentPath) {
    std::error_code ec;
    return fs::is_regular_file(dir / contentPath, ec);
}

void CollectTexts(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_string()) {
        out.insert(j.get<std::string>());
    } else if (j.is_array() || j.is_object()) {
        for (const auto& item : j) CollectTexts(item, out);
    }
}

// What the game reads a file for, beyond other content naming it.
class Uses {
  public:
    explicit Uses(const LoadedContent& content) : content_(content) {
        for (const std::string& file : content.resources.ListFiles(""))
            if (EndsWith(file, ".json"))
                if (auto j = ReadContentJson(content.resources, file)) CollectTexts(*j, named_);
        for (const Tree& tree : content.trees)
            ForEachObject(*tree.tree, [&](const engine::SceneObject& o) {
                for (const ConfigManager* config : o.GetComponents<ConfigManager>()) {
                    const std::vector<int32_t>& amount = config->LevelAmount;
                    if (levels_.size() < amount.size()) levels_.resize(amount.size(), 0);
                    for (size_t chapter = 0; chapter < amount.size(); ++chapter)
                        levels_[chapter] = std::max(levels_[chapter], amount[chapter]);
                }
            });
        if (const engine::EnumInfo* popups = engine::EnumInfoOf<PopupId>())
            for (const auto& [name, value] : popups->Values()) popups_.insert("resources/Popup" + name + ".json");
    }

    bool Used(const std::string& file) const {
        if (named_.count(file)) return true;
        // Scenes are loaded by name, input scripts are played by hand, the core is placed at start.
        if (StartsWith(file, "scenes/") || StartsWith(file, "scripts/") || file == "templates/Core.json") return true;
        // A picture's settings go with the picture.
        if (EndsWith(file, ".meta.json"))
            return content_.resources.Locate(file.substr(0, file.size() - std::string_view(".meta.json").size()))
                .has_value();
        if (StartsWith(file, "resources/") && EndsWith(file, ".json")) {
            std::string type = content_.resources.JsonTypeOf(file);
            if (type == "LevelConfig") return DeclaredLevel(file);
            if (type.empty()) return popups_.count(file) > 0;
            // Other configuration assets are found by their type, wherever they are.
            return true;
        }
        return false;
    }

  private:
    // Whether a level configuration ("resources/Chapter 2/Level_5.json") is at a declared level.
    // Its level is read from its name, not looked up in a list of the declared ones: a chapter may
    // declare 2000000000 levels.
    bool DeclaredLevel(const std::string& file) const {
        const std::string head = "resources/", tail = ".json";
        const std::string stem = file.substr(head.size(), file.size() - head.size() - tail.size());
        size_t digits = stem.rfind('_') + 1;  // 0 without one
        int64_t number = 0;
        auto [end, error] = std::from_chars(stem.data() + digits, stem.data() + stem.size(), number);
        if (digits == 0 || error != std::errc() || end != stem.data() + stem.size() || number < 1 ||
            number > INT32_MAX)
            return false;
        auto level = static_cast<int32_t>(number - 1);
        for (size_t chapter = 0; chapter < levels_.size(); ++chapter)
            if (level < levels_[chapter] && LevelConfig::ResourcePath(static_cast<int32_t>(chapter), level) == stem)
                return true;
        return false;
    }

    const LoadedContent& content_;
    std::set<std::string> named_, popups_;
    std::vector<int32_t> levels_;  // per chapter, the most levels any configuration declares
};

}  // namespace

void CheckOverlayFilesAreUsed(const LoadedContent& content, Report& report) {
    const auto& dirs = content.resources.ContentDirs();
    if (dirs.size() < 2) return;
    Uses uses(content);
    for (size_t d = 0; d + 1 < dirs.size(); ++d) {
        for (const std::string& file : FilesOf(dirs[d])) {
            bool replaces = false;
            for (size_t later = d + 1; later < dirs.size() && !replaces; ++later) replaces = InFolder(dirs[later], file);
            if (replaces || uses.Used(file)) continue;
            report.Error({file, ""}, "this file of " + dirs[d].string() +
                                         " replaces no file of the game's content and nothing uses it, so the game "
                                         "never reads it: is it in the right folder?");
        }
    }
}

std::vector<std::string> OverlayReplacements(const engine::Resources& resources) {
    std::vector<std::string> out;
    const auto& dirs = resources.ContentDirs();
    for (size_t d = 0; d + 1 < dirs.size(); ++d)
        for (const std::string& file : FilesOf(dirs[d]))
            for (size_t later = d + 1; later < dirs.size(); ++later)
                if (InFolder(dirs[later], file)) {
                    out.push_back((dirs[d] / file).string() + " replaces " + (dirs[later] / file).string());
                    break;
                }
    return out;
}

}  // namespace game::content_check
