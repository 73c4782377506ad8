/*
 * Finds asset files in an ordered list of content folders, loads each with the loader registered
 * for its extension, and shares the results through a cache keyed by normalized path. A loader
 * reads references through a context that calls Load again, so loading is recursive, and the cache
 * entry made before the loader runs is what stops a cycle. Lookups without an extension go through
 * an index of the folders' `resources` subfolders, built on first use, and end in Load as well.
 * Problems found while reading are logged and kept in problems_.
 */
#include "engine/content/files.h"
#include "engine/content/resources.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "engine/content/content.h"
#include "engine/content/named_path.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string Normalize(std::string_view p) {
    std::string s(p);
    std::replace(s.begin(), s.end(), '\\', '/');
    while (s.rfind("./", 0) == 0) s.erase(0, 2);
    return s;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool ReadJsonFile(const fs::path& file, nlohmann::json& out, ReadContext& ctx) {
    std::string text;
    if (!ReadWholeFile(file, text)) {
        ctx.Error("cannot be read");
        return false;
    }
    std::string error;
    std::optional<nlohmann::json> j = ParseJson(text, &error);
    if (!j) {
        ctx.Error("is " + error);
        return false;
    }
    out = std::move(*j);
    return true;
}

// JSON content: an object tree (template), a scene, or a configuration asset with a "type".
std::shared_ptr<Asset> LoadJson(Resources& resources, const fs::path& file, const TypeInfo& requested, ReadContext& ctx) {
    nlohmann::json j;
    if (!ReadJsonFile(file, j, ctx)) return nullptr;
    const TypeInfo* templateType = TypeRegistry::Get().Find<Template>();
    bool wantsTemplate = templateType && templateType->DerivesFrom(requested);
    if (requested.CppType() == std::type_index(typeid(Template))) wantsTemplate = true;
    // A top-level "type" is what tells a configuration asset from an object tree, and "objects"
    // tells a scene from a template.
    bool isConfig = j.is_object() && j.contains("type");
    if (wantsTemplate) {
        if (isConfig) {
            ctx.Error("is a " + (j["type"].is_string() ? j["type"].get<std::string>() : std::string("configuration")) +
                      " asset, not an object tree");
            return nullptr;
        }
        if (j.is_object() && j.contains("objects")) return ContentBuilder::BuildScene(j, ctx, &resources);
        return ContentBuilder::BuildTemplate(j, ctx, &resources);
    }
    if (!isConfig || !j["type"].is_string()) {
        ctx.Error("needs a \"type\" naming a kind of " + requested.Name());
        return nullptr;
    }
    std::string typeName = j["type"].get<std::string>();
    const TypeInfo* t = TypeRegistry::Get().Find(typeName);
    // Declared outside the block so that the "type" scope closes before the fields are read; their
    // problems would otherwise be placed under "type".
    std::shared_ptr<Asset> a;
    {
        ReadContext::Scope s(ctx, "type");
        if (!t || t->Category() != TypeCategory::Asset) {
            ctx.Error("there is no asset type '" + typeName + "'");
            return nullptr;
        }
        if (!t->DerivesFrom(requested)) {
            ctx.Error("is a " + typeName + ", not a " + requested.Name());
            return nullptr;
        }
        a = t->CreateAsset();
        if (!a) {
            ctx.Error("'" + typeName + "' is abstract");
            return nullptr;
        }
    }
    ReadFields(*t, t->SelfOf(*a), j, ctx, {"type"});
    return a;
}

// Reading one asset file: references to other assets load through the same resources.
class AssetReadContext final : public ReadContext {
public:
    AssetReadContext(std::string file, Resources& r) : ReadContext(std::move(file)), resources_(r) {}
    // The context passes itself on, so a reference that fails is recorded as a problem of this
    // file and counts when Load checks it for errors.
    std::shared_ptr<Asset> LoadAsset(std::string_view path, std::type_index type) override {
        return resources_.Load(path, type, this);
    }

private:
    Resources& resources_;
};

}  // namespace

// The loader for .json captures `this`, so the object must stay at its address. It is registered
// first, so any later one for .json takes precedence.
Resources::Resources(std::vector<fs::path> contentDirs) : dirs_(std::move(contentDirs)) {
    RegisterLoader({".json"}, typeid(Asset), [this](const fs::path& file, const std::string&, const TypeInfo& requested,
                                     ReadContext& ctx) { return LoadJson(*this, file, requested, ctx); });
}

Resources::~Resources() = default;

void Resources::RegisterLoader(std::vector<std::string> extensions, std::type_index produces, Loader loader) {
    for (auto& e : extensions) e = Lower(e);
    loaders_.push_back({std::move(extensions), produces, std::move(loader)});
}

const Resources::LoaderEntry* Resources::FindLoader(const std::string& extension) const {
    std::string ext = Lower(extension);
    // Later registrations win, so a layer can replace a loader.
    for (auto it = loaders_.rbegin(); it != loaders_.rend(); ++it)
        if (std::find(it->extensions.begin(), it->extensions.end(), ext) != it->extensions.end()) return &*it;
    return nullptr;
}

