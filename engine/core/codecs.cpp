/*
 * Converts single values between JSON and memory and collects the problems met on the way. A codec
 * gets an untyped pointer to the field and a ReadContext; input that does not fit is reported to
 * the context with its JSON path, not thrown, and basic and enumeration fields then keep the value
 * they had. Codecs are shared objects made on first use. Those for enumerations and structs look
 * their type up in the registry at each use, so they can be created before the type is registered.
 * The functions in `detail` do the same work for references to objects and assets and for values
 * whose "type" member picks their class.
 */
#include "engine/core/codecs.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace engine {

// Parts that are empty are left out. With all of them the text reads like "a.json: parts[2].x:
// warning: message"; an error carries no such word.
std::string ContentProblem::ToString() const {
    std::string s;
    if (!file.empty()) s += file + ": ";
    if (!jsonPath.empty()) s += jsonPath + ": ";
    if (level == LogLevel::Warning) s += "warning: ";
    s += message;
    return s;
}

std::string LeftOutMessage(size_t leftOut) {
    return "and " + std::to_string(leftOut) + " more problems in this file (the first " +
           std::to_string(kMaxProblemsPerFile) + " are listed)";
}

// Decides, before a problem is added, whether it is listed (false) or just counted in a summary
// entry (true). The first kMaxProblemsPerFile are listed; the next one creates the summary with a
// count of 1, and later ones raise that count in place.
bool ReadContext::LeaveOut(LogLevel level) {
    ++reported_;
    // The list was taken away (a nested context hands its problems on): it starts again.
    if (leftOut_ > 0 && summaryAt_ >= problems_.size()) leftOut_ = 0;
    // Once a summary exists, further problems go into it, so the list stays at the limit plus that
    // one entry.
    if (leftOut_ == 0 && problems_.size() < kMaxProblemsPerFile) return false;
    if (leftOut_++ == 0) {
        // An index is kept, not a pointer, because the vector may move its entries when it grows.
        summaryAt_ = problems_.size();
        problems_.push_back({level, file_, "", ""});
    }
    ContentProblem& summary = problems_[summaryAt_];
    summary.leftOut = leftOut_;
    // One error among the problems left out makes the summary an error. Otherwise HasErrors would
    // miss it when all the listed ones are warnings.
    if (level == LogLevel::Error) summary.level = LogLevel::Error;
    summary.message = LeftOutMessage(leftOut_);
    return true;
}

// In a lenient context the problem is recorded as a warning, so it does not make HasErrors true.
void ReadContext::Error(std::string message) {
    const LogLevel level = lenient ? LogLevel::Warning : LogLevel::Error;
    if (LeaveOut(level)) return;
    problems_.push_back({level, file_, Path(), std::move(message)});
}

void ReadContext::Warning(std::string message) {
    if (LeaveOut(LogLevel::Warning)) return;
    problems_.push_back({LogLevel::Warning, file_, Path(), std::move(message)});
}

// Follows the same level rule as Error. A typical text is: expected a number, found the text
// "abc".
void ReadContext::Mismatch(const std::string& expected, const nlohmann::json& found) {
    const LogLevel level = lenient ? LogLevel::Warning : LogLevel::Error;
    if (LeaveOut(level)) return;
    problems_.push_back({level, file_, Path(), "expected " + expected + ", found " + DescribeJson(found)});
}

bool ReadContext::HasErrors() const {
    for (const auto& p : problems_)
        if (p.level == LogLevel::Error) return true;
    return false;
}

// Joins the parts held by the open Scopes: "parts", "[2]" and "x" give "parts[2].x". An index
// follows without a dot, and the first part has none before it.
std::string ReadContext::Path() const {
    std::string out;
    for (const auto& p : path_) {
        if (!p.empty() && p[0] == '[') {
            out += p;
        } else {
            if (!out.empty()) out += '.';
            out += p;
        }
    }
    return out;
}

ReadContext::Scope::Scope(ReadContext& ctx, std::string_view key) : ctx_(ctx) { ctx.path_.emplace_back(key); }
ReadContext::Scope::Scope(ReadContext& ctx, size_t index) : ctx_(ctx) {
    ctx.path_.push_back("[" + std::to_string(index) + "]");
}
// Removes the last part, whichever it is, so Scopes must end in the reverse order of their
// creation, as local variables do.
ReadContext::Scope::~Scope() { ctx_.path_.pop_back(); }

