#pragma once
// A paged list: a viewport (this object's rectangle) over a row of pages (the active children of
// `content`), one viewport wide each, laid out left to right. Dragging moves the row with the
// pointer; letting go snaps to a whole page: the next or previous one when the drag went further
// than `turnDistance` (a fraction of the page width), else the nearest. GoToPage moves there from
// code with the same snap; JumpToPage moves at once. Snaps take `snapDuration` seconds of
// unscaled time and announce the new page through `onPageChanged`.
//
// Content: { "type": "PagedList", "content": "Viewport/Pages", "startPage": 0, "snapDuration": 0.25,
//            "onPageChanged": [ ... ] }

#include <cstdint>

#include "engine/core/callback_list.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/ui_events.h"

namespace engine {

class UIRect;

class PagedList : public Component, public DragReceiver {
  public:
    Ref<UIRect> content;
    int32_t startPage = 0;
    float snapDuration = 0.25f;
    float turnDistance = 0.2f;
    CallbackList<int32_t> onPageChanged;

    int32_t CurrentPage() const { return page_; }
    int32_t PageCount() const;
    float PageWidth() const;
    // Snaps to a page (clamped to the pages there are).
    void GoToPage(int32_t page);
    void JumpToPage(int32_t page);
    void NextPage() { GoToPage(page_ + 1); }
    void PreviousPage() { GoToPage(page_ - 1); }
    bool IsSnapping() const { return snapping_; }

    void OnStart() override;
    void OnUpdate() override;
    void OnDragBegin(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnDragEnd(const PointerEventData& e) override;

  private:
    void LayoutPages();
    float PageX(int32_t page) const { return -static_cast<float>(page) * PageWidth(); }
    float ContentX();
    void SetContentX(float x);
    void SetPage(int32_t page);
    int32_t Clamp(int32_t page) const;

    int32_t page_ = 0;
    bool placed_ = false;  // a page was chosen (before the start the start page waits)
    bool snapping_ = false;
    float snapFrom_ = 0, snapTo_ = 0, snapTime_ = 0;
    bool dragging_ = false;
    float dragStartX_ = 0;
    int32_t dragStartPage_ = 0;
};

}  // namespace engine
