/*
 * Turns page numbers into horizontal positions of the content rectangle and moves it there at
 * once, by a timed snap or under a drag. Page n sits at minus n page widths, so the row slides
 * left as the number grows. That holds only once LayoutPages has pinned the content's pivot and
 * anchors to the left edge, so jumps, snaps and drags lay the pages out before they read or set
 * its position. A drag ends in GoToPage, and OnUpdate then carries the snap through.
 */
#include "engine/ui/paged_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {
// Eases in and out with no speed at either end: 0.25 gives about 0.16, 0.5 gives 0.5.
float SmoothStep(float t) {
    return t * t * (3 - 2 * t);
}
}  // namespace

// Counted afresh on each call, so a page switched on or off counts at once.
int32_t PagedList::PageCount() const {
    const UIRect* c = content.Get();
    if (!c) return 0;
    int32_t n = 0;
    const Transform& t = c->GetTransform();
    for (size_t i = 0; i < t.ChildCount(); ++i) n += t.GetChild(i)->Owner().ActiveSelf() ? 1 : 0;
    return n;
}

float PagedList::PageWidth() const {
    const UIRect* r = GetComponent<UIRect>();
    return r ? r->Size().x : 0;
}

// With no pages the upper bound is raised to 0, which keeps the bounds in order for std::clamp and
// yields page 0.
int32_t PagedList::Clamp(int32_t page) const {
    return std::clamp(page, 0, std::max(PageCount() - 1, 0));
}

void PagedList::LayoutPages() {
    UIRect* c = content.Get();
    if (!c) return;
    float w = PageWidth();
    c->anchorMin = {0, 0};
    c->anchorMax = {0, 1};
    c->pivot = {0, 0.5f};
    c->sizeDelta = {w * static_cast<float>(PageCount()), 0};
    Transform& t = c->GetTransform();
    int32_t i = 0;
    for (size_t k = 0; k < t.ChildCount(); ++k) {
        SceneObject& o = t.GetChild(k)->Owner();
        if (!o.ActiveSelf()) continue;
        if (auto* r = o.GetComponent<UIRect>()) {
            r->anchorMin = {0, 0};
            r->anchorMax = {0, 1};
            r->pivot = {0.5f, 0.5f};
            r->sizeDelta = {w, 0};
            // Pages are placed by their centres: at a width of 400 the second active page is
            // centred on 600 and spans 400 to 800.
            r->SetAnchoredPosition({w * (static_cast<float>(i) + 0.5f), 0});
        }
        // An active child without a UIRect still takes a slot, because PageCount counts it too.
        ++i;
    }
}

float PagedList::ContentX() {
    UIRect* c = content.Get();
    return c ? c->AnchoredPosition().x : 0;
}

void PagedList::SetContentX(float x) {
    if (UIRect* c = content.Get()) c->SetAnchoredPosition({x, 0});
}

// page_ is stored before the callbacks run, so a handler that asks for CurrentPage gets the new
// page.
void PagedList::SetPage(int32_t page) {
    if (page == page_) return;
    page_ = page;
    onPageChanged.Invoke(page);
}

void PagedList::GoToPage(int32_t page) {
    placed_ = true;
    LayoutPages();
    page = Clamp(page);
    // The snap starts from wherever the row is now, so a call during another snap or after a drag
    // causes no jump. The page is announced as the snap starts, not when it arrives.
    snapFrom_ = ContentX();
    snapTo_ = PageX(page);
    snapTime_ = 0;
    snapping_ = snapDuration > 0 && std::fabs(snapTo_ - snapFrom_) > 1e-3f;
    if (!snapping_) SetContentX(snapTo_);
    SetPage(page);
}

void PagedList::JumpToPage(int32_t page) {
    placed_ = true;
    LayoutPages();
    page = Clamp(page);
    snapping_ = false;
    SetContentX(PageX(page));
    SetPage(page);
}

void PagedList::OnStart() {
    if (placed_) return;       // code chose a page before the first frame
    // Setting page_ first makes SetPage inside JumpToPage see no change, so onPageChanged stays
    // silent.
    page_ = Clamp(startPage);  // the start page is where the list is, not a change
    JumpToPage(page_);
}

void PagedList::OnUpdate() {
    LayoutPages();
    if (!snapping_ || dragging_) return;
    snapTime_ += Time::UnscaledDelta();
    float t = snapDuration > 0 ? Clamp01(snapTime_ / snapDuration) : 1;
    SetContentX(Lerp(snapFrom_, snapTo_, SmoothStep(t)));
    if (t >= 1) snapping_ = false;
}

// Pointer movement in screen pixels, as a distance in the content's parent frame.
static float LocalDeltaX(const UIRect& content, Vec2 pixels) {
    const Transform* parent = content.GetTransform().Parent();
    if (!parent) return pixels.x;
    // Transformed as a direction, so only the parent's scale and rotation count: under a parent
    // scaled by 2, 100 pixels become 50 units.
    Vec3 v = parent->WorldToLocal().MultiplyVector({pixels.x, pixels.y, 0});
    return v.x;
}

void PagedList::OnDragBegin(const PointerEventData&) {
    LayoutPages();
    dragging_ = true;
    snapping_ = false;
    dragStartX_ = ContentX();
    dragStartPage_ = page_;
}

void PagedList::OnDrag(const PointerEventData& e) {
    UIRect* c = content.Get();
    if (!dragging_ || !c) return;
    float w = PageWidth();
    // Measured from the press rather than summed from deltas, so the row meets the pointer again
    // after being held at a limit. With three pages of 400 the limits below are -900 and 100.
    float x = dragStartX_ + LocalDeltaX(*c, e.position - e.pressPosition);
    // A quarter page of give past either end.
    x = std::clamp(x, PageX(std::max(PageCount() - 1, 0)) - w * 0.25f, w * 0.25f);
    SetContentX(x);
}

void PagedList::OnDragEnd(const PointerEventData& e) {
    if (!dragging_) return;
    // Applies the release position; it must come before dragging_ is cleared, or OnDrag would
    // ignore it.
    OnDrag(e);
    dragging_ = false;
    float w = PageWidth();
    float moved = ContentX() - dragStartX_;
    int32_t target = dragStartPage_;
    // With a width of 400 and turnDistance 0.2, a move of up to 80 returns to the starting page,
    // -100 turns one page on, and -700 rounds to two.
    if (w > 0 && std::fabs(moved) > turnDistance * w)
        target = dragStartPage_ +
                 (moved < 0 ? 1 : -1) * std::max(1, static_cast<int32_t>(std::fabs(moved) / w + 0.5f));
    GoToPage(target);
}

static TypeRegistration<PagedList> registration("PagedList", [](auto& t) {
    t.Describe("A row of pages (the active children of its content) that the player swipes through one page "
               "at a time.");
    t.Field("content", &PagedList::content);
    t.Field("startPage", &PagedList::startPage);
    t.Field("snapDuration", &PagedList::snapDuration);
    t.Field("turnDistance", &PagedList::turnDistance);
    t.Field("onPageChanged", &PagedList::onPageChanged);
    t.Op("GoToPage", &PagedList::GoToPage);
    t.Op("JumpToPage", &PagedList::JumpToPage);
    t.Op("NextPage", &PagedList::NextPage);
    t.Op("PreviousPage", &PagedList::PreviousPage);
});

}  // namespace engine