// This version has no scene to search, so any object reference is an error. Null tells the caller
// that nothing was found.
SceneObject* ReadContext::ResolveObject(std::string_view) {
    Error("references to objects are not possible here");
    return nullptr;
}

std::shared_ptr<Asset> ReadContext::LoadAsset(std::string_view, std::type_index) {
    Error("references to assets are not possible here");
    return nullptr;
}

// A short form of a value for messages. Lists show just their length and objects just their kind,
// so that a large value does not fill the log.
std::string DescribeJson(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "nothing (null)";
        case nlohmann::json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return "the number " + j.dump();
        case nlohmann::json::value_t::string: {
            std::string t = j.get<std::string>();
            // Long texts are cut after 40 bytes and marked with dots.
            if (t.size() > 40) t = t.substr(0, 40) + "...";
            return "the text \"" + t + "\"";
        }
        case nlohmann::json::value_t::array: return "a list of " + std::to_string(j.size());
        case nlohmann::json::value_t::object: return "an object";
        default: return "an unreadable value";
    }
}

namespace {

// Where `text` first nests lists and objects deeper than kMaxJsonDepth: its line, or 0. A scan of
// the brackets outside strings, so that such a text is refused before anything is built from it.
size_t LineNestedTooDeep(std::string_view text) {
    int depth = 0;
    size_t line = 1;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') ++line;
        if (inString) {
            // Skips the character after a backslash, so that an escaped quote does not end the
            // string and expose brackets that are part of the text.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The depth is raised before the comparison, so a nesting of exactly kMaxJsonDepth
            // still passes.
            if (++depth > kMaxJsonDepth) return line;
        } else if (c == ']' || c == '}') {
            // Surplus closing brackets can take the depth below zero. That does no harm, because
            // the parser refuses such a text at that point.
            --depth;
        }
    }
    return 0;
}

// The first number in a value (the value itself, or one of its elements or members) that a float
// cannot hold, or null.
const nlohmann::json* NumberBeyondFloat(const nlohmann::json& j) {
    // True just for numbers that do not fit; a text or an object is not "beyond" but a plain
    // mismatch, which the caller reports differently.
    auto beyond = [](const nlohmann::json& v) {
        float f = 0;
        return v.is_number() && !JsonToFloat(v, f);
    };
    // Looking one level down is enough for vectors, colours and rotations, whose numbers lie
    // directly in a list or object. The pointer returned leads into `j` and is valid as long as
    // that is.
    if (beyond(j)) return &j;
    if (j.is_array() || j.is_object())
        for (const auto& v : j)
            if (beyond(v)) return &v;
    return nullptr;
}

void OutOfFloatRange(const nlohmann::json& number, ReadContext& ctx) {
    ctx.Error("the number " + number.dump() + " is out of range (numbers here lie between -3.4e38 and 3.4e38)");
}

// Values made of floats: a number out of range is named as such rather than as a mismatch.
template <class T>
constexpr bool kMadeOfFloats = std::is_same_v<T, float> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> ||
                               std::is_same_v<T, Color> || std::is_same_v<T, Quat>;

// A codec for a value that copies by plain assignment, made from a description and two functions.
// The read function returns false for input that does not fit; the reporting is done here, in one
// place for all such types.
template <class T>
class BasicCodec final : public FieldCodec {
public:
    using ReadFn = bool (*)(const nlohmann::json&, T&);
    using WriteFn = nlohmann::ordered_json (*)(const T&);
    BasicCodec(const char* describe, ReadFn read, WriteFn write) : describe_(describe), read_(read), write_(write) {}
    std::string Describe() const override { return describe_; }
    void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const override {
        // Read into a temporary first: a read function may fail halfway, and the field must then
        // keep its old value.
        T value{};
        if (read_(j, value)) {
            *static_cast<T*>(field) = value;
            return;
        }
        // For a vector given as [0, 1e39, 0] this names 1e39 as out of range, where the mismatch
        // would merely say that a list of 3 was found. An integer field gets the mismatch even for
        // such a number.
        const nlohmann::json* beyond = kMadeOfFloats<T> ? NumberBeyondFloat(j) : nullptr;
        if (beyond) {
            OutOfFloatRange(*beyond, ctx);
        } else {
            ctx.Mismatch(describe_, j);
        }
    }
    nlohmann::ordered_json Write(const void* field) const override { return write_(*static_cast<const T*>(field)); }
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<T*>(dst) = *static_cast<const T*>(src);
    }

