#pragma once
// Immediate-mode labels: debug read-outs drawn after everything else, asked for anew every frame
// that is drawn. A component that implements LabelSource is asked (while it is active and
// enabled) to add its labels; labels with a greater depth are drawn first, so a smaller depth
// lies on top.
//
//   class FrameRateLabel : public engine::Component, public engine::LabelSource {
//       void OnDrawLabels(engine::LabelList& labels) override {
//           labels.Add({engine::Rect2::FromTopLeft(5, 5, 200, 50, screenHeight), "FPS: 60"});
//       }
//   };

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/painter.h"

namespace engine {

struct Label {
    Rect2 rect;  // screen pixels, origin bottom-left
    std::string text;
    float fontSize = 25;  // pixels
    Color color = Color::Black();
    FontStyle style = FontStyle::Normal;
    TextAlignment alignment = TextAlignment::TopLeft;
    int depth = 0;
};

class LabelList {
  public:
    void Add(Label label) { labels_.push_back(std::move(label)); }
    const std::vector<Label>& All() const { return labels_; }
    void Clear() { labels_.clear(); }

  private:
    std::vector<Label> labels_;
};

class LabelSource {
  public:
    virtual ~LabelSource() = default;
    virtual void OnDrawLabels(LabelList& labels) = 0;
};

}  // namespace engine
