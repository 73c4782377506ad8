// The content reference made from the type registry: a small set of types of its own, registered
// here, shows what each field's row says (type, default, what it refers to), which operations a
// type lists, the order of the page, and that a type without a description is named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reference_command.h"
#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/render/sprite.h"

namespace app {
namespace {

using engine::TypeRegistration;

// Cross is 3 and not 1, so the page's value column cannot pass by showing a name's position in the
// list.
enum class ProbeMood : int32_t { Calm = 0, Cross = 3 };
// This and the registrations below are static objects, so the types are in the registry before the
// tests run, and they stay there for everything else in the same program.
static engine::EnumRegistration<ProbeMood> moodNames("ProbeMood", {{"Calm", 0}, {"Cross", 3}},
                                                     "How a probe feels.");

// A plain struct with no engine base, which the page lists as a record. It is embedded by value in
// ProbeHolder, so its defaults show up there as one JSON object.
struct ProbeSpan {
    float from = 0.25f, to = 1;
};
static TypeRegistration<ProbeSpan> spanType("ProbeSpan", [](auto& t) {
    t.Describe("A span of a probe.");
    t.Field("from", &ProbeSpan::from);
    t.Field("to", &ProbeSpan::to);
});

// A list holds such values by pointer to this base, so an entry needs a "type" to tell its kind.
// The registration marks the base abstract, and its section therefore has no default column.
class ProbeStep : public engine::PolyValue {
public:
    float interval = 0.5f;
};
class ProbeJump : public ProbeStep {
public:
    float height = 2;
};
static TypeRegistration<ProbeStep> stepType("ProbeStep", [](auto& t) {
    t.Describe("One step of a probe.");
    t.Abstract();
    t.Field("interval", &ProbeStep::interval);
});
static TypeRegistration<ProbeJump> jumpType("ProbeJump", [](auto& t) {
    t.Describe("A step that jumps.");
    // The word template is required because t has a deduced type here; without it the compiler
    // reads the angle bracket as less-than.
    t.template Base<ProbeStep>();
    t.Field("height", &ProbeJump::height);
});

// One field for each row that the Markdown test expects. The initial values matter: they are what
// the default column prints, so changing one means changing its row too.
class ProbeHolder : public engine::Component {
public:
    int32_t count = 7;
    // 0.1 has no exact binary form, so this default shows whether the page prints the short number
    // or the digits of the stored float.
    float speed = 0.1f;
    // Not the zero value, so the row proves that the default is read from a constructed object.
    ProbeMood mood = ProbeMood::Cross;
    engine::Ref<engine::SceneObject> door;
    engine::Ref<ProbeHolder> partner;
    std::shared_ptr<engine::Sprite> picture;
    std::vector<std::unique_ptr<ProbeStep>> steps;
    ProbeSpan span;
    engine::CallbackList<> onDone;
    // The operations are empty because the tests look at their parameter types alone: none, an
    // enumeration, and two numbers.
    void Go() {}
    void Feel(ProbeMood) {}
    void Shake(float, float) {}
};
class ProbeBigHolder : public ProbeHolder {
public:
    bool big = true;
    void Grow() {}
};
static TypeRegistration<ProbeHolder> holderType("ProbeHolder", [](auto& t) {
    t.Describe("Holds one of each kind of field.");
    t.Field("count", &ProbeHolder::count);
    t.Field("speed", &ProbeHolder::speed);
    t.Field("mood", &ProbeHolder::mood);
    t.Field("door", &ProbeHolder::door);
    t.Field("partner", &ProbeHolder::partner);
    t.Field("picture", &ProbeHolder::picture);
    t.Field("steps", &ProbeHolder::steps);
    t.Field("span", &ProbeHolder::span);
    t.Field("onDone", &ProbeHolder::onDone);
    t.Op("Go", &ProbeHolder::Go);
    t.Op("Feel", &ProbeHolder::Feel);
    t.Op("Shake", &ProbeHolder::Shake);
});
// Registered after the holder and sorted before it; the one type here without a description.
static TypeRegistration<ProbeBigHolder> bigHolderType("ProbeBigHolder", [](auto& t) {
    t.template Base<ProbeHolder>();
    t.Field("big", &ProbeBigHolder::big);
    t.Op("Grow", &ProbeBigHolder::Grow);
});

// The filter keeps the page to types whose source folder is tests/app. Since the list of types
// without a description is compared exactly, another undescribed type registered from that folder
// in the same program would fail the sorting test.
Reference ProbeReference(ReferenceFormat format) {
    return WriteReference(engine::TypeRegistry::Get(), format,
                          [](const std::string& folder) { return folder == "tests/app"; });
}

// The text of a type's section: from its heading to the next one.
std::string Section(const std::string& page, const std::string& name) {
    // The line breaks on both sides make the heading match whole, and this form exists in the
    // Markdown page only. A missing type gives an empty text, which would let a check for absence
    // pass, so callers also check for something present.
    size_t at = page.find("\n### " + name + "\n");
    if (at == std::string::npos) return "";
    // Starting one past the heading keeps the search from finding the same heading again.
    size_t end = page.find("\n### ", at + 1);
    return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(ReferenceTest, EachFieldSaysItsTypeDefaultAndWhatItRefersTo) {
    const std::string holder = Section(ProbeReference(ReferenceFormat::Markdown).text, "ProbeHolder");
    ASSERT_FALSE(holder.empty());
    // Defaults come from a new object through the field codecs; a float shows as it was written.
    const std::vector<std::string> rows = {
        "| `count` | an integer | `7` |  |",
        "| `speed` | a number | `0.1` |  |",
        "| `mood` | one of Calm, Cross | `\"Cross\"` | enumeration [ProbeMood](#probemood) |",
        "| `door` | a reference to an object | none | an object of the tree |",
        "| `partner` | a reference to ProbeHolder | none | component [ProbeHolder](#probeholder) |",
        "| `picture` | a path to Sprite | none | asset Sprite |",
        "| `steps` | a list of ProbeStep (with a \"type\") | `[]` | value [ProbeStep](#probestep) or one of its kinds |",
        "| `span` | an object with the fields of ProbeSpan | `{\"from\":0.25,\"to\":1.0}` | record [ProbeSpan](#probespan) |",
        "| `onDone` | a list of actions {\"target\", \"call\", \"args\"} | `[]` | operations of components |",
    };
    // The added line breaks make this a match of the full row, so an extra column or a longer cell
    // fails.
    for (const std::string& row : rows) EXPECT_NE(holder.find("\n" + row + "\n"), std::string::npos) << row;
    EXPECT_NE(holder.find("\nHolds one of each kind of field.\n"), std::string::npos);
    EXPECT_NE(holder.find("Kinds: [ProbeBigHolder](#probebigholder)."), std::string::npos);
}

TEST(ReferenceTest, InheritedFieldsShowTheKindsDefaultsAndOperationsOnlyOnTheirOwnType) {
    const std::string page = ProbeReference(ReferenceFormat::Markdown).text;
    const std::string big = Section(page, "ProbeBigHolder");
    EXPECT_NE(big.find("Base: [ProbeHolder](#probeholder)"), std::string::npos);
    EXPECT_NE(big.find("| `count` (from ProbeHolder) | an integer | `7` |"), std::string::npos);
    EXPECT_NE(big.find("| `big` | true or false | `true` |"), std::string::npos);
    EXPECT_NE(big.find("| `ProbeBigHolder.Grow` | none |"), std::string::npos);
    // An inherited operation repeated in this section would carry the kind's name, as Grow does,
    // so this is the spelling to look for.
    EXPECT_EQ(big.find("ProbeBigHolder.Go"), std::string::npos);

    const std::string holder = Section(page, "ProbeHolder");
    EXPECT_NE(holder.find("| `ProbeHolder.Go` | none |"), std::string::npos);
    EXPECT_NE(holder.find("| `ProbeHolder.Feel` | one of [ProbeMood](#probemood) |"), std::string::npos);
    EXPECT_NE(holder.find("| `ProbeHolder.Shake` | a number, then a number |"), std::string::npos);

    // An abstract value has no defaults of its own; its kind has, its base's field included.
    const std::string step = Section(page, "ProbeStep");
    // The header goes straight from Type to Refers to.
    EXPECT_NE(step.find("| Field | Type | Refers to |"), std::string::npos);
    EXPECT_NE(step.find("Kinds: [ProbeJump](#probejump)."), std::string::npos);
    EXPECT_NE(Section(page, "ProbeJump").find("| `interval` (from ProbeStep) | a number | `0.5` |"), std::string::npos);

    const std::string mood = Section(page, "ProbeMood");
    EXPECT_NE(mood.find("| `Cross` | 3 |"), std::string::npos);
}

TEST(ReferenceTest, PageIsSortedByFolderAndNameAndNamesTypesWithoutADescription) {
    for (ReferenceFormat format : {ReferenceFormat::Markdown, ReferenceFormat::Terminal}) {
        Reference r = ProbeReference(format);
        EXPECT_EQ(r.undescribed, std::vector<std::string>{"ProbeBigHolder (tests/app)"});
        std::vector<size_t> at;
        for (const char* name : {"ProbeBigHolder", "ProbeHolder", "ProbeJump", "ProbeMood", "ProbeSpan", "ProbeStep"})
            at.push_back(r.text.find(std::string("\n") + (format == ReferenceFormat::Markdown ? "### " : "") + name + "\n"));
        for (size_t i = 0; i < at.size(); ++i) {
            // This must come before the comparison: npos is the largest size_t, so a missing last
            // name would otherwise count as sorted.
            ASSERT_NE(at[i], std::string::npos) << i;
            if (i > 0) {
                EXPECT_LT(at[i - 1], at[i]) << i;
            }
        }
        // Writing the page a second time must give the same text, so nothing in it may depend on
        // the call.
        EXPECT_EQ(ProbeReference(format).text, r.text);
    }
    // The terminal has no Markdown: no links, no code marks, no table rules.
    const std::string terminal = ProbeReference(ReferenceFormat::Terminal).text;
    EXPECT_EQ(terminal.find("](#"), std::string::npos);
    EXPECT_EQ(terminal.find('`'), std::string::npos);
    EXPECT_EQ(terminal.find("|---"), std::string::npos);
    // Names are padded to the longest field, partner or picture with 7 characters, plus two
    // spaces; mood therefore has 5 spaces after it. A longer field name in ProbeHolder shifts this
    // text.
    EXPECT_NE(terminal.find("    mood     one of Calm, Cross"), std::string::npos) << terminal;
}

TEST(ReferenceTest, SourceFolderIsThePathInsideTheSourceTree) {
    const std::string here = __FILE__;
    // Cutting this file's own relative path off the end leaves the source root, or nothing if the
    // compiler was given a relative path. The literal must follow the file when it is moved or
    // renamed.
    const std::string root = here.substr(0, here.size() - std::string("tests/app/reference_test.cpp").size());
    const std::vector<std::pair<std::string, std::string>> cases = {
        {root + "game/gameplay/interactable/draggable.cpp", "game/gameplay/interactable"},
        {"../../../game/ui/popups/popup_win.cpp", "game/ui/popups"},
        {"./engine/core/core_types.cpp", "engine/core"},
        {"game/gameplay/serialized_dictionary.h", "game/gameplay"},
        {"main.cpp", ""},
    };
    for (const auto& [file, folder] : cases) EXPECT_EQ(engine::SourceFolder(file), folder) << file;
    // The registry stored this folder when the type was registered, and the filter in
    // ProbeReference depends on it.
    EXPECT_EQ(engine::TypeRegistry::Get().Find("ProbeHolder")->Group(), "tests/app");
}

}  // namespace
}  // namespace app