private:
    const char* describe_;
    ReadFn read_;
    WriteFn write_;
};

// `out` needs room for `max` numbers. With fewer in the list the remaining places keep what the
// caller put there, which is how defaults such as an alpha of 1 work. After a failure `out` may be
// partly filled and must not be used.
bool ReadNumbers(const nlohmann::json& j, float* out, size_t min, size_t max) {
    if (!j.is_array() || j.size() < min || j.size() > max) return false;
    for (size_t i = 0; i < j.size(); ++i)
        if (!JsonToFloat(j[i], out[i])) return false;
    return true;
}

// Gives 0 to 15 for a hex digit of either case ('b' gives 11) and -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes "#RRGGBB" (7 characters) or "#RRGGBBAA" (9). The colour is assigned after all digits have
// been checked, so a bad one leaves it unchanged.
bool ReadHexColor(const std::string& s, Color& c) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float ch[4] = {1, 1, 1, 1};
    // With 7 characters the loop runs (7 - 1) / 2 = 3 times and alpha stays 1. The pair "80" gives
    // 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    c = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

// Handles enumeration fields through int32_t pointers, so a field given to it must have the size
// and representation of an int32_t.
class EnumCodecImpl final : public FieldCodec {
public:
    explicit EnumCodecImpl(std::type_index type) : type_(type) {}
    const EnumInfo* Info() const { return TypeRegistry::Get().FindEnum(type_); }
    std::string Describe() const override {
        const EnumInfo* e = Info();
        if (!e) return "an enumeration value";
        std::string names;
        for (const auto& [n, v] : e->Values()) names += (names.empty() ? "" : ", ") + n;
        return "one of " + names;
    }
    void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const override {
        const EnumInfo* e = Info();
        int32_t v = 0;
        // A name or a number is accepted if the enumeration knows it. While the type is not
        // registered, any value is reported as a mismatch.
        if (j.is_string() && e && e->Parse(j.get<std::string>(), v)) {
            *static_cast<int32_t*>(field) = v;
        } else if (j.is_number_integer() && e && e->Has(j.get<int32_t>())) {
            *static_cast<int32_t*>(field) = j.get<int32_t>();
        } else {
            ctx.Mismatch(Describe(), j);
        }
    }
    nlohmann::ordered_json Write(const void* field) const override {
        int32_t v = *static_cast<const int32_t*>(field);
        // Written by name where there is one; a value without a name, or of an unregistered type,
        // is written as its number.
        if (const EnumInfo* e = Info())
            if (const std::string* n = e->NameOf(v)) return *n;
        return v;
    }
    void Copy(const void* src, void* dst, CopyContext&) const override {
        *static_cast<int32_t*>(dst) = *static_cast<const int32_t*>(src);
    }
    FieldTarget Target() const override { return {FieldTarget::Kind::Enum, type_}; }

private:
    std::type_index type_;
};

// Passes a nested object on to ReadFields, WriteFields and CopyFields with the registered
// description of its type. If the type is not registered, reading reports an error, writing gives
// null and copying leaves the destination alone.
class StructCodecImpl final : public FieldCodec {
public:
    explicit StructCodecImpl(std::type_index type) : type_(type) {}
    const TypeInfo* Info() const { return TypeRegistry::Get().Find(type_); }
    std::string Describe() const override {
        const TypeInfo* t = Info();
        return t ? "an object with the fields of " + t->Name() : std::string("an unregistered value");
    }
    void Read(void* field, const nlohmann::json& j, ReadContext& ctx) const override {
        const TypeInfo* t = Info();
        if (!t) {
            ctx.Error(std::string("the value type ") + type_.name() + " is not registered");
            return;
        }
        ReadFields(*t, field, j, ctx);
    }
    nlohmann::ordered_json Write(const void* field) const override {
        const TypeInfo* t = Info();
        return t ? WriteFields(*t, field) : nlohmann::ordered_json();
    }
    void Copy(const void* src, void* dst, CopyContext& ctx) const override {
        if (const TypeInfo* t = Info()) CopyFields(*t, src, dst, ctx);
    }
    FieldTarget Target() const override { return {FieldTarget::Kind::Struct, type_}; }

private:
    std::type_index type_;
};

}  // namespace

