#pragma once
// The type registry: every component type, every plain polymorphic value type (results,
// animation elements), every configuration asset type and every plain record is described once,
// with its fields (name and type) and the operations that callback lists may call. Content
// loading, template copying, validation and the record serializer all read that description.
//
// A type describes itself from its own .cpp file:
//
//   static engine::TypeRegistration<Draggable> registration("Draggable", [](auto& t) {
//       t.Field("id", &Draggable::id);
//       t.Field("onBeginDrag", &Draggable::onBeginDrag);
//       t.Op("OnBeginDrag", &Draggable::OnBeginDrag);
//   });
//
// Base classes are named with t.template Base<PopupBase>(); their fields and operations come first.
// t.Describe("...") gives the line that `trinkit reference` shows for the type: what it does in a
// level, for the designer who writes content. Every type and enumeration has one.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

class Component;
class SceneObject;
class Object;
class ReadContext;
class CopyContext;

// Base of plain values stored by reference in lists of mixed kinds (results, animation elements).
class PolyValue {
public:
    virtual ~PolyValue() = default;
};

// The argument of an operation called from content.
using Value = std::variant<std::monostate, bool, int32_t, float, std::string>;
enum class ValueKind { None, Bool, Int, Float, String };
const char* ValueKindName(ValueKind k);

// The folder of a source file relative to the source tree ("game/gameplay/interactable"), from the
// file name that the compiler gives a registration: where a type lives is the subsystem it belongs to.
std::string SourceFolder(std::string_view file);

class EnumInfo {
public:
    EnumInfo(std::string name, std::vector<std::pair<std::string, int32_t>> values, std::string description = {},
             std::string group = {})
        : name_(std::move(name)),
          values_(std::move(values)),
          description_(std::move(description)),
          group_(std::move(group)) {}
    const std::string& Name() const { return name_; }
    const std::vector<std::pair<std::string, int32_t>>& Values() const { return values_; }
    const std::string& Description() const { return description_; }
    const std::string& Group() const { return group_; }
    const std::string* NameOf(int32_t value) const;
    bool Parse(std::string_view name, int32_t& out) const;
    bool Has(int32_t value) const { return NameOf(value) != nullptr; }

private:
    std::string name_;
    std::vector<std::pair<std::string, int32_t>> values_;
    std::string description_;
    std::string group_;
};

// What a field refers to beyond its own value, for the content reference: the registered type,
// enumeration or asset kind that a designer follows from the field to its definition.
struct FieldTarget {
    enum class Kind {
        None,       // a plain value (number, text, vector, colour)
        Object,     // an object of the tree, by its path
        Component,  // a component of the type, on the object that the path names
        Asset,      // a content file of the asset kind, by its path
        Value,      // a value of the type or one of its kinds, with a "type"
        Struct,     // an object with the fields of the type
        Enum,       // one of the enumeration's names
        Actions,    // operations of components, called in order (a callback list)
    };
    Kind kind = Kind::None;
    std::type_index type = typeid(void);
};

// How one C++ field type is read from content, written out and copied with a template.
class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    // Words for messages: "a number", "a list of integers", "a reference to SpriteRenderer".
    virtual std::string Describe() const = 0;
    // Reads the JSON value into the field; problems go to ctx (the field keeps its default).
    virtual void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const = 0;
    virtual nlohmann::ordered_json Write(const void* field) const = 0;
    virtual void Copy(const void* src, void* dst, CopyContext& ctx) const = 0;
    // What the value refers to (a list: what its elements refer to).
    virtual FieldTarget Target() const { return {}; }
};

enum class TypeCategory { Component, PolyValue, Asset, Struct, SceneObject };

struct FieldDesc {
    std::string name;
    const FieldCodec* codec = nullptr;
    std::function<void*(void*)> access;  // from the owner's self pointer to the field
    void* Of(void* self) const { return access(self); }
    const void* Of(const void* self) const { return access(const_cast<void*>(self)); }
};

struct OpDesc {
    std::string name;
    ValueKind arg = ValueKind::None;
    std::function<void(void* self, const Value& arg)> invoke;
    // An operation of two arguments (a shake's duration and magnitude): both given in content.
    ValueKind arg2 = ValueKind::None;
    std::function<void(void* self, const Value& arg, const Value& arg2)> invoke2;
    std::type_index argEnumType = typeid(void);
    const EnumInfo* argEnum = nullptr;  // an integer argument that content names by enum value
};

