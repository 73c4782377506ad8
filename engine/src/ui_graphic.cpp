/*
 * Gives UI graphics their hit test and final colour, and draws a sprite inside an image's rect.
 * Painting first works out the area to cover and the part of the picture to show, then hands both
 * to the painter with the world matrix. The registrations at the end make fields and operations
 * reachable by name.
 */
#include "engine/ui_graphic.h"

#include "engine/reflect.h"
#include "engine/sprite.h"
#include "engine/transform.h"
#include "engine/ui_rect.h"

namespace engine {

UIRect* UIGraphic::Rect() const {
    return GetComponent<UIRect>();
}

bool UIGraphic::HitTest(Vec2 screenPoint) const {
    const UIRect* r = Rect();
    return r && r->ContainsWorldPoint(screenPoint);
}

Color UIGraphic::DrawColor(float alpha) const {
    Color c = color * tint;
    c.a *= alpha;
    return c;
}

void UIImage::SetNativeSize() {
    UIRect* r = Rect();
    if (!r || !sprite) return;
    // At 100 pixels per unit the size equals the pixel size; at 50, k is 2 and a picture 64 pixels
    // wide gets a width of 128.
    float k = 100.0f / sprite->PixelsPerUnit();
    r->SetSize({static_cast<float>(sprite->PixelWidth()) * k, static_cast<float>(sprite->PixelHeight()) * k});
}

void UIImage::DrawnArea(Rect2& rect, Rect2& uv) const {
    const UIRect* r = Rect();
    rect = r ? r->LocalRect() : Rect2{};
    uv = {0, 0, 1, 1};
    if (preserveAspect && sprite && sprite->PixelHeight() > 0 && rect.height > 0) {
        float pictureAspect =
            static_cast<float>(sprite->PixelWidth()) / static_cast<float>(sprite->PixelHeight());
        float boxAspect = rect.width / rect.height;
        // A square picture in a 200 by 100 box compares 2 with 1: the width drops to 100 and x
        // moves by 50 to centre it. A box that is too tall loses height instead.
        if (boxAspect > pictureAspect) {
            float w = rect.height * pictureAspect;
            rect.x += (rect.width - w) * 0.5f;
            rect.width = w;
        } else {
            float h = rect.width / pictureAspect;
            rect.y += (rect.height - h) * 0.5f;
            rect.height = h;
        }
    }
    // Applied after the aspect fit, so it takes a share of the fitted picture. Rect and uv narrow
    // together, which crops the picture instead of squeezing it.
    float fill = Clamp01(fillAmount);
    rect.width *= fill;
    uv.width = fill;
}

void UIImage::Paint(Painter& painter, float alpha, float /*canvasScale*/) {
    Rect2 rect, uv;
    DrawnArea(rect, uv);
    if (rect.width <= 0 || rect.height <= 0) return;
    painter.DrawSprite(sprite.get(), rect, Affine2::FromMatrix(GetTransform().LocalToWorld()),
                       DrawColor(alpha), uv);
}

static void SetAlphaOp(UIGraphic& g, float a) {
    g.SetAlpha(a);
}
static void SetFillOp(UIImage& i, float f) {
    i.SetFillAmount(f);
}

static TypeRegistration<UIGraphic> graphicType("UIGraphic", [](auto& t) {
    t.Field("color", &UIGraphic::color);
    t.Field("acceptsPointer", &UIGraphic::acceptsPointer);
    t.Op("SetAlpha", &SetAlphaOp);
});

static TypeRegistration<UIImage> imageType("UIImage", [](auto& t) {
    t.template Base<UIGraphic>();
    t.Field("sprite", &UIImage::sprite);
    t.Field("fillAmount", &UIImage::fillAmount);
    t.Field("preserveAspect", &UIImage::preserveAspect);
    t.Op("SetFillAmount", &SetFillOp);
    t.Op("SetNativeSize", &UIImage::SetNativeSize);
});

}  // namespace engine
