/*
 * Turns the JSON of templates and scenes into trees of prototype objects, and copies such trees
 * into the world. Loading has two passes: Build creates the objects and attaches their components,
 * queuing each component with its JSON, and ReadComponents then fills the queued fields and calls
 * OnValidate, when the whole tree exists for references to point into. Copying has the same shape:
 * Clone makes the new objects and records old-to-new pairs in a CopyContext, and CopyFields runs
 * once those pairs are complete. Problems gather in a BuildContext and reach the caller's context
 * through Flush.
 */
#include "engine/content/content.h"

#include <algorithm>
#include <string>

#include "engine/content/resources.h"
#include "engine/core/component.h"
#include "engine/core/guard.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

Template::Template() = default;
Template::~Template() = default;

static TypeRegistration<Template> templateType("Template", [](auto& t) {
    t.Describe("An object tree in a file of its own (one root object) that levels, popups and scenes "
               "copy in.");
});

namespace {

// Resolves references inside the tree being built.
class BuildContext final : public ReadContext {
public:
    BuildContext(ReadContext& outer, Resources* resources) : ReadContext(outer.File()), outer_(outer), resources_(resources) {}

    // Null while the objects are being built, so a lookup then finds nothing; the builders set it
    // before fields are read.
    std::vector<std::unique_ptr<SceneObject>>* roots = nullptr;
    bool scene = false;

    // In a template "." is the root and other paths start below it; in a scene the first name
    // picks a root, so "." has no special case here.
    SceneObject* ResolveObject(std::string_view path) override {
        if (!roots || roots->empty()) return nullptr;
        if (!scene) {
            SceneObject& root = *roots->front();
            if (path == ".") return &root;
            Transform* t = root.GetTransform().Find(path);
            return t ? &t->Owner() : nullptr;
        }
        return World::FindInRoots(*roots, path);
    }

    // Passes itself as the report, so a failed asset becomes a problem at the JSON path being
    // read. Without resources the base class decides.
    std::shared_ptr<Asset> LoadAsset(std::string_view path, std::type_index type) override {
        if (!resources_) return ReadContext::LoadAsset(path, type);
        return resources_->Load(path, type, this);
    }

    void Flush() {
        for (auto& p : Problems()) outer_.Problems().push_back(p);
        Problems().clear();
    }

private:
    ReadContext& outer_;
    Resources* resources_;
};

// `json` points into the parsed document, which must therefore outlive ReadComponents. `path` is
// kept because the scopes that led to the component are closed by the time its fields are read.
struct PendingComponent {
    Component* component;
    const TypeInfo* type;
    const nlohmann::json* json;
    std::vector<std::string> path;
};

// Reads into a copy and compares the count of reported problems before and after, so a vector with
// a bad part leaves `out` wholly unchanged.
bool ReadVec3(const nlohmann::json& j, Vec3& out, ReadContext& ctx) {
    Vec3 v = out;
    size_t before = ctx.Reported();
    CodecFor<Vec3>().Read(&v, j, ctx);
    if (ctx.Reported() != before) return false;
    out = v;
    return true;
}

void ReadTransform(Transform& t, const nlohmann::json& j, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.Mismatch("a transform {\"position\", \"rotation\", \"scale\"}", j);
        return;
    }
    // Starting from the current values lets a missing member keep what the object has: for a copy
    // of a template, {"position": [0, 1, 0]} moves it and leaves the template's rotation and
    // scale.
    Vec3 pos = t.LocalPosition(), scale = t.LocalScale();
    Quat rot = t.LocalRotation();
    for (auto it = j.begin(); it != j.end(); ++it) {
        ReadContext::Scope s(ctx, it.key());
        if (it.key() == "position") {
            ReadVec3(it.value(), pos, ctx);
        } else if (it.key() == "rotation") {
            CodecFor<Quat>().Read(&rot, it.value(), ctx);
        } else if (it.key() == "scale") {
            ReadVec3(it.value(), scale, ctx);
        } else {
            ctx.Error("a transform has no member '" + it.key() + "'");
        }
    }
    t.SetLocalPosition(pos);
    t.SetLocalRotation(rot);
    t.SetLocalScale(scale);
}

}  // namespace