class TypeInfo {
public:
    const std::string& Name() const { return name_; }
    // One line for the reference: what the type does in a level.
    const std::string& Description() const { return description_; }
    // The source folder of its registration (SourceFolder).
    const std::string& Group() const { return group_; }
    TypeCategory Category() const { return category_; }
    bool IsComponent() const { return category_ == TypeCategory::Component; }
    bool IsAbstract() const { return abstract_; }
    std::type_index CppType() const { return cpp_; }
    const TypeInfo* Base() const { return base_; }
    bool DerivesFrom(const TypeInfo& other) const;

    // Fields and operations of the type, those of its bases first.
    const std::vector<FieldDesc>& Fields() const { return fields_; }
    const FieldDesc* FindField(std::string_view name) const;
    const std::vector<OpDesc>& Ops() const { return ops_; }
    const OpDesc* FindOp(std::string_view name) const;

    bool IsInstance(const Component& c) const { return isComponent_ && isComponent_(c); }
    bool IsInstance(const PolyValue& v) const { return isPoly_ && isPoly_(v); }
    std::unique_ptr<Component> CreateComponent() const;
    std::unique_ptr<PolyValue> CreatePoly() const;
    std::shared_ptr<Asset> CreateAsset() const;
    bool CanCreate() const { return !abstract_ && (createComponent_ || createPoly_ || createAsset_ || createStruct_); }
    void* SelfOf(Component& c) const { return selfFromComponent_(c); }
    void* SelfOf(PolyValue& v) const { return selfFromPoly_(v); }
    void* SelfOf(Asset& a) const { return selfFromAsset_(a); }
    // The fields of a newly made object of the type, as content writes them; null when the type
    // cannot be made on its own (abstract, or no default constructor).
    nlohmann::ordered_json WriteDefaults() const { return writeDefaults_ ? writeDefaults_() : nullptr; }
    // Called after a struct or asset has been read or copied (rebuilds derived state).
    void AfterRead(void* self) const {
        if (afterRead_) afterRead_(self);
    }

private:
    template <class T>
    friend class TypeBuilder;
    friend class TypeRegistry;

    std::string name_;
    std::string description_;
    std::string group_;
    TypeCategory category_ = TypeCategory::Struct;
    std::type_index cpp_ = typeid(void);
    bool abstract_ = false;
    const TypeInfo* base_ = nullptr;
    std::type_index baseCpp_ = typeid(void);
    std::function<void*(void*)> toBase_;  // self of this type -> self of the base
    std::vector<FieldDesc> ownFields_, fields_;
    std::vector<OpDesc> ownOps_, ops_;
    std::function<bool(const Component&)> isComponent_;
    std::function<bool(const PolyValue&)> isPoly_;
    std::function<std::unique_ptr<Component>()> createComponent_;
    std::function<std::unique_ptr<PolyValue>()> createPoly_;
    std::function<std::shared_ptr<Asset>()> createAsset_;
    std::function<bool()> createStruct_;  // set when the struct is default constructible
    std::function<void*(Component&)> selfFromComponent_;
    std::function<void*(PolyValue&)> selfFromPoly_;
    std::function<void*(Asset&)> selfFromAsset_;
    std::function<void(void*)> afterRead_;
    std::function<nlohmann::ordered_json()> writeDefaults_;
    bool resolved_ = false;
};

class TypeRegistry {
public:
    // The registry of this process, built from every registration on first use.
    static TypeRegistry& Get();

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T>
    const TypeInfo* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    // The registered type of a component (its most derived registered class).
    const TypeInfo* FindFor(const Component& c) const;
    const TypeInfo* FindFor(const PolyValue& v) const;
    const EnumInfo* FindEnum(std::type_index type) const;
    const EnumInfo* FindEnum(std::string_view name) const;
    const std::vector<std::unique_ptr<TypeInfo>>& Types() const { return types_; }
    std::vector<const EnumInfo*> Enums() const;

    // Registrations made from static initialisers land here before the registry is built.
    using Describer = std::function<void(TypeRegistry&)>;
    static void AddPending(Describer d);
    TypeInfo& Add(std::unique_ptr<TypeInfo> t);
    void AddEnum(std::type_index type, std::unique_ptr<EnumInfo> e);
    void Build();

private:
    TypeRegistry() = default;
    void Resolve(TypeInfo& t);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::pair<std::type_index, std::unique_ptr<EnumInfo>>> enums_;
};

template <class T>
const FieldCodec& CodecFor();