// On failure the result is empty and the reason goes to `error`, which may be null. On success
// `error` is not touched, so the result has to be tested and not the text.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // This comes before parsing, so that an overly deep text does not reach the parser. Lines
    // count from 1, which leaves 0 free to mean that the nesting is fine.
    if (size_t line = LineNestedTooDeep(text))
        return fail("nested more than " + std::to_string(kMaxJsonDepth) + " levels deep (line " +
                    std::to_string(line) + ")");
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers too large for any type (1e400), which are not parse errors.
        return fail(std::string("not valid JSON: ") + e.what());
    }
}

// Accepts integers as well as fractions and leaves `out` unchanged when it returns false.
bool JsonToFloat(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    // The range is tested on the double, because converting one that a float cannot hold is
    // undefined. The test is negated so that NaN is refused too: any comparison with it is false.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

// JsonToFloat with the problem reported: a number that is too large gets the range message, any
// other value a mismatch.
bool ReadFloat(const nlohmann::json& j, float& out, ReadContext& ctx) {
    if (JsonToFloat(j, out)) return true;
    if (j.is_number()) {
        OutOfFloatRange(j, ctx);
    } else {
        ctx.Mismatch("a number", j);
    }
    return false;
}

// Like the codec functions below it, this returns one shared codec, built on the first call and
// kept until the program ends. The numbers 0 and 1 are not taken as false and true.
const FieldCodec& BoolCodec() {
    static const BasicCodec<bool> c(
        "true or false",
        [](const nlohmann::json& j, bool& v) {
            if (!j.is_boolean()) return false;
            v = j.get<bool>();
            return true;
        },
        [](const bool& v) { return nlohmann::ordered_json(v); });
    return c;
}

const FieldCodec& Int32Codec() {
    static const BasicCodec<int32_t> c(
        "an integer",
        [](const nlohmann::json& j, int32_t& v) {
            // The parser stores integers without a minus sign as unsigned. They need their own
            // test: read as int64_t, 18446744073709551615 would turn into -1 and pass the range
            // check below. 2147483648 is refused here, being one above INT32_MAX.
            if (j.is_number_unsigned()) {
                auto u = j.get<uint64_t>();
                if (u > static_cast<uint64_t>(INT32_MAX)) return false;
                v = static_cast<int32_t>(u);
                return true;
            }
            // Negative integers arrive here. A number written as 2.0 or 1e3 is stored as floating
            // point and refused, even though its value is whole.
            if (!j.is_number_integer()) return false;
            auto i = j.get<int64_t>();
            if (i < INT32_MIN || i > INT32_MAX) return false;
            v = static_cast<int32_t>(i);
            return true;
        },
        [](const int32_t& v) { return nlohmann::ordered_json(v); });
    return c;
}

const FieldCodec& Int64Codec() {
    static const BasicCodec<int64_t> c(
        "an integer",
        [](const nlohmann::json& j, int64_t& v) {
            if (!j.is_number_integer()) return false;
            v = j.get<int64_t>();
            return true;
        },
        [](const int64_t& v) { return nlohmann::ordered_json(v); });
    return c;
}

const FieldCodec& FloatCodec() {
    static const BasicCodec<float> c(
        "a number",
        [](const nlohmann::json& j, float& v) { return JsonToFloat(j, v); },
        [](const float& v) { return nlohmann::ordered_json(v); });
    return c;
}

// Unlike a float this needs no range test: the JSON library holds fractions as double, and
// ParseJson has already refused numbers too large for that.
const FieldCodec& DoubleCodec() {
    static const BasicCodec<double> c(
        "a number",
        [](const nlohmann::json& j, double& v) {
            if (!j.is_number()) return false;
            v = j.get<double>();
            return true;
        },
        [](const double& v) { return nlohmann::ordered_json(v); });
    return c;
}

const FieldCodec& StringCodec() {
    static const BasicCodec<std::string> c(
        "a text",
        [](const nlohmann::json& j, std::string& v) {
            if (!j.is_string()) return false;
            v = j.get<std::string>();
            return true;
        },
        [](const std::string& v) { return nlohmann::ordered_json(v); });
    return c;
}

const FieldCodec& Vec2Codec() {
    static const BasicCodec<Vec2> c(
        "a 2D vector [x, y]",
        [](const nlohmann::json& j, Vec2& v) {
            float n[2] = {0, 0};
            if (!ReadNumbers(j, n, 2, 2)) return false;
            v = {n[0], n[1]};
            return true;
        },
        [](const Vec2& v) { return nlohmann::ordered_json::array({v.x, v.y}); });
    return c;
}

// A list of two is accepted and leaves z at 0, so [3, 4] reads as (3, 4, 0). Writing gives all
// three numbers.
const FieldCodec& Vec3Codec() {
    static const BasicCodec<Vec3> c(
        "a vector [x, y, z]",
        [](const nlohmann::json& j, Vec3& v) {
            float n[3] = {0, 0, 0};
            if (!ReadNumbers(j, n, 2, 3)) return false;
            v = {n[0], n[1], n[2]};
            return true;
        },
        [](const Vec3& v) { return nlohmann::ordered_json::array({v.x, v.y, v.z}); });
    return c;
}

// Three numbers leave alpha at 1. List values are not limited to the range 0 to 1, so [2, 0, 0] is
// kept as it is. Writing uses the list form, so "#FF0000" comes back as [1, 0, 0, 1].
const FieldCodec& ColorCodec() {
    static const BasicCodec<Color> c(
        "a colour [r, g, b, a] or \"#RRGGBB(AA)\"",
        [](const nlohmann::json& j, Color& v) {
            if (j.is_string()) return ReadHexColor(j.get<std::string>(), v);
            float n[4] = {1, 1, 1, 1};
            if (!ReadNumbers(j, n, 3, 4)) return false;
            v = {n[0], n[1], n[2], n[3]};
            return true;
        },
        [](const Color& v) { return nlohmann::ordered_json::array({v.r, v.g, v.b, v.a}); });
    return c;
}

const FieldCodec& QuatCodec() {
    static const BasicCodec<Quat> c(
        "a rotation [x, y, z] in degrees or {\"x\", \"y\", \"z\", \"w\"}",
        [](const nlohmann::json& j, Quat& v) {
            if (j.is_object()) {
                float q[4] = {0, 0, 0, 1};
                const char* keys[4] = {"x", "y", "z", "w"};
                // All four members are required; a missing one makes the whole value a mismatch.
                // The presence test must come first, as [] may not be used on a const object with
                // an absent key.
                for (int i = 0; i < 4; ++i)
                    if (!j.contains(keys[i]) || !JsonToFloat(j[keys[i]], q[i])) return false;
                // Normalised because hand-written or rounded components seldom have a length of
                // exactly 1, which a rotation needs.
                v = Quat{q[0], q[1], q[2], q[3]}.Normalized();
                return true;
            }
            float n[3] = {0, 0, 0};
            if (!ReadNumbers(j, n, 3, 3)) return false;
            v = Quat::Euler(n[0], n[1], n[2]);
            return true;
        },
        [](const Quat& v) {
            // Written as angles whichever form was read, so a rotation given as an object comes
            // back as a list of three.
            Vec3 e = v.EulerAngles();
            return nlohmann::ordered_json::array({e.x, e.y, e.z});
        });
    return c;
}

// One codec per enumeration type, made at its first request. It lives on the heap and is not
// removed, so the reference stays valid while codecs for other types are added.
const FieldCodec& EnumCodec(std::type_index type) {
    static std::unordered_map<std::type_index, std::unique_ptr<EnumCodecImpl>> byType;
    auto& slot = byType[type];
    if (!slot) slot = std::make_unique<EnumCodecImpl>(type);
    return *slot;
}

// Works like EnumCodec, with one codec per struct type. Asking for one does not require the type
// to be registered yet.
const FieldCodec& StructCodec(std::type_index type) {
    static std::unordered_map<std::type_index, std::unique_ptr<StructCodecImpl>> byType;
    auto& slot = byType[type];
    if (!slot) slot = std::make_unique<StructCodecImpl>(type);
    return *slot;
}

namespace detail {

// Has three outcomes: an object; null with `empty` set, for null or "", which is not reported; and
// null with `empty` false, for which a problem has been reported. The caller decides whether an
// empty reference is allowed.
SceneObject* ResolveRefObject(const nlohmann::json& j, ReadContext& ctx, bool& empty) {
    empty = false;
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        empty = true;
        return nullptr;
    }
    if (!j.is_string()) {
        ctx.Mismatch("an object path", j);
        return nullptr;
    }
    SceneObject* o = ctx.ResolveObject(j.get<std::string>());
    if (!o) ctx.Error("there is no object '" + j.get<std::string>() + "'");
    return o;
}

std::string RegisteredName(std::type_index type, const char* fallback) {
    const TypeInfo* t = TypeRegistry::Get().Find(type);
    return t ? t->Name() : std::string(fallback);
}

// Uses `empty` in the same way as ResolveRefObject. A failed load is not reported here, so the
// context's LoadAsset has to do that itself.
std::shared_ptr<Asset> ReadAssetPath(const nlohmann::json& j, ReadContext& ctx, std::type_index type, bool& empty) {
    empty = false;
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        empty = true;
        return nullptr;
    }
    if (!j.is_string()) {
        ctx.Mismatch("an asset path", j);
        return nullptr;
    }
    return ctx.LoadAsset(j.get<std::string>(), type);
}

