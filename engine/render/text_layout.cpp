/*
 * Breaks text into aligned lines in two passes. LayoutText first cuts the text at line feeds and,
 * when wrapping, has WrapParagraph split each paragraph to the box width. Only then can it place
 * the lines, since without wrapping the block is as wide as its widest line. The alignment
 * functions compute with the enum's numeric order, which the registrations at the end repeat.
 */
#include "engine/render/text_layout.h"

#include <algorithm>

#include "engine/core/reflect.h"

namespace engine {

// The nine alignments run left to right, then top to bottom.
float AlignmentX(TextAlignment a) { return 0.5f * static_cast<float>(static_cast<int>(a) % 3); }
// MiddleRight is 5: 5 / 3 gives row 1, so 0.5 down, and 5 % 3 gives column 2, so 1 across.
float AlignmentY(TextAlignment a) { return 0.5f * static_cast<float>(static_cast<int>(a) / 3); }

namespace {

// Steps past one character by skipping continuation bytes (10xxxxxx), so a two-byte character at 0
// gives 2. It moves at least one byte, so malformed text cannot stall the caller.
size_t Utf8Next(std::string_view s, size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

// Splits one paragraph (no line breaks inside) into lines that fit `width`.
void WrapParagraph(std::string_view para, const TextMeasure& m, float width, std::vector<TextLine>& out) {
    std::string line;
    size_t i = 0;
    // Trailing spaces go before the line is measured, or they would shift centred and
    // right-aligned text.
    auto flush = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back({line, m.Width(line), 0});
        line.clear();
    };
    while (i < para.size()) {
        size_t wordEnd = para.find(' ', i);
        if (wordEnd == std::string_view::npos) wordEnd = para.size();
        std::string_view word = para.substr(i, wordEnd - i);
        std::string candidate = line + std::string(word);
        // An empty line takes any word, so a word that is too long reaches the splitting below
        // instead of being put off forever.
        if (m.Width(candidate) <= width || line.empty()) {
            if (line.empty() && m.Width(word) > width) {
                // Too long for any line: break it between characters.
                size_t c = 0;
                while (c < word.size()) {
                    size_t next = Utf8Next(word, c);
                    std::string grown = line + std::string(word.substr(c, next - c));
                    // `c` stays put, so the same character is tried again on the empty line, which
                    // accepts it even if it alone is too wide. The last piece stays in `line`, and
                    // the next word may follow it.
                    if (!line.empty() && m.Width(grown) > width) {
                        flush();
                        continue;
                    }
                    line = std::move(grown);
                    c = next;
                }
            } else {
                line = std::move(candidate);
            }
        } else {
            flush();
            continue;  // the word starts the next line
        }
        i = wordEnd;
        // Keep the spaces after the word; they go if the line wraps here.
        while (i < para.size() && para[i] == ' ') {
            line += ' ';
            ++i;
        }
    }
    // Runs for an empty paragraph too, so a blank line keeps its height.
    flush();
}

}  // namespace

TextLayout LayoutText(std::string_view text, const TextMeasure& measure, float boxWidth, bool wrap,
                      TextAlignment alignment) {
    TextLayout layout;
    layout.lineHeight = measure.LineHeight();
    bool wraps = wrap && boxWidth > 0;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string_view para =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Drops the carriage return of a CR LF line break.
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (wraps) {
            WrapParagraph(para, measure, boxWidth, layout.lines);
        } else {
            layout.lines.push_back({std::string(para), measure.Width(para), 0});
        }
        // The test follows the push, so empty text gives one line and "a\n" gives two.
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    float widest = 0;
    for (const auto& l : layout.lines) widest = std::max(widest, l.width);
    layout.width = wraps ? boxWidth : widest;
    float ax = AlignmentX(alignment);
    // In a box 100 wide, a centred line of 60 starts at 20.
    for (auto& l : layout.lines) l.x = (layout.width - l.width) * ax;
    layout.height = layout.lineHeight * static_cast<float>(layout.lines.size());
    return layout;
}

static EnumRegistration<TextAlignment> alignmentEnum("TextAlignment", {{"TopLeft", 0},
                                                                       {"TopCenter", 1},
                                                                       {"TopRight", 2},
                                                                       {"MiddleLeft", 3},
                                                                       {"MiddleCenter", 4},
                                                                       {"MiddleRight", 5},
                                                                       {"BottomLeft", 6},
                                                                       {"BottomCenter", 7},
                                                                       {"BottomRight", 8}},
    "Where a text block sits in its box: top, middle or bottom, and left, centre or right.");
static EnumRegistration<FontStyle> fontStyleEnum("FontStyle", {{"Normal", 0}, {"Bold", 1}},
    "The weight of a text's font.");

}  // namespace engine
