#pragma once
// Breaking text into lines: explicit line breaks, word wrapping inside a box width (a word too
// long for a line of its own is broken between characters) and horizontal alignment. Measuring
// is left to a TextMeasure, so that the same layout serves drawing, sizing and tests.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Nine placements of a text block in its box.
enum class TextAlignment : int32_t {
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};
// 0, 0.5 or 1: where the block sits across (left to right) and down (top to bottom) its box.
float AlignmentX(TextAlignment a);
float AlignmentY(TextAlignment a);

enum class FontStyle : int32_t { Normal, Bold };

class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    // Advance width of a run of UTF-8 text on one line.
    virtual float Width(std::string_view text) const = 0;
    // Distance from one baseline to the next.
    virtual float LineHeight() const = 0;
};

struct TextLine {
    std::string text;
    float width = 0;
    float x = 0;  // from the block's left edge, after alignment
};

struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0;   // the block: the box width when wrapping, else the widest line
    float height = 0;  // lines times line height
    float lineHeight = 0;
};

// Lays out `text` for a box `boxWidth` wide. Without wrapping (or with a box width of 0 or less)
// only explicit line breaks start new lines. Spaces at a wrap point are dropped.
TextLayout LayoutText(std::string_view text, const TextMeasure& measure, float boxWidth, bool wrap,
                      TextAlignment alignment);

}  // namespace engine