// Creates the objects and components of one tree (fields are read later), and copies trees.
class ContentBuilder::Access {
public:
    // `depth` is the level of the object to build (a root: 1); `deepest` collects the tree's height.
    static std::unique_ptr<SceneObject> Build(const nlohmann::json& j, ReadContext& ctx,
                                              std::vector<PendingComponent>& pending, int depth, int& deepest) {
        if (!j.is_object()) {
            ctx.Mismatch("an object {\"name\", \"components\", \"children\"}", j);
            return nullptr;
        }
        // Comes before the depth check because a template brings levels of its own, which
        // BuildFromTemplate counts.
        if (j.contains("template")) return BuildFromTemplate(j, ctx, depth, deepest);
        if (depth > kMaxObjectDepth) {
            TooDeep(ctx);
            return nullptr;
        }
        deepest = std::max(deepest, depth);
        std::string name;
        if (j.contains("name") && j["name"].is_string()) {
            name = j["name"].get<std::string>();
        } else {
            ReadContext::Scope s(ctx, "name");
            ctx.Error("an object needs a \"name\"");
        }
        if (name.find('/') != std::string::npos) {
            ReadContext::Scope s(ctx, "name");
            ctx.Error("an object name cannot contain '/'");
        }
        std::unique_ptr<SceneObject> o = World::CreatePrototype(name);
        // nlohmann::json goes through members sorted by key, whatever the file's order, so
        // "children" comes before "components" and the components of children are queued ahead of
        // their parent's.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            ReadContext::Scope s(ctx, key);
            const auto& v = it.value();
            if (key == "name") continue;
            if (key == "active") {
                bool active = true;
                CodecFor<bool>().Read(&active, v, ctx);
                o->SetActive(active);
            } else if (key == "transform") {
                ReadTransform(o->GetTransform(), v, ctx);
            } else if (key == "components") {
                if (!v.is_array()) {
                    ctx.Mismatch("a list of components", v);
                    continue;
                }
                for (size_t i = 0; i < v.size(); ++i) {
                    ReadContext::Scope si(ctx, i);
                    AddComponent(*o, v[i], ctx, pending);
                }
            } else if (key == "children") {
                if (!v.is_array()) {
                    ctx.Mismatch("a list of objects", v);
                    continue;
                }
                for (size_t i = 0; i < v.size(); ++i) {
                    ReadContext::Scope si(ctx, i);
                    // A child that cannot be built is left out and its siblings go on. The links
                    // are set by hand on both sides, parent_ and the owning children_, so the two
                    // must be kept in step.
                    if (auto child = Build(v[i], ctx, pending, depth + 1, deepest)) {
                        child->GetTransform().parent_ = &o->GetTransform();
                        child->GetTransform().MarkDirty();
                        o->GetTransform().children_.push_back(std::move(child));
                    }
                }
            } else {
                ctx.Error("an object has no member '" + key + "'");
            }
        }
        return o;
    }

    // {"template": "templates/x.json", "name": ..., "active": ..., "transform": {...}}: a copy of the
    // template's tree, with its name, activation and placement given here where they are.
    static std::unique_ptr<SceneObject> BuildFromTemplate(const nlohmann::json& j, ReadContext& ctx, int depth,
                                                          int& deepest) {
        std::shared_ptr<Template> t;
        {
            ReadContext::Scope s(ctx, "template");
            if (!j["template"].is_string()) {
                ctx.Mismatch("a path to a template", j["template"]);
                return nullptr;
            }
            t = std::dynamic_pointer_cast<Template>(ctx.LoadAsset(j["template"].get<std::string>(), typeid(Template)));
            if (!t) return nullptr;
            if (t->IsScene()) {
                ctx.Error("'" + j["template"].get<std::string>() + "' is a scene, not a template");
                return nullptr;
            }
        }
        // `depth` is the level the copy's root takes, so that level must not be counted twice: at
        // depth 3 a template of height 2 fills levels 3 and 4, and 3 - 1 + 2 = 4.
        int height = depth - 1 + t->Height();
        if (height > kMaxObjectDepth) {
            TooDeep(ctx);
            return nullptr;
        }
        deepest = std::max(deepest, height);
        // The copy gets a map of its own, so two uses of one template stay apart. Its fields come
        // from the template's finished components, so nothing is queued for ReadComponents and the
        // template's JSON is not read again.
        CopyContext copy;
        std::vector<std::pair<const Component*, Component*>> jobs;
        std::unique_ptr<SceneObject> o = Clone(t->Root(), copy, jobs, true);
        // Runs after the whole tree is cloned: a reference to an object later in the tree needs
        // that object's entry in the map. SelfOf is given a non-const component, hence the cast on
        // the source.
        for (auto& [src, dst] : jobs) {
            const TypeInfo* type = src->Type();
            CopyFields(*type, type->SelfOf(const_cast<Component&>(*src)), type->SelfOf(*dst), copy);
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            ReadContext::Scope s(ctx, key);
            if (key == "template") continue;
            if (key == "name") {
                if (it.value().is_string() && it.value().get<std::string>().find('/') == std::string::npos)
                    o->SetName(it.value().get<std::string>());
                else
                    ctx.Mismatch("an object name without '/'", it.value());
            } else if (key == "active") {
                bool active = o->ActiveSelf();
                CodecFor<bool>().Read(&active, it.value(), ctx);
                o->SetActive(active);
            } else if (key == "transform") {
                ReadTransform(o->GetTransform(), it.value(), ctx);
            } else {
                ctx.Error("an object made from a template takes only \"name\", \"active\" and \"transform\"");
            }
        }
        return o;
    }

    static void TooDeep(ReadContext& ctx) {
        ctx.Error("objects are nested more than " + std::to_string(kMaxObjectDepth) + " levels deep");
    }

    // Attaches the component now with only its enabled flag set; the other fields wait in
    // `pending`, since they may refer to objects that do not exist yet.
    static void AddComponent(SceneObject& o, const nlohmann::json& j, ReadContext& ctx,
                             std::vector<PendingComponent>& pending) {
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            ctx.Mismatch("a component {\"type\": ..., fields}", j);
            return;
        }
        std::string typeName = j["type"].get<std::string>();
        ReadContext::Scope ts(ctx, "type");
        const TypeInfo* type = TypeRegistry::Get().Find(typeName);
        if (typeName == "Transform") {
            ctx.Error("the transform is given as the object's \"transform\", not as a component");
            return;
        }
        if (!type || !type->IsComponent()) {
            ctx.Error("there is no component type '" + typeName + "'");
            return;
        }
        std::unique_ptr<Component> c = type->CreateComponent();
        if (!c) {
            ctx.Error("'" + typeName + "' is abstract and cannot be placed on an object");
            return;
        }
        if (j.contains("enabled")) {
            bool enabled = true;
            ReadContext::Scope es(ctx, "enabled");
            CodecFor<bool>().Read(&enabled, j["enabled"], ctx);
            c->enabled_ = enabled;
        }
        Component* raw = c.get();
        o.Attach(std::move(c), type);
        std::vector<std::string> path = ctx.PathSegments();
        path.pop_back();  // the component itself, not its "type"
        pending.push_back({raw, type, &j, std::move(path)});
    }

    // Fills every component first and validates in a second loop, so an OnValidate that looks at
    // another component of the tree finds its fields already read.
    static void ReadComponents(std::vector<PendingComponent>& pending, ReadContext& ctx) {
        auto saved = ctx.PathSegments();
        for (auto& p : pending) {
            ctx.SetPathSegments(p.path);
            ReadFields(*p.type, p.type->SelfOf(*p.component), *p.json, ctx, {"type", "enabled"});
        }
        ctx.SetPathSegments(std::move(saved));
        for (auto& p : pending) {
            Component* c = p.component;
            Guard(p.type->Name() + ".OnValidate", [&] { c->OnValidate(); });
        }
    }

    // Copies names, activation, placement and unfilled components, depth first, and leaves the
    // components' fields to the caller: they are copied from `jobs` once every tree that shares
    // `ctx` is cloned.
    static std::unique_ptr<SceneObject> Clone(const SceneObject& src, CopyContext& ctx,
                                              std::vector<std::pair<const Component*, Component*>>& jobs,
                                              bool prototype = false) {
        std::unique_ptr<SceneObject> o(new SceneObject(src.Name(), prototype));
        o->activeSelf_ = src.ActiveSelf();
        const Transform& st = src.GetTransform();
        Transform& dt = o->GetTransform();
        dt.localPosition_ = st.localPosition_;
        dt.localRotation_ = st.localRotation_;
        dt.localScale_ = st.localScale_;
        ctx.map[&src] = o.get();
        ctx.map[&st] = &dt;
        // Slot 0 holds the transform, which the new object already has and whose values were
        // copied above.
        for (size_t i = 1; i < src.components_.size(); ++i) {
            const Component& sc = *src.components_[i];
            const TypeInfo* type = sc.Type();
            std::unique_ptr<Component> dc = type ? type->CreateComponent() : nullptr;
            if (!dc) {
                log::Warning("Cannot copy the component " + sc.TypeName() + " of '" + src.Name() + "'");
                continue;
            }
            dc->enabled_ = sc.enabled_;
            ctx.map[&sc] = dc.get();
            jobs.emplace_back(&sc, dc.get());
            o->Attach(std::move(dc), type);
        }
        for (const auto& child : st.children_) {
            auto c = Clone(*child, ctx, jobs, prototype);
            c->GetTransform().parent_ = &dt;
            dt.children_.push_back(std::move(c));
        }
        return o;
    }
};

