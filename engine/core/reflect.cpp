/*
 * Holds the descriptions of types and enums and uses them to create, read, write and copy objects
 * by name. Describers queue up until the registry is first asked for; then all run, and each type
 * is resolved against its base. Resolving flattens inherited fields and operations into the type's
 * own lists, so lookups and the field functions at the end need not climb the hierarchy.
 */
#include "engine/core/reflect.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {

const char* ValueKindName(ValueKind k) {
    switch (k) {
        case ValueKind::None: return "nothing";
        case ValueKind::Bool: return "a bool";
        case ValueKind::Int: return "an integer";
        case ValueKind::Float: return "a number";
        case ValueKind::String: return "a text";
    }
    return "?";
}

std::string SourceFolder(std::string_view file) {
    // This file's own name tells where the source tree starts: the compiler names every file
    // the same way, from the root (absolute) or from the build folder ("../../game/...").
    constexpr std::string_view self = "engine/core/reflect.cpp";
    std::string_view here = __FILE__;
    // If this file is named "../../engine/core/reflect.cpp", the root is "../../", and
    // "../../game/ui/menu.cpp" gives "game/ui". When the name does not end as expected the root is
    // empty, and only leading "./" and "../" are removed.
    std::string_view root = here.size() >= self.size() && here.substr(here.size() - self.size()) == self
                                ? here.substr(0, here.size() - self.size())
                                : std::string_view();
    if (!root.empty() && file.substr(0, root.size()) == root) file.remove_prefix(root.size());
    while (file.substr(0, 3) == "../" || file.substr(0, 2) == "./") file.remove_prefix(file[1] == '/' ? 2 : 3);
    size_t slash = file.rfind('/');
    return std::string(slash == std::string_view::npos ? std::string_view() : file.substr(0, slash));
}

// When several names share a value, the first one listed is returned.
const std::string* EnumInfo::NameOf(int32_t value) const {
    for (const auto& [n, v] : values_)
        if (v == value) return &n;
    return nullptr;
}

bool EnumInfo::Parse(std::string_view name, int32_t& out) const {
    for (const auto& [n, v] : values_)
        if (n == name) {
            out = v;
            return true;
        }
    return false;
}

// A type counts as deriving from itself. The base links exist only once the type is resolved.
bool TypeInfo::DerivesFrom(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base_)
        if (t == &other) return true;
    return false;
}

// Searches from the front, where inherited fields stand, so a base's field is found before a
// derived one of the same name.
const FieldDesc* TypeInfo::FindField(std::string_view name) const {
    for (const auto& f : fields_)
        if (f.name == name) return &f;
    return nullptr;
}

const OpDesc* TypeInfo::FindOp(std::string_view name) const {
    // Later (more derived) operations of the same name win.
    for (auto it = ops_.rbegin(); it != ops_.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

// Null for an abstract type or one without a component factory, so callers must check.
std::unique_ptr<Component> TypeInfo::CreateComponent() const {
    return createComponent_ && !abstract_ ? createComponent_() : nullptr;
}
std::unique_ptr<PolyValue> TypeInfo::CreatePoly() const { return createPoly_ && !abstract_ ? createPoly_() : nullptr; }
std::shared_ptr<Asset> TypeInfo::CreateAsset() const { return createAsset_ && !abstract_ ? createAsset_() : nullptr; }

namespace {
struct Pending {
    std::vector<TypeRegistry::Describer> describers;
    bool built = false;
};
Pending& PendingList() {
    static Pending p;
    return p;
}
}  // namespace

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    // Runs Build once, on the first call. A describer run by that build must use the registry
    // passed to it, since calling Get would re-enter this initialisation.
    static const bool built = (registry.Build(), true);
    (void)built;
    return registry;
}

void TypeRegistry::AddPending(Describer d) {
    Pending& p = PendingList();
    if (p.built) {
        // A type registered after start-up (tests do this): describe and resolve it at once.
        TypeRegistry& r = Get();
        // One describer may add several types, so everything appended after this position is
        // resolved.
        size_t before = r.types_.size();
        d(r);
        for (size_t i = before; i < r.types_.size(); ++i) r.Resolve(*r.types_[i]);
        return;
    }
    p.describers.push_back(std::move(d));
}

void TypeRegistry::Build() {
    Pending& p = PendingList();
    p.built = true;
    for (auto& d : p.describers) d(*this);
    p.describers.clear();
    // Resolving waits until every describer has run, so a type may be registered before its base.
    for (auto& t : types_) Resolve(*t);
}

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> t) {
    // The vector owns pointers, so the returned reference stays valid when the vector grows.
    types_.push_back(std::move(t));
    return *types_.back();
}

void TypeRegistry::AddEnum(std::type_index type, std::unique_ptr<EnumInfo> e) {
    enums_.emplace_back(type, std::move(e));
}