// Reads the members of a JSON object into the fields of `self` (an object of `type`). Members
// named in `reserved` are skipped; any other unknown member is a problem (a warning when lenient).
void ReadFields(const TypeInfo& type, void* self, const nlohmann::json& j, ReadContext& ctx,
                std::initializer_list<std::string_view> reserved = {});
nlohmann::ordered_json WriteFields(const TypeInfo& type, const void* self);
void CopyFields(const TypeInfo& type, const void* src, void* dst, CopyContext& ctx);

template <class T>
constexpr ValueKind ValueKindOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) return ValueKind::Bool;
    else if constexpr (std::is_enum_v<U> || std::is_integral_v<U>) return ValueKind::Int;
    else if constexpr (std::is_floating_point_v<U>) return ValueKind::Float;
    else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>)
        return ValueKind::String;
    else static_assert(sizeof(U) == 0, "operations take no argument, or a bool, number, enum or text");
}

template <class T>
decltype(auto) ValueAs(const Value& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) return std::get<bool>(v);
    else if constexpr (std::is_enum_v<U>) return static_cast<U>(std::get<int32_t>(v));
    else if constexpr (std::is_integral_v<U>) return static_cast<U>(std::get<int32_t>(v));
    else if constexpr (std::is_floating_point_v<U>) return static_cast<U>(std::get<float>(v));
    else return std::string(std::get<std::string>(v));
}

template <class E>
const EnumInfo* EnumInfoOf() {
    return TypeRegistry::Get().FindEnum(std::type_index(typeid(E)));
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class C, class M>
    TypeBuilder& Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the type or one of its bases");
        const FieldCodec* codec = &CodecFor<M>();
        info_.ownFields_.push_back(
            {std::move(name), codec, [member](void* self) -> void* {
                 return &(static_cast<C*>(static_cast<T*>(self))->*member);
             }});
        return *this;
    }

    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.baseCpp_ = std::type_index(typeid(B));
        info_.toBase_ = [](void* self) -> void* { return static_cast<B*>(static_cast<T*>(self)); };
        return *this;
    }

    template <class C>
    TypeBuilder& Op(std::string name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        info_.ownOps_.push_back({std::move(name), ValueKind::None, [fn](void* self, const Value&) {
                                     (static_cast<C*>(static_cast<T*>(self))->*fn)();
                                 }});
        return *this;
    }

    template <class C, class A>
    TypeBuilder& Op(std::string name, void (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using U = std::remove_cvref_t<A>;
        OpDesc op{std::move(name), ValueKindOf<U>(), [fn](void* self, const Value& v) {
                      (static_cast<C*>(static_cast<T*>(self))->*fn)(ValueAs<U>(v));
                  }};
        if constexpr (std::is_enum_v<U>) op.argEnumType = std::type_index(typeid(U));
        info_.ownOps_.push_back(std::move(op));
        return *this;
    }

    template <class C, class A, class B>
    TypeBuilder& Op(std::string name, void (C::*fn)(A, B)) {
        static_assert(std::is_base_of_v<C, T>);
        using U = std::remove_cvref_t<A>;
        using W = std::remove_cvref_t<B>;
        static_assert(!std::is_enum_v<U> && !std::is_enum_v<W>);
        OpDesc op{std::move(name), ValueKindOf<U>(), nullptr};
        op.arg2 = ValueKindOf<W>();
        op.invoke2 = [fn](void* self, const Value& a, const Value& b) {
            (static_cast<C*>(static_cast<T*>(self))->*fn)(ValueAs<U>(a), ValueAs<W>(b));
        };
        info_.ownOps_.push_back(std::move(op));
        return *this;
    }

    // An operation given as a free function of the object (for setters and the like).
    template <class A>
    TypeBuilder& Op(std::string name, void (*fn)(T&, A)) {
        using U = std::remove_cvref_t<A>;
        OpDesc op{std::move(name), ValueKindOf<U>(), [fn](void* self, const Value& v) {
                      fn(*static_cast<T*>(self), ValueAs<U>(v));
                  }};
        if constexpr (std::is_enum_v<U>) op.argEnumType = std::type_index(typeid(U));
        info_.ownOps_.push_back(std::move(op));
        return *this;
    }

    TypeBuilder& Describe(std::string line) {
        info_.description_ = std::move(line);
        return *this;
    }

    TypeBuilder& Abstract() {
        info_.abstract_ = true;
        return *this;
    }

    // Called after the type has been read from content or copied with a template.
    TypeBuilder& AfterRead(void (T::*fn)()) {
        info_.afterRead_ = [fn](void* self) { (static_cast<T*>(self)->*fn)(); };
        return *this;
    }

    // Sets what the registry itself knows of T: its name, kind and how to make one.
    void Init(std::string name, std::string group) {
        info_.name_ = std::move(name);
        info_.group_ = std::move(group);
        info_.cpp_ = std::type_index(typeid(T));
        if constexpr (std::is_polymorphic_v<T>) info_.abstract_ = std::is_abstract_v<T>;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info_.writeDefaults_ = [&info = info_] {
                if (info.abstract_) return nlohmann::ordered_json();
                const T fresh{};
                return WriteFields(info, &fresh);
            };
        }
        if constexpr (std::is_base_of_v<Component, T>) {
            info_.category_ = TypeCategory::Component;
            if constexpr (!std::is_same_v<T, Component>) {
                // Every component inherits the operations of Component unless it names another base.
                // Component is only declared here: its typeid must depend on T, or clang checks it
                // where the template is written, before Component is complete.
                using Base = std::conditional_t<std::is_base_of_v<Component, T>, Component, void>;
                info_.baseCpp_ = std::type_index(typeid(Base));
                info_.toBase_ = [](void* self) -> void* { return static_cast<Component*>(static_cast<T*>(self)); };
            }
            info_.isComponent_ = [](const Component& c) {
                if constexpr (std::is_same_v<T, Component>) {
                    (void)c;
                    return true;
                } else {
                    return dynamic_cast<const T*>(&c) != nullptr;
                }
            };
            info_.selfFromComponent_ = [](Component& c) -> void* { return static_cast<T*>(&c); };
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                info_.createComponent_ = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        } else if constexpr (std::is_base_of_v<PolyValue, T>) {
            info_.category_ = TypeCategory::PolyValue;
            info_.isPoly_ = [](const PolyValue& v) { return dynamic_cast<const T*>(&v) != nullptr; };
            info_.selfFromPoly_ = [](PolyValue& v) -> void* { return static_cast<T*>(&v); };
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                info_.createPoly_ = [] { return std::unique_ptr<PolyValue>(std::make_unique<T>()); };
        } else if constexpr (std::is_base_of_v<Asset, T>) {
            info_.category_ = TypeCategory::Asset;
            info_.selfFromAsset_ = [](Asset& a) -> void* { return static_cast<T*>(&a); };
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                info_.createAsset_ = [] { return std::shared_ptr<Asset>(std::make_shared<T>()); };
        } else if constexpr (std::is_same_v<T, SceneObject>) {
            info_.category_ = TypeCategory::SceneObject;
        } else {
            info_.category_ = TypeCategory::Struct;
            if constexpr (std::is_default_constructible_v<T>) info_.createStruct_ = [] { return true; };
        }
    }