std::shared_ptr<Template> ContentBuilder::BuildTemplate(const nlohmann::json& j, ReadContext& ctx, Resources* resources) {
    BuildContext bc(ctx, resources);
    auto t = std::make_shared<Template>();
    std::vector<PendingComponent> pending;
    // The height comes back through t->height_, which BuildFromTemplate needs when this template
    // is used inside another tree.
    if (auto root = Access::Build(j, bc, pending, 1, t->height_)) t->roots_.push_back(std::move(root));
    // `roots` is set only once the tree is complete. A tree with errors is still returned as long
    // as it has a root: the caller learns of them from `ctx`.
    bc.roots = &t->roots_;
    if (!t->roots_.empty()) Access::ReadComponents(pending, bc);
    bc.Flush();
    return t->roots_.empty() ? nullptr : t;
}

std::shared_ptr<Template> ContentBuilder::BuildScene(const nlohmann::json& j, ReadContext& ctx, Resources* resources) {
    BuildContext bc(ctx, resources);
    bc.scene = true;
    auto t = std::make_shared<Template>();
    t->isScene_ = true;
    std::vector<PendingComponent> pending;
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array()) {
        bc.Mismatch("a scene {\"objects\": [...]}", j);
        bc.Flush();
        return nullptr;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects") {
            ReadContext::Scope s(bc, it.key());
            bc.Error("a scene has no member '" + it.key() + "'");
        }
    {
        ReadContext::Scope s(bc, "objects");
        const auto& objects = j["objects"];
        for (size_t i = 0; i < objects.size(); ++i) {
            ReadContext::Scope si(bc, i);
            // All roots share one `pending` list and one height, the greatest of them. A root that
            // fails is left out, so a scene may come back with fewer roots than the file lists, or
            // none.
            if (auto root = Access::Build(objects[i], bc, pending, 1, t->height_))
                t->roots_.push_back(std::move(root));
        }
    }
    bc.roots = &t->roots_;
    Access::ReadComponents(pending, bc);
    bc.Flush();
    return t;
}

