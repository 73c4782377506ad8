/*
 * Collects debug lines during a frame and paints them as thin rectangles in screen space. DrawLine
 * and DrawTable append to the list held by a layer that is registered as an engine system; the
 * engine then calls the layer to clear the list and to draw it. Every access goes through Layer,
 * which gives null outside a development run, so there the calls store nothing.
 */
#include "game/common/utils/gizmos_utils.h"

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/draw_layer.h"
#include "engine/render/painter.h"
#include "engine/render/renderer.h"

namespace game {

namespace {

constexpr float kLineWidthPixels = 2;

// Holds the frame's lines and draws them after the world, before the UI's canvases.
class DebugLineLayer final : public engine::EngineSystem, public engine::DrawLayer {
  public:
    std::vector<DebugLine> lines;

    // A new frame starts without lines; those of the last one stay until here, so a drawing
    // asked for between frames (a screenshot) still shows them.
    void BeforeUpdate() override { lines.clear(); }

    void DrawOver(engine::Painter& painter) override {
        if (lines.empty()) return;
        engine::WorldView view = engine::MainWorldView();
        // Without a valid view there is no transform to the screen, so nothing is painted, but the
        // lines stay in the list.
        if (!view.valid) return;
        for (const DebugLine& line : lines) {
            engine::Vec2 a = view.worldToScreen.Apply(line.from.XY());
            engine::Vec2 b = view.worldToScreen.Apply(line.to.XY());
            engine::Vec2 d = b - a;
            float length = d.Length();
            // A line whose ends meet on screen has no direction, and dividing by its length would
            // give NaN. Written as a negation, the test also skips a length that is already NaN.
            if (!(length > 0)) continue;
            engine::Vec2 along = d / length;
            // The local x axis runs along the line and y across it, in screen pixels.
            engine::Affine2 place{along.x, along.y, -along.y, along.x, a.x, a.y};
            // The rectangle starts half a width below the local x axis, so a 2 pixel line covers
            // -1 to 1 and is centred on its path. The width is in screen pixels and does not
            // change with zoom.
            painter.DrawSprite(nullptr, {0, -kLineWidthPixels / 2, length, kLineWidthPixels}, place,
                               line.color);
        }
    }
};

engine::StandardSystem debugLines(130, [](engine::Runtime& r) {
    r.AddSystem(std::make_unique<DebugLineLayer>());
});

// Looks the layer up on each call, so no pointer outlives its runtime. Callers must handle null:
// there may be no runtime, or the run may not be a development one.
DebugLineLayer* Layer() {
    engine::Runtime* r = engine::Runtime::TryCurrent();
    if (!r || !r->Facts().devRun) return nullptr;
    return r->FindSystem<DebugLineLayer>();
}

}  // namespace

void GizmosUtils::DrawLine(engine::Vec3 from, engine::Vec3 to, engine::Color color) {
    if (DebugLineLayer* layer = Layer()) layer->lines.push_back({from, to, color});
}

void GizmosUtils::DrawTable(int32_t width, int32_t height, engine::Vec3 center, engine::Vec3 cellSize,
                            engine::Color color) {
    // Checked before the layer is looked up, so an oversized table is reported even in runs that
    // draw nothing.
    if (width > kMaxTableCells || height > kMaxTableCells) {
        engine::log::Error("GizmosUtils.DrawTable draws at most " + std::to_string(kMaxTableCells) +
                           " cells a side, not " + std::to_string(width) + " x " + std::to_string(height));
        return;
    }
    if (!Layer()) return;
    // Halves are taken as floats so that odd counts stay centred: 3 cells of width 2 around x = 0
    // run from -3 to 3, with vertical lines at -3, -1, 1 and 3.
    float halfWidth = static_cast<float>(width) / 2, halfHeight = static_cast<float>(height) / 2;
    float bottom = center.y - halfHeight * cellSize.y, top = center.y + halfHeight * cellSize.y;
    float left = center.x - halfWidth * cellSize.x, right = center.x + halfWidth * cellSize.x;
    for (int32_t i = 0; i <= width; ++i) {
        float x = center.x + cellSize.x * (-halfWidth + static_cast<float>(i));
        DrawLine({x, bottom, center.z}, {x, top, center.z}, color);
    }
    for (int32_t j = 0; j <= height; ++j) {
        float y = center.y + cellSize.y * (-halfHeight + static_cast<float>(j));
        DrawLine({left, y, center.z}, {right, y, center.z}, color);
    }
}

// The reference is to the layer's live list, which empties when the next frame begins; copy it to
// keep the lines. The static empty list gives callers something valid to refer to when there is no
// layer.
const std::vector<DebugLine>& GizmosUtils::Lines() {
    static const std::vector<DebugLine> none;
    DebugLineLayer* layer = Layer();
    return layer ? layer->lines : none;
}

}  // namespace game
