#pragma once
// Field codecs: how each C++ field type is read from content JSON, written out and copied when a
// template is copied. CodecFor<T>() picks the codec for a field type; a type can bring its own
// by specialising CustomCodec<T>.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class SceneObject;
class Component;
class Asset;
class TypeInfo;
class FieldCodec;
class PolyValue;
class EnumInfo;

// One problem found in content: where it is and what is wrong.
struct ContentProblem {
    LogLevel level = LogLevel::Error;
    std::string file;
    std::string jsonPath;  // "components[2].onReachReceiver[0].target"
    std::string message;
    // On the line that ends a file's list (see kMaxProblemsPerFile): how many problems it counts.
    size_t leftOut = 0;
    std::string ToString() const;
};

// A file with more problems than this lists the first ones and then says how many more it has:
// a designer reads the first few anyway, and a damaged file of thousands of wrong entries is
// reported in no time.
inline constexpr size_t kMaxProblemsPerFile = 100;
// The words of the last line of a file's list, which counts `leftOut` problems ("and 19310 more
// problems in this file (the first 100 are listed)"); the line is an error when any of them is one.
std::string LeftOutMessage(size_t leftOut);

// What a codec needs while reading: where it is (for messages) and how to resolve references.
class ReadContext {
public:
    explicit ReadContext(std::string file) : file_(std::move(file)) {}
    virtual ~ReadContext() = default;

    void Error(std::string message);
    void Warning(std::string message);
    // "expected a number, found a text "abc""
    void Mismatch(const std::string& expected, const nlohmann::json& found);
    const std::vector<ContentProblem>& Problems() const { return problems_; }
    std::vector<ContentProblem>& Problems() { return problems_; }
    bool HasErrors() const;
    // Every problem reported so far, the ones left out of Problems() included: a reader that
    // compares it before and after a read knows whether that read found a problem.
    size_t Reported() const { return reported_; }
    const std::string& File() const { return file_; }
    std::string Path() const;
    // The current position as segments, to come back to it later.
    const std::vector<std::string>& PathSegments() const { return path_; }
    void SetPathSegments(std::vector<std::string> segments) { path_ = std::move(segments); }

    class Scope {
    public:
        Scope(ReadContext& ctx, std::string_view key);
        Scope(ReadContext& ctx, size_t index);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& ctx_;
    };

    // The object that a path names (relative to the content's root), or null.
    virtual SceneObject* ResolveObject(std::string_view path);
    // The asset that a content path names, loaded as the given type, or null (with a problem).
    virtual std::shared_ptr<Asset> LoadAsset(std::string_view path, std::type_index type);
    // Reading a plain record (not content): a wrong value is a warning and the field keeps its default.
    bool lenient = false;

private:
    // True when the file has kMaxProblemsPerFile problems already: the problem is only counted,
    // in a last line that says how many were left out (an error when any of them is one).
    bool LeaveOut(LogLevel level);

    std::string file_;
    std::vector<std::string> path_;
    std::vector<ContentProblem> problems_;
    size_t reported_ = 0;
    size_t leftOut_ = 0;
    size_t summaryAt_ = 0;
};

// Maps the objects of a template to their copies while copying fields.
class CopyContext {
public:
    std::unordered_map<const Object*, Object*> map;
    Object* Map(const Object* src) const {
        auto it = map.find(src);
        return it == map.end() ? const_cast<Object*>(src) : it->second;
    }
};

std::string DescribeJson(const nlohmann::json& j);

// The deepest nesting of lists and objects that content and saved records may have: far above
// any real file (an object tree of 256 levels fits), and low enough that nothing that walks a
// value, or the object tree built from it, can run out of stack on a damaged or hostile file.
inline constexpr int kMaxJsonDepth = 512;

// Parses JSON text. Nothing, with the reason in `error` ("not valid JSON: ...", "nested more than
// 512 levels deep (line 7)"), when the text is not JSON or nests deeper than kMaxJsonDepth.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error = nullptr);

// A JSON number as a float. False for anything else and for numbers that a float cannot hold:
// 1e39 would turn into infinity, and into NaN in the first sum that takes it.
bool JsonToFloat(const nlohmann::json& j, float& out);
// The same with the problem reported in ctx; `out` keeps its value then.
bool ReadFloat(const nlohmann::json& j, float& out, ReadContext& ctx);

template <class T>
struct CustomCodec;  // specialise with `static const FieldCodec& Get();`

template <class T>
const FieldCodec& CodecFor();

// ---- codecs of the basic kinds -------------------------------------------------------------