std::vector<SceneObject*> ContentBuilder::Copy(const std::vector<const SceneObject*>& sources, Transform* parent,
                                               bool worldPositionStays) {
    // One context for all sources lets a reference from one copied tree to another land in the
    // other's copy.
    CopyContext ctx;
    std::vector<std::pair<const Component*, Component*>> jobs;
    std::vector<std::unique_ptr<SceneObject>> copies;
    // Null sources are skipped, so the result can be shorter than `sources` and its places need
    // not match.
    for (const SceneObject* s : sources)
        if (s) copies.push_back(Access::Clone(*s, ctx, jobs));
    for (auto& [src, dst] : jobs) {
        const TypeInfo* type = src->Type();
        CopyFields(*type, type->SelfOf(const_cast<Component&>(*src)), type->SelfOf(*dst), ctx);
    }
    World& w = World::Current();
    // All copies are put into the world before the first is activated. Activation can run
    // component code that destroys objects, so the copies are held by Ref and looked up again; one
    // that is gone gives a null in its place.
    std::vector<Ref<SceneObject>> placed;
    for (auto& c : copies) placed.emplace_back(w.Adopt(std::move(c), parent, worldPositionStays, false));
    std::vector<SceneObject*> out;
    for (auto& p : placed)
        if (SceneObject* o = p.Get()) {
            w.OnActiveChanged(*o);
            out.push_back(p.Get());
        } else {
            out.push_back(nullptr);
        }
    return out;
}

SceneObject* Instantiate(const SceneObject& source, Transform* parent, bool worldPositionStays) {
    auto out = ContentBuilder::Copy({&source}, parent, worldPositionStays);
    return out.empty() ? nullptr : out.front();
}

// A scene with several roots gives only its first here; InstantiateAll takes them all.
SceneObject* Instantiate(const Template& t, Transform* parent) {
    if (t.Roots().empty()) return nullptr;
    return Instantiate(t.Root(), parent, false);
}

std::vector<SceneObject*> InstantiateAll(const std::vector<const SceneObject*>& sources, Transform* parent) {
    return ContentBuilder::Copy(sources, parent, false);
}

}  // namespace engine
