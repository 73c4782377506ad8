#pragma once
// One element of a staged UI animation: sets its target's look at once (Init) or tweens it in
// (Forward) or out (Backward). Groups hold a list of mixed kinds (see animation_group.h).

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/reflect.h"

namespace game {

class AnimationBase : public engine::PolyValue {
  public:
    // The stagger of this element within its group.
    float Interval() const { return interval; }
    // The length of this element's tween.
    float Duration() const { return duration; }

    // State 0 is the start of the animation (hidden), 1 its end (shown).
    virtual void Init(int32_t state) = 0;
    virtual void Forward() = 0;
    virtual void Backward() = 0;

    float interval = 0.25f;
    float duration = 0.5f;

  protected:
    // The target of an element, or null with an error line when content left it empty.
    template <class T>
    static T* Present(const engine::Ref<T>& target, const char* what) {
        if (!target) ReportMissing(what);
        return target.Get();
    }

  private:
    static void ReportMissing(const char* what);
};

}  // namespace game
