#pragma once
// Loading assets from the content folders.
//
// Content paths name files relative to a content folder ("sprites/key.svg",
// "templates/Level1.json"). Resource paths name assets below resources/ without their extension
// ("Chapter 1/Level_5", "PopupWin"). With several content folders (--content DIR), the first one
// that has a file wins, so a designer's folder overrides the game's own.
//
// A broken asset is reported once (file, JSON path, what was expected and found) and counts as
// missing: loading it yields null.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/codecs.h"

namespace engine {

class TypeInfo;

class Resources {
public:
    // Reads one file into an asset of the requested type; problems go to ctx.
    using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path& file, const std::string& contentPath,
                                                        const TypeInfo& requested, ReadContext& ctx)>;

    explicit Resources(std::vector<std::filesystem::path> contentDirs);
    ~Resources();

    const std::vector<std::filesystem::path>& ContentDirs() const { return dirs_; }

    // Registers the loader for files with these extensions (".svg", ".png"), which makes assets
    // of type `produces`. A later registration for the same extension replaces an earlier one.
    void RegisterLoader(std::vector<std::string> extensions, std::type_index produces, Loader loader);

    // The file behind a content path, from the first content folder that has it.
    std::optional<std::filesystem::path> Locate(std::string_view contentPath) const;

    // Loads (once) the asset at a content path as the given type. Problems are added to `report`
    // when given, otherwise written to the log.
    std::shared_ptr<Asset> Load(std::string_view contentPath, std::type_index type, ReadContext* report = nullptr);
    template <class T>
    std::shared_ptr<T> Load(std::string_view contentPath) {
        return std::dynamic_pointer_cast<T>(Load(contentPath, typeid(T)));
    }

    // A run that plays what it can of broken content (a development run; a shipped run refuses
    // it): a file with errors loads as far as it could be read, each wrong value leaving its field
    // at its default, and an asset of a type with a stand-in (a picture) that is missing or cannot
    // be read is its stand-in. The errors are logged all the same.
    using StandIn = std::function<std::shared_ptr<Asset>(const std::string& contentPath)>;
    void PlayBrokenContent(bool on) { playBroken_ = on; }
    bool PlaysBrokenContent() const { return playBroken_; }
    void SetStandIn(std::type_index type, StandIn make);

    // Resource paths, below resources/, without extension.
    std::shared_ptr<Asset> LoadResource(std::string_view resourcePath, std::type_index type);
    template <class T>
    std::shared_ptr<T> LoadResource(std::string_view resourcePath) {
        return std::dynamic_pointer_cast<T>(LoadResource(resourcePath, typeid(T)));
    }
    // Every resource of the type below `folder` ("" for all), in path order.
    std::vector<std::shared_ptr<Asset>> LoadAllResources(std::type_index type, std::string_view folder = "");
    template <class T>
    std::vector<std::shared_ptr<T>> LoadAllResources(std::string_view folder = "") {
        std::vector<std::shared_ptr<T>> out;
        for (auto& a : LoadAllResources(typeid(T), folder))
            if (auto t = std::dynamic_pointer_cast<T>(a)) out.push_back(std::move(t));
        return out;
    }

    // Every content file below a folder of the content ("scenes", "resources"), as content paths.
    std::vector<std::string> ListFiles(std::string_view folder) const;

    // Every problem found by loads so far (the content checker reads these).
    const std::vector<ContentProblem>& Problems() const { return problems_; }
    // Forgets every loaded asset (the next load reads the files again).
    void ClearCache();
    // Forgets the asset of one content path and the problems found in it, for a file that changed:
    // the next load reads it again, while what it loaded from other files stays.
    void Forget(std::string_view contentPath);

    // The asset type that the loader for this file's extension makes, or nothing when no loader takes
    // the file. JSON files make whatever their "type" names (see JsonTypeOf).
    std::optional<std::type_index> LoaderOutput(std::string_view contentPath) const;

    // The "type" member of a JSON content file ("LevelConfig"), or empty for an object tree.
    std::string JsonTypeOf(const std::string& contentPath);

private:
    struct Entry {
        std::shared_ptr<Asset> asset;
        bool broken = false;
    };
    struct ResourceFile {
        std::string contentPath;  // "resources/Chapter 1/Level_5.json"
        std::string extension;
    };
    struct LoaderEntry {
        std::vector<std::string> extensions;
        std::type_index produces;
        Loader loader;
    };
    const LoaderEntry* FindLoader(const std::string& extension) const;
    void IndexResources();

    std::vector<std::filesystem::path> dirs_;
    std::vector<LoaderEntry> loaders_;
    bool playBroken_ = false;
    std::map<std::type_index, StandIn> standIns_;
    std::map<std::string, Entry> cache_;
    std::map<std::string, std::string> jsonTypes_;
    std::multimap<std::string, ResourceFile> resourceIndex_;  // key: path below resources/ without extension
    bool indexed_ = false;
    std::vector<ContentProblem> problems_;
};

}  // namespace engine