// Refuses an empty or absolute path and any with ".." in it, even in a name such as "a..b.png".
// The first folder that has the file wins, and a file system error counts as not found.
std::optional<fs::path> Resources::Locate(std::string_view contentPath) const {
    std::string p = Normalize(contentPath);
    if (p.empty() || p.find("..") != std::string::npos || fs::path(p).is_absolute()) return std::nullopt;
    for (const auto& d : dirs_) {
        fs::path f = d / p;
        std::error_code ec;
        if (fs::is_regular_file(f, ec)) return f;
    }
    return std::nullopt;
}

// A cache entry has three states: an asset, broken, or neither, which means still loading. If
// door.json refers to key.json and that back to door.json, the second Load of door.json finds the
// empty entry and fails instead of recursing without end.
std::shared_ptr<Asset> Resources::Load(std::string_view contentPath, std::type_index type, ReadContext* report) {
    std::string key = Normalize(contentPath);
    auto fail = [&](const std::string& message) -> std::shared_ptr<Asset> {
        if (report) {
            report->Error(message);
        } else {
            log::Error(message);
        }
        return nullptr;
    };
    const TypeInfo* t = TypeRegistry::Get().Find(type);
    if (!t || t->Category() != TypeCategory::Asset) return fail("'" + key + "' cannot be loaded: not an asset type");

    auto it = cache_.find(key);
    if (it != cache_.end()) {
        // Tested before the null check, as a broken entry has no asset either. The file is not
        // read again until Forget or ClearCache drops the entry.
        if (it->second.broken) return fail("the asset '" + key + "' is missing or broken");
        if (!it->second.asset) return fail("the asset '" + key + "' refers to itself");
        const Asset& cached = *it->second.asset;
        const TypeInfo* actual = TypeRegistry::Get().Find(std::type_index(typeid(cached)));
        if (actual && !actual->DerivesFrom(*t))
            return fail("the asset '" + key + "' is a " + actual->Name() + ", not a " + t->Name());
        return it->second.asset;
    }

    // In a run that plays broken content, what cannot be loaded is its stand-in when its type has one.
    auto standIn = [&](const std::string& message) -> std::shared_ptr<Asset> {
        auto make = playBroken_ ? standIns_.find(type) : standIns_.end();
        if (make == standIns_.end()) {
            cache_[key] = Entry{nullptr, true};
            return fail(message);
        }
        std::shared_ptr<Asset> stand = make->second(key);
        // Called for its report only; the null it returns is dropped. With a report context this
        // makes the referring file have errors too, which playBroken_ lets pass below.
        fail(message + " (shown as a stand-in)");
        if (stand) stand->SetPath(key);
        cache_[key] = Entry{stand, !stand};
        return stand;
    };
    std::optional<fs::path> file = Locate(key);
    if (!file) return standIn("there is no asset '" + key + "'");
    const LoaderEntry* loader = FindLoader(file->extension().string());
    if (!loader) return standIn("no loader for the asset '" + key + "'");
    cache_[key];  // marks the load as in progress (a reference back to it is a cycle)
    AssetReadContext ctx(key, *this);
    std::shared_ptr<Asset> asset = loader->loader(*file, key, *t, ctx);
    // The log names the objects that a problem's path passes, as the content check does.
    std::optional<nlohmann::json> named;
    for (const auto& p : ctx.Problems()) {
        // Only the logged copy gets the names; problems_ keeps the plain path. The file is parsed
        // once more, at the first problem that needs it, without exceptions.
        ContentProblem shown = p;
        if (!p.jsonPath.empty() && file->extension() == ".json") {
            if (!named) {
                std::ifstream in(*file, std::ios::binary);
                named = nlohmann::json::parse(in, nullptr, false);
            }
            if (!named->is_discarded()) shown.jsonPath = WithObjectNames(*named, p.jsonPath);
        }
        log::Write(p.level, shown.ToString());
        problems_.push_back(p);
    }
    if (!asset) return standIn("the asset '" + key + "' is broken");
    // An asset returned with errors is turned down in a normal run; with playBroken_ it is used as
    // far as it could be read.
    if (ctx.HasErrors() && !playBroken_) {
        cache_[key] = Entry{nullptr, true};
        return fail("the asset '" + key + "' is broken");
    }
    asset->SetPath(key);
    cache_[key] = Entry{asset, false};
    const Asset& loaded = *asset;
    // The entry is cached before this check, so a file of the wrong type fails this request but is
    // ready for a later one that asks for the right type.
    const TypeInfo* actual = TypeRegistry::Get().Find(std::type_index(typeid(loaded)));
    if (actual && !actual->DerivesFrom(*t))
        return fail("the asset '" + key + "' is a " + actual->Name() + ", not a " + t->Name());
    return asset;
}

void Resources::SetStandIn(std::type_index type, StandIn make) {
    standIns_[type] = std::move(make);
}

