/*
 * Gathers the warnings and errors that the log capture holds and shows the newest of them as
 * coloured rows on a canvas of their own. AfterLateUpdate moves captured entries into a short
 * queue, and when something joined, Show breaks the queue into rows and writes them to the row
 * objects. The canvas is built from a JSON template when it is first needed, then kept and
 * switched on and off. Template and code must agree on its shape: the root's first child is the
 * strip, and the strip's children are the rows in order.
 */
#include "app/log_strip.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/content.h"
#include "engine/content/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace app {

namespace {

constexpr float kLineHeight = 40;
constexpr float kMargin = 8;
// Screen pixels left free at the top for the development run's read-outs (frame rate and memory,
// two labels in the top-left corner).
constexpr float kBelowReadouts = 90;

// Above every canvas of the game, the scene transition's included.
nlohmann::json StripTemplate() {
    nlohmann::json lines = nlohmann::json::array();
    // Rows hang from the strip's top edge, each a line height below the one before: the first at
    // -8, the second at -48, the eighth at -288. The anchors stretch a row to the strip's width,
    // and the negative width takes a margin off each side.
    for (size_t i = 0; i < LogStrip::kRows; ++i)
        lines.push_back({{"name", "Row" + std::to_string(i + 1)},
                         {"components",
                          {{{"type", "UIRect"},
                            {"anchorMin", {0, 1}},
                            {"anchorMax", {1, 1}},
                            {"pivot", {0.5, 1}},
                            {"anchoredPosition", {0, -(kMargin + kLineHeight * static_cast<float>(i))}},
                            {"size", {-2 * kMargin, kLineHeight}}},
                           {{"type", "UIText"}, {"fontSize", 26}, {"wrap", false}, {"acceptsPointer", false}}}}});
    return {{"name", "DevLogStrip"},
            {"components",
             {{{"type", "Canvas"}, {"referenceResolution", {1080, 1920}}, {"matchWidthOrHeight", 0},
               {"sortingOrder", 30000}}}},
            {"children",
             {{{"name", "Strip"},
               {"components",
                {{{"type", "UIRect"}, {"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}},
                  {"size", {0, 0}}},
                 {{"type", "UIImage"}, {"color", {0.05, 0.05, 0.08, 0.8}}, {"acceptsPointer", false}}}},
               {"children", lines}}}}};
}

}  // namespace

// The offset is worked out again on each call because the scale factor follows the screen: at a
// factor of 0.5, 90 pixels are 180 canvas units.
void LogStrip::AfterLateUpdate() {
    // The read-outs keep their pixels whatever the screen's size; the canvas scales with it.
    if (strip_)
        if (auto* canvas = strip_->GetComponent<engine::Canvas>(); canvas && canvas->ScaleFactor() > 0)
            if (engine::Transform* strip = strip_->GetTransform().GetChild(0))
                if (auto* rect = strip->Owner().GetComponent<engine::UIRect>())
                    rect->SetAnchoredPosition({0, -kBelowReadouts / canvas->ScaleFactor()});
    bool added = false;
    for (const auto& e : capture_.Entries()) {
        if (e.level == engine::LogLevel::Info) continue;
        lines_.push_back(e);
        // The oldest line makes room, so a burst of nine in one frame leaves its last five.
        if (lines_.size() > kLines) lines_.pop_front();
        added = true;
    }
    // Without this the same entries would join the queue again on the next frame.
    capture_.Clear();
    if (added) Show();
}

std::vector<std::string> LogStrip::Rows(const engine::LogEntry& entry) {
    std::string text = std::string(entry.level == engine::LogLevel::Error ? "error: " : "warning: ") + entry.text;
    std::vector<std::string> rows;
    while (text.size() > kRowChars) {
        size_t cut = text.rfind(' ', kRowChars);
        // A space in the first half of the row would leave it mostly empty, so the text is then
        // cut at the full 76 bytes instead.
        if (cut == std::string::npos || cut < kRowChars / 2) cut = kRowChars;
        // Never inside a character of several bytes.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        rows.push_back(text.substr(0, cut));
        // The break stands for the space at the cut, so that one is dropped; a cut inside a word
        // loses nothing.
        text.erase(0, text[cut] == ' ' ? cut + 1 : cut);
    }
    rows.push_back(text);
    return rows;
}

void LogStrip::Clear() {
    lines_.clear();
    capture_.Clear();
    if (!strip_) return;
    Show();  // empties its rows
    // This has to follow Show, which switches the strip on.
    strip_->SetActive(false);
}

void LogStrip::Show() {
    if (strip_) strip_->SetActive(true);
    if (!strip_) {
        engine::ReadContext ctx("the development log strip");
        auto definition =
            engine::ContentBuilder::BuildTemplate(StripTemplate(), ctx, &engine::Engine::Current().GetResources());
        if (!definition || ctx.HasErrors()) return;  // said in the log, and so on the terminal
        engine::SceneObject* made = engine::Instantiate(*definition);
        if (!made) return;
        engine::KeepAcrossSceneLoads(made);
        strip_ = made;
    }
    engine::Transform* strip = strip_->GetTransform().GetChild(0);
    if (!strip) return;
    // The newest rows, each in the colour of its line.
    std::vector<std::pair<std::string, bool>> rows;
    // The flag goes with every row, so a long line keeps its colour on all the rows it takes.
    for (const auto& line : lines_)
        for (auto& row : Rows(line)) rows.emplace_back(std::move(row), line.level == engine::LogLevel::Error);
    // Five lines can break into more than eight rows. The front holds the oldest: of eleven rows
    // the first three go.
    if (rows.size() > kRows) rows.erase(rows.begin(), rows.end() - kRows);
    // Three rows make the strip 2 * 8 + 40 * 3 = 136 units high.
    if (auto* rect = strip->Owner().GetComponent<engine::UIRect>())
        rect->sizeDelta.y = 2 * kMargin + kLineHeight * static_cast<float>(rows.size());
    // Goes over all the row objects, not just the filled ones, so that text left from a fuller
    // strip is wiped.
    for (size_t i = 0; i < kRows; ++i) {
        engine::Transform* row = strip->GetChild(i);
        auto* text = row ? row->Owner().GetComponent<engine::UIText>() : nullptr;
        if (!text) continue;
        text->SetText(i < rows.size() ? rows[i].first : "");
        if (i < rows.size())
            text->color = rows[i].second ? engine::Color{1, 0.55f, 0.5f, 1} : engine::Color{1, 0.85f, 0.4f, 1};
    }
}

}  // namespace app
