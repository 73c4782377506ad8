// Content: any text as a template or scene file ("templates/Fuzz.json", added to a copy of the
// game's content, so that it can use the game's pictures, sounds and templates) goes through the
// game's loading, a copy into the world, and the content check with the game's rules.
// Properties:
// - a file the loader refuses comes with an error that names the file;
// - the check reports every place where the loader found an error (what the game refuses, the
//   check never passes), and each problem it reports names its file and what is wrong;
// - a copy of a loaded tree has the tree's objects, placements and components with the same field
//   values, and its references point into the copy: they still name their objects once the
//   template is gone.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/runtime/engine.h"
#include "fuzz/support/fuzz_support.h"
#include "game/content_check/content_check.h"
#include "engine/content/named_path.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFile = "templates/Fuzz.json";
// The object that copies go under: inactive, so that no copied component starts to run.
constexpr const char* kHolder = "fuzz copies";
// An engine's resources remember every file that an input named and that does not exist; a new
// engine every so many inputs keeps memory flat over long runs.
constexpr int kInputsPerEngine = 5000;

struct Session {
    fs::path content;  // a copy of the game's content, with the input as kFile
    std::unique_ptr<engine::Engine> engine;
    engine::SceneObject* holder = nullptr;
    int inputs = 0;

    void Start() {
        holder = nullptr;
        engine.reset();
        fs::remove(content / kFile);
        engine::EngineSettings settings;
        settings.contentDirs = {content};
        settings.openStore = false;
        engine = std::make_unique<engine::Engine>(settings);
        // Everything of the game's content loaded once, as the fuzzed file will find it.
        game::content_check::CheckContent(engine->GetResources(), game::content_check::GameRules());
        holder = engine::SceneObject::Create(kHolder);
        holder->SetActive(false);
        inputs = 0;
    }
};

Session* g_session = nullptr;

void RemoveContent() {
    std::error_code ec;
    if (g_session) fs::remove_all(g_session->content.parent_path(), ec);
}

// What a loading of the file found.
struct Loading {
    std::shared_ptr<engine::Template> tree;
    std::vector<engine::ContentProblem> problems;  // the loader's, without the summary "is broken"
};

Loading LoadAsTheGameDoes(engine::Resources& resources) {
    resources.Forget(kFile);
    size_t known = resources.Problems().size();
    engine::ReadContext summary(kFile);
    Loading out;
    out.tree = std::dynamic_pointer_cast<engine::Template>(
        resources.Load(kFile, typeid(engine::Template), &summary));
    out.problems.assign(resources.Problems().begin() + static_cast<std::ptrdiff_t>(known),
                        resources.Problems().end());
    return out;
}

// One object of a tree and what it holds, written out while the tree is there.
struct Written {
    const engine::SceneObject* object;
    std::vector<nlohmann::ordered_json> fields;  // per component after the transform
};

void WriteTree(const engine::SceneObject& o, std::vector<Written>& out) {
    Written w{&o, {}};
    for (size_t i = 1; i < o.Components().size(); ++i) {
        const engine::Component& c = *o.Components()[i];
        const engine::TypeInfo* type = c.Type();
        w.fields.push_back(type ? engine::WriteFields(*type, type->SelfOf(const_cast<engine::Component&>(c)))
                                : nlohmann::ordered_json());
    }
    out.push_back(std::move(w));
    const engine::Transform& t = o.GetTransform();
    for (size_t i = 0; i < t.ChildCount(); ++i) WriteTree(t.GetChild(i)->Owner(), out);
}

// Whether a copy's field value is the template's: references, written as paths from the root, name
// the same object below the holder.
bool SameValue(const nlohmann::ordered_json& original, const nlohmann::ordered_json& copy) {
    if (original.is_string() && copy.is_string())
        return copy == original ||
               copy.get<std::string>() == std::string(kHolder) + "/" + original.get<std::string>();
    if (original.type() != copy.type() || original.size() != copy.size()) return false;
    if (original.is_object()) {
        for (auto a = original.begin(), b = copy.begin(); a != original.end(); ++a, ++b)
            if (a.key() != b.key() || !SameValue(a.value(), b.value())) return false;
        return true;
    }
    if (original.is_array()) {
        for (size_t i = 0; i < original.size(); ++i)
            if (!SameValue(original[i], copy[i])) return false;
        return true;
    }
    return original.dump() == copy.dump();  // numbers by their text, so that a NaN equals itself
}