void Resources::IndexResources() {
    if (indexed_) return;
    indexed_ = true;
    std::set<std::string> seen;  // content paths already taken from an earlier folder
    for (const auto& d : dirs_) {
        fs::path root = d / "resources";
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file()) files.push_back(it->path());
        // Directory walks come in no set order; sorting keeps the choice among files with the same
        // stem the same on each run.
        std::sort(files.begin(), files.end());
        for (const auto& f : files) {
            std::string rel = fs::relative(f, d).generic_string();
            if (!seen.insert(rel).second) continue;
            std::string ext = Lower(f.extension().string());
            if (ext == ".meta" || (rel.size() > 10 && rel.substr(rel.size() - 10) == ".meta.json")) continue;
            std::string below = fs::relative(f, root).generic_string();
            // For "resources/ui/icon.png", `below` is "ui/icon.png" (11 characters), and without
            // the 4 of ".png" the stem is "ui/icon".
            std::string stem = below.substr(0, below.size() - f.extension().string().size());
            resourceIndex_.insert({stem, ResourceFile{rel, ext}});
        }
    }
}

std::optional<std::type_index> Resources::LoaderOutput(std::string_view contentPath) const {
    const LoaderEntry* loader = FindLoader(fs::path(std::string(contentPath)).extension().string());
    if (!loader) return std::nullopt;
    return loader->produces;
}

// An empty result covers a JSON file without a "type" and one that cannot be read; it is
// remembered too, and LoadResource takes it for an object tree.
std::string Resources::JsonTypeOf(const std::string& contentPath) {
    auto it = jsonTypes_.find(contentPath);
    if (it != jsonTypes_.end()) return it->second;
    std::string type;
    std::string text;
    if (auto f = Locate(contentPath); f && ReadWholeFile(*f, text)) {
        auto j = ParseJson(text);
        if (j && j->is_object() && j->contains("type") && (*j)["type"].is_string())
            type = (*j)["type"].get<std::string>();
    }
    jsonTypes_[contentPath] = type;
    return type;
}

std::shared_ptr<Asset> Resources::LoadResource(std::string_view resourcePath, std::type_index type) {
    IndexResources();
    const TypeInfo* t = TypeRegistry::Get().Find(type);
    if (!t) return nullptr;
    auto range = resourceIndex_.equal_range(Normalize(resourcePath));
    const TypeInfo* templateType = TypeRegistry::Get().Find<Template>();
    for (auto it = range.first; it != range.second; ++it) {
        const ResourceFile& rf = it->second;
        // The type is looked up before loading, so a file that shares the stem but has another
        // type is passed over without an error. The first match is final: if it fails to load, no
        // other is tried.
        if (rf.extension == ".json") {
            std::string jt = JsonTypeOf(rf.contentPath);
            const TypeInfo* actual = jt.empty() ? templateType : TypeRegistry::Get().Find(jt);
            if (actual && actual->DerivesFrom(*t)) return Load(rf.contentPath, type);
            continue;
        }
        if (const LoaderEntry* l = FindLoader(rf.extension)) {
            const TypeInfo* produced = TypeRegistry::Get().Find(l->produces);
            if (produced && produced->DerivesFrom(*t)) return Load(rf.contentPath, type);
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAllResources(std::type_index type, std::string_view folder) {
    IndexResources();
    std::vector<std::shared_ptr<Asset>> out;
    std::string prefix = Normalize(folder);
    // The slash keeps "ui" from matching "uikit/a".
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    std::set<std::string> done;
    for (const auto& [stem, rf] : resourceIndex_) {
        if (!prefix.empty() && stem.rfind(prefix, 0) != 0) continue;
        if (!done.insert(stem).second) continue;
        if (auto a = LoadResource(stem, type)) out.push_back(std::move(a));
    }
    return out;
}

std::vector<std::string> Resources::ListFiles(std::string_view folder) const {
    // The set merges folders that hold the same path and gives sorted output. Paths are relative
    // to the content folder, not to `folder`, so they can be passed to Load.
    std::set<std::string> out;
    for (const auto& d : dirs_) {
        fs::path root = d / std::string(folder);
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file()) out.insert(fs::relative(it->path(), d).generic_string());
    }
    return {out.begin(), out.end()};
}

// Holders of the old asset keep it; only the next Load reads the file again. An index already
// built is left as it is, so a file added since is not found by LoadResource through this.
void Resources::Forget(std::string_view contentPath) {
    const std::string key = Normalize(contentPath);
    cache_.erase(key);
    jsonTypes_.erase(std::string(contentPath));
    std::erase_if(problems_, [&](const ContentProblem& p) { return p.file == key; });
}

void Resources::ClearCache() {
    cache_.clear();
    jsonTypes_.clear();
    resourceIndex_.clear();
    // Has to go with the clearing: left true, IndexResources would return early and the empty
    // index would find nothing.
    indexed_ = false;
}

}  // namespace engine