void TypeRegistry::Resolve(TypeInfo& t) {
    if (t.resolved_) return;
    // Set before the work, because a base may already have been resolved through a derived type
    // and must not collect its fields twice.
    t.resolved_ = true;
    if (byName_.count(t.name_)) log::Error("Type registered twice: " + t.name_);
    // With a duplicate name the type resolved last takes the lookup entry, after the error is
    // logged.
    byName_[t.name_] = &t;
    byType_[t.cpp_] = &t;

    const TypeInfo* base = nullptr;
    // void stands for no declared base. A missing Component base is accepted without an error;
    // other missing bases are logged.
    if (t.baseCpp_ != std::type_index(typeid(void))) {
        auto it = std::find_if(types_.begin(), types_.end(), [&](auto& x) { return x->cpp_ == t.baseCpp_; });
        if (it == types_.end()) {
            if (t.baseCpp_ != std::type_index(typeid(Component)))
                log::Error("Base type of " + t.name_ + " is not registered");
        } else {
            base = it->get();
        }
    }
    if (base) {
        // The base must be complete before its lists are copied. For C from B from A, resolving C
        // first resolves B, which first resolves A, so B's lists already include A's.
        Resolve(*const_cast<TypeInfo*>(base));
        t.base_ = base;
        auto up = t.toBase_;
        for (const auto& f : base->fields_) {
            FieldDesc d = f;
            // The base's accessor expects a base pointer, which can differ in address from the
            // derived one, so the pointer is converted first. Each level of inheritance adds one
            // such wrapper.
            d.access = [up, inner = f.access](void* self) { return inner(up(self)); };
            t.fields_.push_back(std::move(d));
        }
        for (const auto& o : base->ops_) {
            OpDesc d = o;
            d.invoke = [up, inner = o.invoke](void* self, const Value& v) { inner(up(self), v); };
            t.ops_.push_back(std::move(d));
        }
    }
    // Own entries go after inherited ones; FindOp searches backwards and relies on this order.
    for (const auto& f : t.ownFields_) t.fields_.push_back(f);
    for (const auto& o : t.ownOps_) t.ops_.push_back(o);
    // Enums are looked up only now because one may be registered after the operation that uses it.
    for (auto& o : t.ops_)
        if (o.argEnumType != std::type_index(typeid(void))) o.argEnum = FindEnum(o.argEnumType);
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// For an unregistered class, falls back to the most derived registered type the object is an
// instance of. A candidate replaces the best so far only if it derives from it, so a derived match
// beats its base in either order.
const TypeInfo* TypeRegistry::FindFor(const Component& c) const {
    if (const TypeInfo* exact = Find(std::type_index(typeid(c)))) return exact;
    const TypeInfo* best = nullptr;
    for (const auto& t : types_)
        if (t->IsInstance(c) && (!best || t->DerivesFrom(*best))) best = t.get();
    return best;
}

const TypeInfo* TypeRegistry::FindFor(const PolyValue& v) const {
    if (const TypeInfo* exact = Find(std::type_index(typeid(v)))) return exact;
    const TypeInfo* best = nullptr;
    for (const auto& t : types_)
        if (t->IsInstance(v) && (!best || t->DerivesFrom(*best))) best = t.get();
    return best;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
    for (const auto& [t, e] : enums_)
        if (t == type) return e.get();
    return nullptr;
}

std::vector<const EnumInfo*> TypeRegistry::Enums() const {
    std::vector<const EnumInfo*> out;
    for (const auto& [t, e] : enums_) out.push_back(e.get());
    return out;
}

const EnumInfo* TypeRegistry::FindEnum(std::string_view name) const {
    for (const auto& [t, e] : enums_)
        if (e->Name() == name) return e.get();
    return nullptr;
}

void ReadFields(const TypeInfo& type, void* self, const nlohmann::json& j, ReadContext& ctx,
                std::initializer_list<std::string_view> reserved) {
    // Returns before AfterRead, leaving the object untouched.
    if (!j.is_object()) {
        ctx.Mismatch("an object with the fields of " + type.Name(), j);
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        const FieldDesc* f = type.FindField(key);
        // An unknown key does not stop the read; the remaining keys are still applied.
        if (!f) {
            if (!ctx.lenient) ctx.Error(type.Name() + " has no field '" + key + "'");
            continue;
        }
        ReadContext::Scope s(ctx, key);
        f->codec->Read(f->Of(self), it.value(), ctx);
    }
    // Runs once all the keys are handled. Fields absent from the JSON keep the values they had.
    type.AfterRead(self);
}

nlohmann::ordered_json WriteFields(const TypeInfo& type, const void* self) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // The ordered object keeps insertion order, so inherited fields are written first.
    for (const auto& f : type.Fields()) out[f.name] = f.codec->Write(f.Of(self));
    return out;
}

// Both pointers must be to objects of this type, since the accessors take untyped addresses.
void CopyFields(const TypeInfo& type, const void* src, void* dst, CopyContext& ctx) {
    for (const auto& f : type.Fields()) f.codec->Copy(f.Of(src), f.Of(dst), ctx);
    type.AfterRead(dst);
}

}  // namespace engine