// Copies the loaded tree under the holder, then lets the template go and compares.
void CheckCopy(Loading& loading, engine::Resources& resources, const std::string& text) {
    std::vector<const engine::SceneObject*> sources;
    for (const auto& root : loading.tree->Roots()) sources.push_back(root.get());
    std::vector<Written> before;
    for (const auto* s : sources) WriteTree(*s, before);
    std::vector<std::pair<std::string, bool>> shape;  // name, own activation
    struct Placement {
        engine::Vec3 position, scale;
        engine::Quat rotation;
        std::vector<std::pair<const engine::TypeInfo*, bool>> components;
    };
    std::vector<Placement> placements;
    for (const auto& w : before) {
        const engine::Transform& t = w.object->GetTransform();
        Placement p{t.LocalPosition(), t.LocalScale(), t.LocalRotation(), {}};
        for (size_t i = 1; i < w.object->Components().size(); ++i)
            p.components.emplace_back(w.object->Components()[i]->Type(),
                                      w.object->Components()[i]->Enabled());
        placements.push_back(std::move(p));
        shape.emplace_back(w.object->Name(), w.object->ActiveSelf());
    }

    std::vector<engine::SceneObject*> copies =
        engine::InstantiateAll(sources, &g_session->holder->GetTransform());
    loading.tree.reset();
    resources.Forget(kFile);

    std::vector<Written> after;
    for (auto* c : copies) {
        fuzz::Expect(c != nullptr, "every root of the tree is copied", text);
        WriteTree(*c, after);
    }
    fuzz::Expect(after.size() == before.size(), "the copy has as many objects as the tree", text);
    for (size_t i = 0; i < after.size(); ++i) {
        const engine::SceneObject& o = *after[i].object;
        const std::string where = "the copy of '" + shape[i].first + "' ";
        fuzz::Expect(o.Name() == shape[i].first && o.ActiveSelf() == shape[i].second,
                     where + "has its name and activation", text);
        const engine::Transform& t = o.GetTransform();
        const Placement& p = placements[i];
        fuzz::Expect(
            t.LocalPosition() == p.position && t.LocalScale() == p.scale && t.LocalRotation() == p.rotation,
            where + "has its placement", text);
        fuzz::Expect(o.Components().size() == p.components.size() + 1, where + "has its components", text);
        for (size_t k = 0; k < p.components.size(); ++k) {
            const engine::Component& c = *o.Components()[k + 1];
            fuzz::Expect(c.Type() == p.components[k].first && c.Enabled() == p.components[k].second,
                         where + "has its components", text);
            fuzz::Expect(SameValue(before[i].fields[k], after[i].fields[k]),
                         where + "has the fields of its " + c.TypeName() + ": " + before[i].fields[k].dump() +
                             " became " + after[i].fields[k].dump(),
                         text);
        }
    }
    for (auto* c : copies) engine::DestroyImmediate(c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetStderrEnabled(false);
    static Session session;
    char folder[] = "/tmp/trinkit-fuzz-content-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("fuzz_content: cannot make a content folder");
        std::exit(1);
    }
    // One content folder, as check-content sees the game's own: a designer's folder in front of it
    // would have every input checked as a file that nothing uses, at the cost of reading all the
    // game's files each time.
    session.content = fs::path(folder) / "content";
    fs::copy(fuzz::GameContentDir(), session.content, fs::copy_options::recursive);
    g_session = &session;
    std::atexit(RemoveContent);
    session.Start();
    return 0;
}

namespace {

// Checks one input; the caller then forgets it.
void CheckInput(Session& s, const std::string& text) {
    engine::Resources& resources = s.engine->GetResources();

    Loading loading = LoadAsTheGameDoes(resources);
    std::set<fuzz::Place> refused = fuzz::ErrorPlaces(loading.problems);
    if (!loading.tree)
        fuzz::Expect(std::any_of(refused.begin(), refused.end(),
                                 [](const fuzz::Place& p) { return p.first == kFile; }),
                     "a refused file comes with an error that names it", text);
    else
        CheckCopy(loading, resources, text);

    resources.Forget(kFile);
    const std::vector<engine::ContentProblem> checked =
        game::content_check::CheckFiles(resources, {kFile}, game::content_check::GameRules());
    for (const auto& p : checked)
        fuzz::Expect(!p.file.empty() && !p.message.empty(),
                     "each problem the check reports names its file and what is wrong: " + p.ToString(),
                     text);
    if (refused.empty()) return;
    // The check's paths name the objects they pass ("children[0](lamp)"): so are the loader's here.
    std::vector<engine::ContentProblem> named = loading.problems;
    if (std::optional<nlohmann::json> j = engine::ParseJson(text))
        for (auto& p : named)
            if (p.file == kFile) p.jsonPath = engine::WithObjectNames(*j, p.jsonPath);
    refused = fuzz::ErrorPlaces(named);
    const std::set<fuzz::Place> found = fuzz::ErrorPlaces(checked);
    for (const auto& place : refused)
        fuzz::Expect(found.count(place) > 0,
                     "the check reports the loader's error at " + std::string(place.first) + ": " +
                         std::string(place.second),
                     text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Session& s = *g_session;
    if (++s.inputs > kInputsPerEngine) s.Start();
    const std::string text(fuzz::AsText(data, size));
    std::ofstream(s.content / kFile, std::ios::binary | std::ios::trunc) << text;
    CheckInput(s, text);
    // What the input left in the resources goes with it: what an input allocates it frees, so the
    // fuzzer's leak check has no cause to run a large input a second time.
    s.engine->GetResources().Forget(kFile);
    return 0;
}