// A component is written as the path of its owner. The path alone does not tell which component
// was meant; that has to follow from the place it is read into. Null stands for no object and for
// one that is neither kind.
nlohmann::ordered_json WriteObjectPath(const Object* o) {
    if (!o) return nullptr;
    if (auto* so = dynamic_cast<const SceneObject*>(o)) return so->HierarchyPath();
    if (auto* c = dynamic_cast<const Component*>(o)) return c->Owner().HierarchyPath();
    return nullptr;
}

nlohmann::ordered_json WriteAssetPath(const Asset* a) {
    if (!a) return nullptr;
    return a->Path();
}

// Creates the value that "type" names and fills in its fields. JSON null gives null without a
// problem; the other null results come with an error. Wrong fields do not discard the value: they
// are reported and the value is still returned.
std::unique_ptr<PolyValue> ReadPoly(const nlohmann::json& j, ReadContext& ctx, std::type_index base) {
    if (j.is_null()) return nullptr;
    const TypeInfo* baseInfo = TypeRegistry::Get().Find(base);
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        ctx.Mismatch("an object with a \"type\"", j);
        return nullptr;
    }
    std::string name = j["type"].get<std::string>();
    const TypeInfo* t = TypeRegistry::Get().Find(name);
    // The registry also knows components and scene objects by name, so the category is checked
    // before anything is created.
    if (!t || t->Category() != TypeCategory::PolyValue) {
        ReadContext::Scope s(ctx, "type");
        ctx.Error("there is no value type '" + name + "'");
        return nullptr;
    }
    // Keeps a value out of a field of an unrelated base class. If the base itself is not
    // registered, there is nothing to compare with and the test is skipped.
    if (baseInfo && !t->DerivesFrom(*baseInfo)) {
        ReadContext::Scope s(ctx, "type");
        ctx.Error("'" + name + "' is not a kind of " + baseInfo->Name());
        return nullptr;
    }
    std::unique_ptr<PolyValue> v = t->CreatePoly();
    if (!v) {
        ReadContext::Scope s(ctx, "type");
        ctx.Error("'" + name + "' is abstract");
        return nullptr;
    }
    // "type" is handed over by name because it is a member of the JSON object but not a field of
    // the value.
    ReadFields(*t, t->SelfOf(*v), j, ctx, {"type"});
    return v;
}