private:
    TypeInfo& info_;
};

template <class T>
class TypeRegistration {
public:
    TypeRegistration(std::string name, std::function<void(TypeBuilder<T>&)> describe,
                     const char* file = __builtin_FILE()) {
        TypeRegistry::AddPending([name = std::move(name), describe = std::move(describe),
                                  group = SourceFolder(file)](TypeRegistry& r) {
            TypeInfo& info = r.Add(std::make_unique<TypeInfo>());
            TypeBuilder<T> b(info);
            b.Init(name, group);
            if (describe) describe(b);
        });
    }
};

template <class E>
class EnumRegistration {
public:
    // `description`: the line of the reference, what the choice means in a level.
    EnumRegistration(std::string name, std::vector<std::pair<std::string, int32_t>> values,
                     std::string description = {}, const char* file = __builtin_FILE()) {
        static_assert(std::is_enum_v<E>);
        TypeRegistry::AddPending([name = std::move(name), values = std::move(values),
                                  description = std::move(description), group = SourceFolder(file)](TypeRegistry& r) {
            r.AddEnum(std::type_index(typeid(E)), std::make_unique<EnumInfo>(name, values, description, group));
        });
    }
};

// The value name of an enumeration value ("Internet"), or its number when it has no name.
template <class E>
std::string EnumName(E value) {
    const EnumInfo* info = EnumInfoOf<E>();
    int32_t v = static_cast<int32_t>(value);
    if (info)
        if (const std::string* n = info->NameOf(v)) return *n;
    return std::to_string(v);
}

template <class E>
bool EnumParse(std::string_view name, E& out) {
    const EnumInfo* info = EnumInfoOf<E>();
    int32_t v = 0;
    if (!info || !info->Parse(name, v)) return false;
    out = static_cast<E>(v);
    return true;
}

}  // namespace engine

#include "engine/core/codecs.h"  // IWYU pragma: export