const FieldCodec& BoolCodec();
const FieldCodec& Int32Codec();
const FieldCodec& Int64Codec();
const FieldCodec& FloatCodec();
const FieldCodec& DoubleCodec();
const FieldCodec& StringCodec();
const FieldCodec& Vec2Codec();
const FieldCodec& Vec3Codec();
const FieldCodec& ColorCodec();
const FieldCodec& QuatCodec();
const FieldCodec& EnumCodec(std::type_index type);
const FieldCodec& StructCodec(std::type_index type);

}  // namespace engine

#include "engine/core/reflect.h"

namespace engine {

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsUnique : std::false_type {};
template <class T>
struct IsUnique<std::unique_ptr<T>> : std::true_type {
    using Element = T;
};

// Resolves a reference path to a T on the named object.
SceneObject* ResolveRefObject(const nlohmann::json& j, ReadContext& ctx, bool& empty);
std::string RegisteredName(std::type_index type, const char* fallback);
std::shared_ptr<Asset> ReadAssetPath(const nlohmann::json& j, ReadContext& ctx, std::type_index type, bool& empty);
nlohmann::ordered_json WriteObjectPath(const Object* o);
nlohmann::ordered_json WriteAssetPath(const Asset* a);
std::unique_ptr<PolyValue> ReadPoly(const nlohmann::json& j, ReadContext& ctx, std::type_index base);
std::unique_ptr<PolyValue> CopyPoly(const PolyValue& src, CopyContext& ctx);
nlohmann::ordered_json WritePoly(const PolyValue* v);
Object* AsObject(SceneObject* o);
template <class T>
T* ComponentOn(SceneObject* o);
}  // namespace detail

template <class T>
class RefCodec final : public FieldCodec {
public:
    std::string Describe() const override {
        if constexpr (std::is_same_v<T, SceneObject>) return "a reference to an object";
        else return "a reference to " + detail::RegisteredName(typeid(T), "a component");
    }
    void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const override {
        auto& ref = *static_cast<Ref<T>*>(field);
        bool empty = false;
        SceneObject* o = detail::ResolveRefObject(j, ctx, empty);
        if (empty || !o) {
            ref.Reset();
            return;
        }
        if constexpr (std::is_same_v<T, SceneObject>) {
            ref = o;
        } else {
            T* c = detail::ComponentOn<T>(o);
            if (!c) {
                ctx.Error("the object '" + j.get<std::string>() + "' has no " +
                          detail::RegisteredName(typeid(T), "such component"));
                ref.Reset();
                return;
            }
            ref = c;
        }
    }
    nlohmann::ordered_json Write(const void* field) const override {
        return detail::WriteObjectPath(static_cast<const Ref<T>*>(field)->Get());
    }
    FieldTarget Target() const override {
        if constexpr (std::is_same_v<T, SceneObject>) return {FieldTarget::Kind::Object};
        else return {FieldTarget::Kind::Component, typeid(T)};
    }
    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        const auto& s = *static_cast<const Ref<T>*>(src);
        auto& d = *static_cast<Ref<T>*>(dst);
        T* p = s.Get();
        if (!p) {
            d.Reset();
            return;
        }
        Object* mapped = ctx.Map(static_cast<const Object*>(p));
        d = static_cast<T*>(mapped);
    }
};

template <class T>
class AssetCodec final : public FieldCodec {
public:
    std::string Describe() const override {
        return "a path to " + detail::RegisteredName(typeid(T), "an asset");
    }
    void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const override {
        auto& ptr = *static_cast<std::shared_ptr<T>*>(field);
        bool empty = false;
        auto a = detail::ReadAssetPath(j, ctx, typeid(T), empty);
        ptr = std::dynamic_pointer_cast<T>(a);
    }
    nlohmann::ordered_json Write(const void* field) const override {
        return detail::WriteAssetPath(static_cast<const std::shared_ptr<T>*>(field)->get());
    }
    FieldTarget Target() const override { return {FieldTarget::Kind::Asset, typeid(T)}; }
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<std::shared_ptr<T>*>(dst) = *static_cast<const std::shared_ptr<T>*>(src);
    }
};

