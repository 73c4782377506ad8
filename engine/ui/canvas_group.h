#pragma once
// A canvas group shapes a whole UI subtree: its opacity multiplies the colours of every element
// below it, and its two switches (interaction and blocking the pointer) must be on in every group
// above an element for the element to react or to catch the pointer. Nested groups combine.
//
// Content: { "type": "CanvasGroup", "alpha": 1, "interactable": true, "blocksPointer": true }

#include "engine/core/component.h"

namespace engine {

class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksPointer = true;

    float Alpha() const { return alpha; }
    void SetAlpha(float a) { alpha = a; }
    void SetInteractable(bool on) { interactable = on; }
    void SetBlocksPointer(bool on) { blocksPointer = on; }
};

// The combined effect of every enabled canvas group on an object and above it.
struct GroupEffect {
    float alpha = 1;
    bool interactable = true;
    bool blocksPointer = true;
    void Apply(const CanvasGroup& g) {
        alpha *= g.alpha;
        interactable = interactable && g.interactable;
        blocksPointer = blocksPointer && g.blocksPointer;
    }
};
GroupEffect GroupEffectOf(const SceneObject& object);

}  // namespace engine
