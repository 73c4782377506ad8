/*
 * Lays out, draws and hit-tests the UI trees. Canvases enter a registry when enabled and leave it
 * when disabled; CanvasesInDrawOrder picks from it those that stand as trees of their own and
 * sorts them. Layout, painting and press tests all walk that sorted list. Painting and hit tests
 * share VisitGraphics, so what is drawn last is also what is hit first. Layout has to run before
 * drawing or hit tests for a changed screen size to show in them.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/guard.h"
#include "engine/core/reflect.h"
#include "engine/core/runtime.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/input/pointer_capture.h"
#include "engine/render/draw_layer.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_tree.h"

namespace engine {

// Blends the two ratios as powers of two. A ratio of 2 in width and 0.5 in height gives logs 1 and
// -1, so match 0.5 yields 2^0 = 1, where a plain average would give 1.25. A size of zero or less
// gives 1, which also keeps ScaleFactor's result fit to divide by.
float Canvas::ScaleFactorFor(Vec2 screen, Vec2 reference, float match) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    float w = std::log2(screen.x / reference.x);
    float h = std::log2(screen.y / reference.y);
    return std::exp2(Lerp(w, h, Clamp01(match)));
}

// The smaller ratio lets both sides fit. A 1920 x 1080 screen with a 1080 x 1920 reference gives
// min(1.78, 0.5625) = 0.5625, so the canvas becomes about 3413 x 1920 units.
float Canvas::ExpandingScaleFactorFor(Vec2 screen, Vec2 reference) {
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

static Vec2 ScreenSize() {
    const Device& d = Runtime::Current().Get<Device>();
    return {static_cast<float>(d.ScreenWidth()), static_cast<float>(d.ScreenHeight())};
}

float Canvas::ScaleFactor() const {
    return expand ? ExpandingScaleFactorFor(ScreenSize(), referenceResolution)
                  : ScaleFactorFor(ScreenSize(), referenceResolution, matchWidthOrHeight);
}

Vec2 Canvas::Size() const {
    return ScreenSize() / ScaleFactor();
}

// Adds the rectangle on first use, so a canvas needs none in its content.
UIRect& Canvas::Rect() {
    if (UIRect* r = GetComponent<UIRect>()) return *r;
    return Owner().AddComponent<UIRect>();
}

namespace {
// The canvases that are switched on, in the order they were, so that the UI is found without
// walking every object of the world each frame. The renderer draws them over the world, those on
// top over its other layers too, and those take their presses before the pointer captures.
class CanvasRegistry final : public EngineSystem, public DrawLayer, public PointerOverCaptures {
public:
    explicit CanvasRegistry(Runtime& runtime) : runtime_(runtime) {}

    std::vector<Canvas*> enabled;
    std::vector<Canvas*> drawOrder;  // reused by every query

    void PrepareDraw() override { LayoutCanvases(runtime_.GetWorld()); }
    void DrawOver(Painter& painter) override { DrawCanvases(painter, false); }
    void DrawTop(Painter& painter) override { DrawCanvases(painter, true); }
    bool HoldsPress(Vec2 screenPoint) const override;

private:
    // The canvases on top, or the others.
    void DrawCanvases(Painter& painter, bool onTop);

    Runtime& runtime_;
};

// Null without a current engine or without the system; callers then skip their work.
CanvasRegistry* Registry() {
    Runtime* r = Runtime::TryCurrent();
    return r ? r->FindSystem<CanvasRegistry>() : nullptr;
}

StandardSystem canvasRegistry(140, [](Runtime& r) { r.AddSystem(std::make_unique<CanvasRegistry>(r)); });
}  // namespace

void Canvas::OnCreate() {
    Layout();
}

// Enabling again puts the canvas at the back of the list, so it then draws last among those of
// equal sorting order.
void Canvas::OnEnable() {
    if (CanvasRegistry* r = Registry()) r->enabled.push_back(this);
}

// The registry holds plain pointers, so a canvas must leave here before it is destroyed.
void Canvas::OnDisable() {
    if (CanvasRegistry* r = Registry()) std::erase(r->enabled, this);
}

// The walk starts at the parent and does not ask whether the canvases it meets are enabled.
bool Canvas::IsRoot() const {
    for (Transform* p = GetTransform().Parent(); p; p = p->Parent())
        if (p->Owner().GetComponent<Canvas>()) return false;
    return true;
}

// Goes on to the top of the hierarchy and keeps the last canvas met, which is the outermost.
Canvas* RootCanvasOf(const SceneObject& object) {
    Canvas* found = nullptr;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (auto* c = t->Owner().GetComponent<Canvas>()) found = c;
    return found;
}

// Parents sync before their children, so that a child works from an up-to-date parent. Inactive
// subtrees are skipped and keep their old placement until a later layout finds them active.
static void SyncTree(Transform& t) {
    if (!t.Owner().ActiveInHierarchy()) return;
    if (auto* r = t.Owner().GetComponent<UIRect>()) r->Sync();
    for (size_t i = 0; i < t.ChildCount(); ++i) SyncTree(*t.GetChild(i));
}

void Canvas::Layout() {
    // A canvas on top below another one stops here; the outer canvas's SyncTree reaches its
    // rectangle instead.
    if (!IsRoot()) return;
    UIRect& r = Rect();  // first: a new rectangle places its object
    Vec2 screen = ScreenSize();
    float s = ScaleFactor();
    Transform& t = GetTransform();
    Vec3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
    // Position and scale are written only when they really differ, so a layout on an unchanged
    // screen leaves the transform alone.
    if (!NearlyEqual(t.Position(), centre, 1e-3f)) t.SetPosition(centre);
    Vec3 scale{s, s, 1};
    if (!NearlyEqual(t.LocalScale(), scale, 1e-6f)) t.SetLocalScale(scale);
    r.anchorMin = r.anchorMax = r.pivot = {0.5f, 0.5f};
    // Size in units times the scale s is the screen again: at 2160 x 3840 with s = 2 the rectangle
    // is 1080 x 1920.
    r.sizeDelta = screen / s;
    SyncTree(t);
}

GroupEffect GroupEffectOf(const SceneObject& object) {
    GroupEffect e;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        for (const auto& c : t->Owner().Components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->Enabled()) e.Apply(*g);
    return e;
}

// Returns the registry's shared buffer, which the next call clears and refills. Don't keep the
// reference, and don't call this again from inside a loop over it.
const std::vector<Canvas*>& CanvasesInDrawOrder(const World&) {
    static const std::vector<Canvas*> none;
    CanvasRegistry* r = Registry();
    if (!r) return none;
    r->drawOrder.clear();
    for (Canvas* c : r->enabled)
        if (c->DrawnOnItsOwn()) r->drawOrder.push_back(c);
    // A stable insertion sort: there are few canvases, and it needs no buffer of its own.
    auto before = [](const Canvas* a, const Canvas* b) {
        return a->onTop != b->onTop ? b->onTop : a->sortingOrder < b->sortingOrder;
    };
    auto& v = r->drawOrder;
    // Swaps only on a strict "before", so canvases of equal rank stay in the order they were
    // enabled.
    for (size_t i = 1; i < v.size(); ++i)
        for (size_t j = i; j > 0 && before(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
    return v;
}

// A canvas on top below the tree's own canvas: a tree of its own.
static bool StartsOwnTree(const SceneObject& o) {
    // A disabled canvas does not count, so the outer canvas's walk carries on into it.
    const Canvas* c = o.GetComponent<Canvas>();
    return c && c->Enabled() && c->onTop;
}

// The effect is passed by value: what a group adds reaches its own subtree and not the siblings.
// The root flag lets the walk enter the canvas it starts from, which StartsOwnTree would otherwise
// turn away.
static void VisitBelow(Transform& t, GroupEffect effect,
                       const std::function<void(UIGraphic&, const GroupEffect&)>& visit, bool root) {
    SceneObject& o = t.Owner();
    if (!o.ActiveInHierarchy() || (!root && StartsOwnTree(o))) return;
    // Groups are gathered in a pass of their own, so a group also covers a graphic listed before
    // it on the same object.
    for (const auto& c : o.Components())
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->Enabled()) effect.Apply(*g);
    for (const auto& c : o.Components())
        if (auto* g = dynamic_cast<UIGraphic*>(c.get()); g && g->Enabled()) visit(*g, effect);
    for (size_t i = 0; i < t.ChildCount(); ++i) VisitBelow(*t.GetChild(i), effect, visit, false);
}

// Starts from the parent's effect because VisitBelow applies the canvas's own groups; taking them
// here too would turn an alpha of 0.5 into 0.25.
void VisitGraphics(Canvas& canvas, const std::function<void(UIGraphic&, const GroupEffect&)>& visit) {
    Transform* parent = canvas.GetTransform().Parent();
    VisitBelow(canvas.GetTransform(), parent ? GroupEffectOf(parent->Owner()) : GroupEffect{}, visit, true);
}

// Later hits replace earlier ones, and the visit runs in draw order, so the frontmost element
// wins. Neither alpha nor the interactable switch is asked: a faded or non-interactable element
// still catches the point.
UIGraphic* GraphicAt(Canvas& canvas, Vec2 p) {
    UIGraphic* hit = nullptr;
    VisitGraphics(canvas, [&](UIGraphic& g, const GroupEffect& effect) {
        if (g.acceptsPointer && effect.blocksPointer && g.HitTest(p)) hit = &g;
    });
    return hit;
}

void LayoutCanvases(const World& world) {
    for (Canvas* c : CanvasesInDrawOrder(world)) c->Layout();
}

void CanvasRegistry::DrawCanvases(Painter& painter, bool onTop) {
    for (Canvas* canvas : CanvasesInDrawOrder(runtime_.GetWorld())) {
        if (canvas->onTop != onTop) continue;
        // One below another canvas is scaled as the outer one is.
        Canvas* root = RootCanvasOf(canvas->Owner());
        float scale = (root ? root : canvas)->ScaleFactor();
        VisitGraphics(*canvas, [&](UIGraphic& g, const GroupEffect& effect) {
            // Fully faded elements are not painted. The guard is per element, so that one failing
            // does not stop the rest.
            if (effect.alpha > 0)
                Guard("drawing a UI element", [&] { g.Paint(painter, effect.alpha, scale); });
        });
    }
}

// One hit on any canvas on top is enough, so the order does not matter here.
bool CanvasRegistry::HoldsPress(Vec2 screenPoint) const {
    for (Canvas* canvas : CanvasesInDrawOrder(runtime_.GetWorld()))
        if (canvas->onTop && GraphicAt(*canvas, screenPoint)) return true;
    return false;
}

static TypeRegistration<Canvas> canvasType("Canvas", [](auto& t) {
    t.Describe("The root of a UI tree: drawn over the world, scaled from its reference resolution to the "
               "screen.");
    // These strings are the keys used in content, so renaming one breaks the content that sets it.
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("expand", &Canvas::expand);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("onTop", &Canvas::onTop);
});

static TypeRegistration<CanvasGroup> canvasGroupType("CanvasGroup", [](auto& t) {
    t.Describe("Fades a whole UI subtree, and lets it take taps or not.");
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksPointer", &CanvasGroup::blocksPointer);
    t.Op("SetAlpha", &CanvasGroup::SetAlpha);
    t.Op("SetInteractable", &CanvasGroup::SetInteractable);
    t.Op("SetBlocksPointer", &CanvasGroup::SetBlocksPointer);
});

}  // namespace engine
