/*
 * Prints a manual of the content format from the type registry, as terminal text or as Markdown.
 * WriteReference first goes over the registry, sorting entries into groups and noting which names
 * get a section; only then does it build a list of blocks, to which DescribeType and DescribeEnum
 * add each entry's part. Writer formats names, links and values while the blocks are made, and
 * lays the whole list out at the end. RunReference is the command around this, and its exit code
 * also tells whether descriptions are lacking.
 */
#include "app/reference_command.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/reflect.h"

namespace app {

namespace {

using engine::EnumInfo;
using engine::FieldTarget;
using engine::TypeCategory;
using engine::TypeInfo;

constexpr const char* kUsage =
    "usage: trinkit reference [--markdown]\n"
    "  Prints every component, value, asset kind, record and enumeration of the content format:\n"
    "  its fields with their types, defaults and what they refer to, and the operations that\n"
    "  callback lists call, grouped by the source folder each lives in.\n"
    "  --markdown  print it as Markdown (docs/reference.md is this output)\n";

// A page made of headings, lines and tables, laid out for a terminal or as Markdown.
struct Block {
    // The kind decides which of the other members are read: headings and lines use the level and
    // the text, tables only the rows.
    enum class Kind { Heading, Line, Table } kind = Kind::Line;
    // For a heading its depth, from 1 to 3. For a line the steps of indentation on a terminal,
    // which Markdown ignores.
    int level = 0;
    std::string text;
    std::vector<std::vector<std::string>> rows;  // the first row is the header
};

// GitHub's anchor of a heading: lower case, punctuation dropped, spaces as dashes.
std::string Anchor(const std::string& heading) {
    std::string out;
    // Taken as unsigned char because isalnum and tolower are undefined for the negative values
    // that a plain char can have. For example, "Game/UI Cards" becomes "gameui-cards".
    for (unsigned char c : heading) {
        if (std::isalnum(c) || c == '-' || c == '_') out += static_cast<char>(std::tolower(c));
        else if (c == ' ') out += '-';
    }
    return out;
}

// A float written as a double prints all of the double's digits (0.2f as 0.20000000298023224):
// each number becomes the shortest text that reads back as the same float.
nlohmann::ordered_json ShortFloats(nlohmann::ordered_json j) {
    if (j.is_number_float()) {
        const double d = j.get<double>();
        const float f = static_cast<float>(d);
        // A double that no float equals did not come from a float, so it keeps all its digits.
        // Infinities and NaN are left alone too.
        if (!std::isfinite(d) || static_cast<double>(f) != d) return j;
        char buffer[32];
        // Goes through text: 0.2f gives the digits 0.2, and those read as a double give the double
        // that JSON prints as 0.2 again.
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
        if (ec != std::errc()) return j;
        double shortest = 0;
        std::from_chars(buffer, end, shortest);
        return shortest;
    }
    // Arrays and objects are changed in place, number by number at any depth. The argument is a
    // copy, so the caller's value stays as it was.
    if (j.is_structured())
        for (auto& v : j) v = ShortFloats(v);
    return j;
}

// Keeps the choice of format in one place, so that the functions that describe types and
// enumerations need not ask for it. It holds the registry by reference, so the registry has to
// outlive it.
class Writer {
public:
    Writer(const engine::TypeRegistry& registry, ReferenceFormat format) : registry_(registry), format_(format) {}

    std::string Code(const std::string& s) const { return format_ == ReferenceFormat::Markdown ? "`" + s + "`" : s; }
    // Only a listed name becomes a link. A type that the caller's filter left out has no heading
    // on the page, and a link to it would lead nowhere.
    std::string Link(const std::string& name) const {
        if (format_ != ReferenceFormat::Markdown || !listed_.count(name)) return name;
        return "[" + name + "](#" + Anchor(name) + ")";
    }
    // Every name has to be listed before the first text with links is made: a name listed later
    // stays plain wherever it was used earlier.
    void List(const std::string& name) { listed_.insert(name); }

    // The second argument is what to print when the type is not registered. For components, assets
    // and values RefersTo passes "(any)", for records "(unregistered)".
    std::string TypeLink(std::type_index type, const char* unknown) const {
        const TypeInfo* t = registry_.Find(type);
        return t ? Link(t->Name()) : std::string(unknown);
    }
    std::string EnumLink(const EnumInfo* e) const { return e ? Link(e->Name()) : std::string("(unregistered)"); }