// The type is looked up from the value itself, not from its base, so the fields of the derived
// class are copied too. Gives null if that type is not registered or cannot be created.
std::unique_ptr<PolyValue> CopyPoly(const PolyValue& src, CopyContext& ctx) {
    const TypeInfo* t = TypeRegistry::Get().FindFor(src);
    if (!t) return nullptr;
    std::unique_ptr<PolyValue> v = t->CreatePoly();
    if (!v) return nullptr;
    // The const_cast serves SelfOf, which is called with a non-const reference here; the source is
    // just read from.
    CopyFields(*t, t->SelfOf(const_cast<PolyValue&>(src)), t->SelfOf(*v), ctx);
    return v;
}

nlohmann::ordered_json WritePoly(const PolyValue* v) {
    if (!v) return nullptr;
    const TypeInfo* t = TypeRegistry::Get().FindFor(*v);
    if (!t) return nullptr;
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // Set first because ordered_json keeps the order of insertion, so "type" heads the object.
    // ReadPoly needs this member to find the class again.
    out["type"] = t->Name();
    // Held in a variable: a range-for over items() of a temporary reads the temporary once it is gone.
    const nlohmann::ordered_json fields = WriteFields(*t, t->SelfOf(const_cast<PolyValue&>(*v)));
    for (const auto& [k, val] : fields.items()) out[k] = val;
    return out;
}

}  // namespace detail

}  // namespace engine
