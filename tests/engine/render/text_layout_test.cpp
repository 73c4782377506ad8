/*
 * Layout is checked in two ways: against a made-up measure with round numbers, where each break
 * and offset can be computed exactly, and against real fonts, where only general properties such
 * as fitting the box are asserted. LayoutText asks its measure for widths and a line height, then
 * returns positioned lines with the size of the whole block. The last tests turn to Fonts, which
 * supplies the real measures, and check its default face, its fallback for a file that is not
 * there and a default chosen by the caller.
 */
#include "engine/render/text_layout.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/font.h"

namespace {

using engine::LayoutText;
using engine::TextAlignment;

// Every character is 10 wide, lines are 20 apart: layouts can be checked by hand.
class FixedWidth final : public engine::TextMeasure {
  public:
    // Counts bytes, not characters, so the hand-worked widths hold for ASCII text only.
    float Width(std::string_view text) const override { return 10.0f * static_cast<float>(text.size()); }
    float LineHeight() const override { return 20; }
};

std::vector<std::string> Lines(const engine::TextLayout& l) {
    std::vector<std::string> out;
    for (const auto& line : l.lines) out.push_back(line.text);
    return out;
}

struct WrapCase {
    const char* name;
    const char* text;
    float width;
    bool wrap;
    std::vector<std::string> lines;
};

TEST(TextLayout, BreaksLinesAtWordsAndLineBreaks) {
    // At width 100, "hello big" takes 90 and fits, while adding " world" would make 150, so the
    // break falls before "world". At width 50 a word of 80 is cut after five characters, but only
    // once it has a line to itself.
    const WrapCase cases[] = {
        {"fits on one line", "hello world", 200, true, {"hello world"}},
        {"wraps between words", "hello big world", 100, true, {"hello big", "world"}},
        {"drops spaces at the wrap", "aaaa    bbbb", 60, true, {"aaaa", "bbbb"}},
        {"explicit breaks", "one\ntwo\n\nfour", 500, true, {"one", "two", "", "four"}},
        {"breaks inside a word too long for a line", "abcdefghij xy", 40, true, {"abcd", "efgh", "ij", "xy"}},
        {"a long word after others starts its own line", "ab abcdefgh", 50, true, {"ab", "abcde", "fgh"}},
        {"no wrapping keeps long lines", "hello big world", 50, false, {"hello big world"}},
        {"a box of no width does not wrap", "hello big world", 0, true, {"hello big world"}},
        {"empty text is one empty line", "", 100, true, {""}},
        {"carriage returns before breaks go", "a\r\nb", 100, true, {"a", "b"}},
    };
    FixedWidth m;
    for (const auto& c : cases) {
        auto layout = LayoutText(c.text, m, c.width, c.wrap, TextAlignment::TopLeft);
        EXPECT_EQ(Lines(layout), c.lines) << c.name;
        // Empty lines count towards the height: "one\ntwo\n\nfour" is 4 lines, so 80, and empty
        // text is still 20 high.
        EXPECT_FLOAT_EQ(layout.height, 20.0f * static_cast<float>(c.lines.size())) << c.name;
        // The limit applies only where wrapping is in force; the unwrapped "hello big world" is
        // 150 wide in a box of 50.
        if (c.wrap && c.width > 0) {
            for (const auto& line : layout.lines)
                EXPECT_LE(line.width, c.width) << c.name << ": " << line.text;
        }
    }
}

TEST(TextLayout, AlignsLinesInsideTheBlock) {
    FixedWidth m;
    struct Case {
        TextAlignment a;
        float firstX, secondX;
    };
    // "abcdef" is 60 wide and "ab" 20, in a box 100 wide.
    for (auto [a, firstX, secondX] :
         {Case{TextAlignment::TopLeft, 0, 0}, Case{TextAlignment::MiddleCenter, 20, 40},
          Case{TextAlignment::BottomRight, 40, 80}}) {
        auto layout = LayoutText("abcdef ab", m, 100, true, a);
        ASSERT_EQ(layout.lines.size(), 1u);  // fits: one line of 90
        layout = LayoutText("abcdef\nab", m, 100, true, a);
        ASSERT_EQ(layout.lines.size(), 2u);
        // With wrapping on, the block takes the box's width and lines are aligned within that.
        // Centred, the offsets are (100 - 60) / 2 = 20 and (100 - 20) / 2 = 40.
        EXPECT_FLOAT_EQ(layout.width, 100);
        EXPECT_FLOAT_EQ(layout.lines[0].x, firstX);
        EXPECT_FLOAT_EQ(layout.lines[1].x, secondX);
    }
    // Without wrapping the block is as wide as its widest line.
    auto layout = LayoutText("abcdef\nab", m, 100, false, TextAlignment::TopRight);
    EXPECT_FLOAT_EQ(layout.width, 60);
    // Right alignment works inside the 60 wide block, not the box of 100, so the shorter line
    // starts at 60 - 20 = 40.
    EXPECT_FLOAT_EQ(layout.lines[1].x, 40);
}

TEST(TextLayout, AlignmentFractions) {
    // The fraction is the share of the spare space put before the text: 0.5 of the 40 left beside
    // a line of 60 in a box of 100 gives the 20 seen above.
    EXPECT_EQ(engine::AlignmentX(TextAlignment::TopLeft), 0.0f);
    EXPECT_EQ(engine::AlignmentX(TextAlignment::MiddleCenter), 0.5f);
    EXPECT_EQ(engine::AlignmentX(TextAlignment::BottomRight), 1.0f);
    EXPECT_EQ(engine::AlignmentY(TextAlignment::TopRight), 0.0f);
    EXPECT_EQ(engine::AlignmentY(TextAlignment::MiddleLeft), 0.5f);
    EXPECT_EQ(engine::AlignmentY(TextAlignment::BottomCenter), 1.0f);
}

TEST(TextLayout, WrapsWithTheSystemFontInsideTheBox) {
    engine::Fonts fonts;
    ASSERT_FALSE(fonts.DefaultFile().empty()) << "no system font";
    const engine::FontFace* face = fonts.Face({}, 24);
    ASSERT_NE(face, nullptr);
    const std::string text = "The quick brown fox jumps over the lazy dog near the river bank";
    auto layout = LayoutText(text, *face, 220, true, TextAlignment::TopLeft);
    EXPECT_GT(layout.lines.size(), 2u);
    std::string joined;
    for (const auto& line : layout.lines) {
        EXPECT_LE(line.width, 220) << line.text;
        EXPECT_GT(line.width, 0) << line.text;
        // A wrap drops the space it breaks at, so joining with single spaces must rebuild the
        // text. A word cut in two would gain a space and fail the comparison.
        joined += (joined.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(joined, text);  // nothing lost, no word broken
    // A wider font size makes more lines of the same text.
    auto bigger = LayoutText(text, *fonts.Face({}, 36), 220, true, TextAlignment::TopLeft);
    EXPECT_GT(bigger.lines.size(), layout.lines.size());
    EXPECT_GT(bigger.lineHeight, layout.lineHeight);
}

TEST(TextLayout, AMissingFontFallsBackToTheDefaultWithOneMessage) {
    engine::LogCapture log;
    engine::Fonts fonts;
    const engine::FontFace* a = fonts.Face("/no/such/font.ttf", 20);
    const engine::FontFace* b = fonts.Face("/no/such/font.ttf", 20);
    ASSERT_NE(a, nullptr);
    // Comparing pointers shows that both requests, and the plain default at the same size, share
    // one face rather than loading equal copies.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, fonts.Face({}, 20));
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.ContainsSubstring("/no/such/font.ttf"));
}

}  // namespace

namespace {

TEST(TextLayout, TheSettingsCanNameAnotherDefaultFont) {
    const std::filesystem::path serif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    if (!std::filesystem::exists(serif)) GTEST_SKIP() << "no serif font here";
    engine::Fonts sans, chosen(serif);
    EXPECT_EQ(chosen.DefaultFile(), serif);
    const std::string text = "Illuminating typography";
    // Different widths for the same string show that the two defaults really are different fonts;
    // this needs a system default that measures unlike the serif file.
    EXPECT_NE(sans.Face({}, 30)->Width(text), chosen.Face({}, 30)->Width(text));
    EXPECT_EQ(chosen.Face({}, 30)->Width(text), sans.Face(serif, 30)->Width(text));
}

}  // namespace