    std::string RefersTo(const FieldTarget& target) const {
        switch (target.kind) {
            case FieldTarget::Kind::None: return "";
            case FieldTarget::Kind::Object: return "an object of the tree";
            case FieldTarget::Kind::Component: return "component " + TypeLink(target.type, "(any)");
            case FieldTarget::Kind::Asset: return "asset " + TypeLink(target.type, "(any)");
            case FieldTarget::Kind::Value: return "value " + TypeLink(target.type, "(any)") + " or one of its kinds";
            case FieldTarget::Kind::Struct: return "record " + TypeLink(target.type, "(unregistered)");
            case FieldTarget::Kind::Enum: return "enumeration " + EnumLink(registry_.FindEnum(target.type));
            case FieldTarget::Kind::Actions: return "operations of components";
        }
        // Reached only by a value outside the enumerators, since each case returns. A new kind of
        // target needs a case of its own above, or its cell stays empty.
        return "";
    }

    // A null reads as "none", and DescribeType also passes null for a field that the defaults do
    // not mention. Other values are printed as JSON, so strings keep their quotes and the text "1"
    // can be told from the number 1.
    std::string Default(const nlohmann::ordered_json& value) const {
        if (value.is_null()) return "none";
        return Code(ShortFloats(value).dump());
    }

    std::string Render(const std::vector<Block>& blocks) const {
        std::string out;
        const Block* previous = nullptr;
        for (const Block& b : blocks) {
            // Blank lines are decided between two neighbours, so the page does not begin with one,
            // and a block need not know what surrounds it.
            if (previous && Spaced(*previous, b)) out += '\n';
            previous = &b;
            if (b.kind == Block::Kind::Heading) out += Heading(b);
            else if (b.kind == Block::Kind::Line) out += Indent(b.level) + b.text + '\n';
            else out += format_ == ReferenceFormat::Markdown ? MarkdownTable(b.rows) : TerminalTable(b.rows);
        }
        return out;
    }

private:
    // Markdown: a blank line between blocks, but for the lines of one list. A terminal: a blank
    // line around the headings of the page and of its groups, before a type's name and nowhere else.
    bool Spaced(const Block& previous, const Block& next) const {
        // A list line is known by its first two characters alone, so text meant as a list item has
        // to begin with a dash and a space.
        auto listLine = [](const Block& b) { return b.kind == Block::Kind::Line && b.text.rfind("- ", 0) == 0; };
        // Without a blank line Markdown would run two neighbouring lines together into one
        // paragraph. The items of a list stay together so that they remain one tight list.
        if (format_ == ReferenceFormat::Markdown) return !(listLine(previous) && listLine(next));
        if (next.kind == Block::Kind::Heading) return true;
        // Plain lines at level 0 belong to the page's introduction. Those about a type have level
        // 1 and stay close to the table that follows.
        if (previous.kind == Block::Kind::Line && previous.level == 0 && !listLine(previous)) return true;
        // The title and the group headings are set off from what follows; a type's name, at level
        // 3, stands directly above its description.
        return previous.kind == Block::Kind::Heading && previous.level < 3;
    }

    std::string Indent(int level) const {
        return format_ == ReferenceFormat::Markdown ? std::string() : std::string(static_cast<size_t>(level) * 2, ' ');
    }

    std::string Heading(const Block& b) const {
        if (format_ == ReferenceFormat::Markdown) return std::string(static_cast<size_t>(b.level), '#') + " " + b.text + '\n';
        if (b.level == 1) return b.text + '\n' + std::string(b.text.size(), '=') + '\n';
        if (b.level == 2) return b.text + '\n' + std::string(b.text.size(), '-') + '\n';
        // Only level 3 and deeper may get here: the subtraction would go below zero for 1 and 2,
        // and Indent would turn that into an enormous length.
        return Indent(b.level - 3) + b.text + '\n';
    }

    static std::string MarkdownTable(const std::vector<std::vector<std::string>>& rows) {
        std::string out;
        for (size_t r = 0; r < rows.size(); ++r) {
            out += '|';
            for (const std::string& cell : rows[r]) {
                std::string escaped;
                for (char c : cell) {
                    // A bare bar would end the cell even between backquotes, so it gets a
                    // backslash.
                    if (c == '|') escaped += '\\';
                    escaped += c;
                }
                out += ' ' + escaped + " |";
            }
            out += '\n';
            // The row of dashes below the header is what makes Markdown read the lines as a table.
            // It needs one mark for each cell of the header.
            if (r == 0) {
                out += '|';
                for (size_t c = 0; c < rows[0].size(); ++c) out += "---|";
                out += '\n';
            }
        }
        return out;
    }