template <class T>
class ListCodec final : public FieldCodec {
public:
    std::string Describe() const override { return "a list of " + CodecFor<T>().Describe(); }
    FieldTarget Target() const override { return CodecFor<T>().Target(); }
    void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const override {
        auto& list = *static_cast<std::vector<T>*>(field);
        if (!j.is_array()) {
            ctx.Mismatch(Describe(), j);
            return;
        }
        list.clear();
        list.resize(j.size());
        const FieldCodec& element = CodecFor<T>();
        for (size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope s(ctx, i);
            element.Read(&list[i], j[i], ctx);
        }
    }
    nlohmann::ordered_json Write(const void* field) const override {
        const auto& list = *static_cast<const std::vector<T>*>(field);
        auto out = nlohmann::ordered_json::array();
        for (const auto& e : list) out.push_back(CodecFor<T>().Write(&e));
        return out;
    }
    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        const auto& s = *static_cast<const std::vector<T>*>(src);
        auto& d = *static_cast<std::vector<T>*>(dst);
        d.clear();
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) CodecFor<T>().Copy(&s[i], &d[i], ctx);
    }
};

// A polymorphic value stored by reference: JSON {"type": "FadeSpriteRenderer", ...fields}.
template <class B>
class PolyCodec final : public FieldCodec {
public:
    std::string Describe() const override { return detail::RegisteredName(typeid(B), "a value") + " (with a \"type\")"; }
    void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const override {
        auto& ptr = *static_cast<std::unique_ptr<B>*>(field);
        std::unique_ptr<PolyValue> v = detail::ReadPoly(j, ctx, typeid(B));
        ptr.reset(v ? dynamic_cast<B*>(v.release()) : nullptr);
    }
    nlohmann::ordered_json Write(const void* field) const override {
        return detail::WritePoly(static_cast<const std::unique_ptr<B>*>(field)->get());
    }
    FieldTarget Target() const override { return {FieldTarget::Kind::Value, typeid(B)}; }
    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        const auto& s = *static_cast<const std::unique_ptr<B>*>(src);
        auto& d = *static_cast<std::unique_ptr<B>*>(dst);
        if (!s) {
            d.reset();
            return;
        }
        std::unique_ptr<PolyValue> v = detail::CopyPoly(*s, ctx);
        d.reset(v ? dynamic_cast<B*>(v.release()) : nullptr);
    }
};

template <class T>
const FieldCodec& CodecFor() {
    using U = std::remove_cv_t<T>;
    if constexpr (requires { CustomCodec<U>::Get(); }) {
        return CustomCodec<U>::Get();
    } else if constexpr (std::is_same_v<U, bool>) {
        return BoolCodec();
    } else if constexpr (std::is_enum_v<U>) {
        static_assert(sizeof(U) == 4, "enumerations stored in content are 32-bit");
        return EnumCodec(typeid(U));
    } else if constexpr (std::is_same_v<U, int32_t>) {
        return Int32Codec();
    } else if constexpr (std::is_same_v<U, int64_t>) {
        return Int64Codec();
    } else if constexpr (std::is_same_v<U, float>) {
        return FloatCodec();
    } else if constexpr (std::is_same_v<U, double>) {
        return DoubleCodec();
    } else if constexpr (std::is_same_v<U, std::string>) {
        return StringCodec();
    } else if constexpr (std::is_same_v<U, Vec2>) {
        return Vec2Codec();
    } else if constexpr (std::is_same_v<U, Vec3>) {
        return Vec3Codec();
    } else if constexpr (std::is_same_v<U, Color>) {
        return ColorCodec();
    } else if constexpr (std::is_same_v<U, Quat>) {
        return QuatCodec();
    } else if constexpr (detail::IsRef<U>::value) {
        static const RefCodec<typename detail::IsRef<U>::Target> codec;
        return codec;
    } else if constexpr (detail::IsVector<U>::value) {
        static const ListCodec<typename detail::IsVector<U>::Element> codec;
        return codec;
    } else if constexpr (detail::IsShared<U>::value) {
        static_assert(std::is_base_of_v<Asset, typename detail::IsShared<U>::Element>,
                      "shared pointers in content are asset references");
        static const AssetCodec<typename detail::IsShared<U>::Element> codec;
        return codec;
    } else if constexpr (detail::IsUnique<U>::value) {
        static_assert(std::is_base_of_v<PolyValue, typename detail::IsUnique<U>::Element>,
                      "unique pointers in content hold polymorphic values");
        static const PolyCodec<typename detail::IsUnique<U>::Element> codec;
        return codec;
    } else if constexpr (std::is_class_v<U> && std::is_default_constructible_v<U>) {
        return StructCodec(typeid(U));
    } else {
        static_assert(sizeof(U) == 0, "no codec for this field type");
    }
}

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine::detail {
template <class T>
T* ComponentOn(SceneObject* o) {
    return o ? o->GetComponent<T>() : nullptr;
}
}  // namespace engine::detail