    static std::string TerminalTable(const std::vector<std::vector<std::string>>& rows) {
        // Two passes are needed: a column's width is known only after every row has been seen. The
        // list grows with the longest row, so rows may differ in length.
        std::vector<size_t> width;
        for (const auto& row : rows)
            for (size_t c = 0; c < row.size(); ++c) {
                if (width.size() <= c) width.push_back(0);
                width[c] = std::max(width[c], row[c].size());
            }
        std::string out;
        for (const auto& row : rows) {
            std::string line = "    ";
            for (size_t c = 0; c < row.size(); ++c) {
                line += row[c];
                // Pads to the widest cell of the column plus two spaces: beside a widest cell of
                // 9, one of 5 gets 6. The last cell gets none, but when it is empty the padding
                // before it ends the line, and the loop below takes that off.
                if (c + 1 < row.size()) line += std::string(width[c] - row[c].size() + 2, ' ');
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            out += line + '\n';
        }
        return out;
    }

    const engine::TypeRegistry& registry_;
    ReferenceFormat format_;
    // The names that have a heading of their own on the page, and so can be linked to.
    std::set<std::string> listed_;
};

const char* KindWord(TypeCategory c) {
    switch (c) {
        case TypeCategory::Component: return "component";
        case TypeCategory::PolyValue: return "value";
        case TypeCategory::Asset: return "asset";
        case TypeCategory::Struct: return "record";
        case TypeCategory::SceneObject: return "object";
    }
    return "type";
}

// The type of `t` or of its bases that brings its field number `index`: a type's own fields come
// after those of its bases.
const TypeInfo& FieldOwner(const TypeInfo& t, size_t index) {
    // Climbs while the index still falls within the fields of the base. If a type has five fields
    // and its base three, number 1 leads on to the base and number 4 stays with the type.
    const TypeInfo* owner = &t;
    while (owner->Base() && index < owner->Base()->Fields().size()) owner = owner->Base();
    return *owner;
}

// Component itself, the base of every component: the page says so once rather than with each.
bool IsComponentRoot(const TypeInfo& t) { return t.Category() == TypeCategory::Component && !t.Base(); }

// Stands for either a type or an enumeration: one pointer is set and the other null, and
// WriteReference picks the description by that. The objects belong to the registry.
struct Entry {
    std::string name;
    const TypeInfo* type = nullptr;
    const EnumInfo* enumeration = nullptr;
};

// Adds the kind, the description, the kinds derived from it, the fields and the operations, in
// that order, and leaves out a part that would be empty. The heading with the name is already on
// the page when this is called.
void DescribeType(const Writer& w, const TypeInfo& t, const std::vector<std::string>& kinds, std::vector<Block>& out) {
    std::string kind = "Kind: " + std::string(KindWord(t.Category()));
    if (t.IsAbstract()) kind += ", abstract: content names one of its kinds";
    kind += '.';
    if (const TypeInfo* base = t.Base(); base && !IsComponentRoot(*base))
        kind += " Base: " + w.Link(base->Name()) + ", whose fields and operations it has as well.";
    out.push_back({Block::Kind::Line, 1, kind, {}});
    if (!t.Description().empty()) out.push_back({Block::Kind::Line, 1, t.Description(), {}});
    if (!kinds.empty()) {
        std::string line = "Kinds:";
        for (size_t i = 0; i < kinds.size(); ++i) line += (i ? ", " : " ") + w.Link(kinds[i]);
        out.push_back({Block::Kind::Line, 1, line + '.', {}});
    }

    if (!t.Fields().empty()) {
        // A type that cannot be made alone has no defaults of its own: each kind has its own.
        const nlohmann::ordered_json defaults = t.WriteDefaults();
        // Without an object of defaults the whole column goes, from the header here and from each
        // row below, so that cells and headings keep matching.
        const bool withDefaults = defaults.is_object();
        Block table{Block::Kind::Table, 0, "", {}};
        table.rows.push_back({"Field", "Type"});
        if (withDefaults) table.rows[0].push_back("Default");
        table.rows[0].push_back("Refers to");
        // Inherited fields are listed too, marked with the type that brings them. The loop counts
        // because FieldOwner works by position.
        for (size_t i = 0; i < t.Fields().size(); ++i) {
            const engine::FieldDesc& f = t.Fields()[i];
            const TypeInfo& owner = FieldOwner(t, i);
            std::string name = w.Code(f.name);
            if (&owner != &t) name += " (from " + owner.Name() + ")";
            std::vector<std::string> row{name, f.codec->Describe()};
            if (withDefaults) row.push_back(w.Default(defaults.contains(f.name) ? defaults[f.name] : nullptr));
            row.push_back(w.RefersTo(f.codec->Target()));
            table.rows.push_back(std::move(row));
        }
        out.push_back(std::move(table));
    }

    // Unlike fields, operations appear only with the type that adds them. Those of the base come
    // first, so a type with six operations whose base has four lists numbers 4 and 5.
    const size_t inheritedOps = t.Base() ? t.Base()->Ops().size() : 0;
    if (t.Ops().size() > inheritedOps) {
        Block table{Block::Kind::Table, 0, "", {{"Call", "Argument"}}};
        for (size_t i = inheritedOps; i < t.Ops().size(); ++i) {
            const engine::OpDesc& op = t.Ops()[i];
            std::string arg;
            // The enumeration is asked for first, because its name tells a reader which words are
            // allowed, where the kind of the value alone would not.
            if (op.argEnum) arg = "one of " + w.EnumLink(op.argEnum);
            else if (op.arg == engine::ValueKind::None) arg = "none";
            else arg = engine::ValueKindName(op.arg);
            if (op.arg2 != engine::ValueKind::None) arg += ", then " + std::string(engine::ValueKindName(op.arg2));
            // Written with the type's name in front, the form that a callback list uses for its
            // calls.
            table.rows.push_back({w.Code(t.Name() + "." + op.name), arg});
        }
        out.push_back(std::move(table));
    }
}

void DescribeEnum(const Writer& w, const EnumInfo& e, std::vector<Block>& out) {
    out.push_back({Block::Kind::Line, 1, "Kind: enumeration, written by name (or by number).", {}});
    if (!e.Description().empty()) out.push_back({Block::Kind::Line, 1, e.Description(), {}});
    Block table{Block::Kind::Table, 0, "", {{"Name", "Number"}}};
    for (const auto& [name, value] : e.Values()) table.rows.push_back({w.Code(name), std::to_string(value)});
    out.push_back(std::move(table));
}

}  // namespace

// The filter works by group. A type it turns away gets no section, is not reported for a lacking
// description, and is plain text where other entries name it.
Reference WriteReference(const engine::TypeRegistry& registry, ReferenceFormat format,
                         const std::function<bool(const std::string& folder)>& include) {
    Reference result;
    Writer w(registry, format);

    // The map keeps the groups in order of name, and the sorts below do the same for entries,
    // kinds and reports, so the page does not change with the order in which types are registered.
    std::map<std::string, std::vector<Entry>> groups;
    // Filled by direct base only: a kind of a kind appears with its own parent, not with the type
    // further up.
    std::map<std::string, std::vector<std::string>> kindsOf;
    auto undescribed = [&](const std::string& name, const std::string& group, const std::string& description) {
        if (description.empty()) result.undescribed.push_back(name + " (" + group + ")");
    };
    for (const auto& t : registry.Types()) {
        if (!include(t->Group())) continue;
        groups[t->Group()].push_back({t->Name(), t.get(), nullptr});
        // Component, the root that every component derives from, would list the whole reference.
        if (const TypeInfo* base = t->Base(); base && !IsComponentRoot(*base)) kindsOf[base->Name()].push_back(t->Name());
        undescribed(t->Name(), t->Group(), t->Description());
        w.List(t->Name());
    }
    for (const EnumInfo* e : registry.Enums()) {
        if (!include(e->Group())) continue;
        groups[e->Group()].push_back({e->Name(), nullptr, e});
        undescribed(e->Name(), e->Group(), e->Description());
        w.List(e->Name());
    }
    for (auto& [group, entries] : groups)
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    for (auto& [base, kinds] : kindsOf) std::sort(kinds.begin(), kinds.end());
    std::sort(result.undescribed.begin(), result.undescribed.end());

    std::vector<Block> page;
    page.push_back({Block::Kind::Heading, 1, "Content reference", {}});
    // Made after the loops over the registry, since the link to Component works only once that
    // name is listed. The leading dashes turn all but the first text into list items.
    const std::string lines[] = {
        "Every component, value, asset kind, record and enumeration that content files name, with the fields "
        "each reads and the operations that callback lists call, grouped by the source folder it lives in. " +
            w.Code("trinkit reference") + " prints it, " + w.Code("trinkit reference --markdown") +
            " writes this page (docs/reference.md) from the build itself.",
        "- A component is an entry of an object's " + w.Code("\"components\"") + ": " +
            w.Code("{ \"type\": \"Draggable\", \"id\": 2 }") + ". A field left out keeps its default; " +
            w.Code("\"enabled\": false") + " switches the component off. Every component has the operations of " +
            w.Link("Component") + " as well.",
        "- A value sits in a field, with a " + w.Code("\"type\"") +
            " that names the field's type or one of its kinds (a result, an animation element).",
        "- An asset is a content file named by its path (" + w.Code("\"sprites/ui/stars.svg\"") +
            "); a configuration asset is a JSON file whose " + w.Code("\"type\"") + " names its kind.",
        "- A record is an object with the fields of its type, without a " + w.Code("\"type\"") + ".",
        "- A field that refers to an object holds its path: in a template from the template's root (" +
            w.Code("\".\"") + " is the root itself, " + w.Code("\"Card/Stars\"") +
            " a child's child), in a scene from one of its root objects. One that refers to a component names "
            "an object that carries it.",
        "- A callback list is a list of actions " +
            w.Code("{ \"target\": \"Key\", \"call\": \"SceneObject.SetActive\", \"args\": [false] }") +
            ": the call names a type and one of its operations (or of its bases), listed with each type; "
            "an operation that takes an argument gets it in " + w.Code("\"args\"") + ".",
    };
    for (const std::string& line : lines) page.push_back({Block::Kind::Line, 0, line, {}});
    page.push_back({Block::Kind::Heading, 2, "Contents", {}});
    for (const auto& [group, entries] : groups) {
        // The anchor is made from the same text as the group's heading further down; the two have
        // to stay alike for the link to find it.
        std::string line = "- " + (format == ReferenceFormat::Markdown ? "[" + group + "](#" + Anchor(group) + ")" : group) + ":";
        for (size_t i = 0; i < entries.size(); ++i) line += (i ? ", " : " ") + w.Link(entries[i].name);
        page.push_back({Block::Kind::Line, 0, line, {}});
    }
    for (const auto& [group, entries] : groups) {
        page.push_back({Block::Kind::Heading, 2, group, {}});
        for (const Entry& e : entries) {
            page.push_back({Block::Kind::Heading, 3, e.name, {}});
            if (e.type) {
                // A type that nothing derives from has no entry here and gets an empty list, for
                // which DescribeType prints no line.
                auto kinds = kindsOf.find(e.name);
                DescribeType(w, *e.type, kinds == kindsOf.end() ? std::vector<std::string>() : kinds->second, page);
            } else {
                DescribeEnum(w, *e.enumeration, page);
            }
        }
    }
    result.text = w.Render(page);
    return result;
}

// Returns 0 for help or a page with every description in place, 2 for an unknown argument, before
// anything of the page is printed, and 1 when descriptions are lacking. In that last case the page
// has been printed in full all the same.
int RunReference(const std::vector<std::string>& args) {
    ReferenceFormat format = ReferenceFormat::Terminal;
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--markdown") {
            format = ReferenceFormat::Markdown;
            continue;
        }
        std::cerr << "trinkit: reference: unknown argument: " << a << "\n\n" << kUsage;
        return 2;
    }
    Reference r = WriteReference(engine::TypeRegistry::Get(), format, [](const std::string&) { return true; });
    std::cout << r.text;
    if (r.undescribed.empty()) return 0;
    // The report goes to the error stream, so that output sent to a file holds the page alone.
    std::cerr << "trinkit: reference: " << r.undescribed.size()
              << " registered types have no description (t.Describe(\"...\") at their registration, the "
                 "third argument of an enumeration's):\n";
    for (const std::string& u : r.undescribed) std::cerr << "  " << u << '\n';
    return 1;
}

}  // namespace app
