/*
 * Works out which part of its rectangle an image covers and which part of the picture belongs
 * there, then hands the pieces to the painter. DrawnArea gives the matching pair of rectangles,
 * WrapPieces splits a shifted picture where it wraps, and DrawColor supplies the colour. The
 * object's world matrix serves as the transform to the screen, so UI world units are screen
 * pixels, for drawing and for hits alike.
 */
#include "engine/ui/ui_graphic.h"

#include <cmath>

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_rect.h"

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
    // The groups' opacity goes into a copy; the stored colour and tint stay as they are.
    c.a *= alpha;
    return c;
}

void UIImage::SetNativeSize() {
    UIRect* r = Rect();
    if (!r || !sprite) return;
    // A sprite 200 pixels wide at 50 pixels per unit becomes 400 wide.
    float k = 100.0f / sprite->PixelsPerUnit();
    r->SetSize({static_cast<float>(sprite->PixelWidth()) * k, static_cast<float>(sprite->PixelHeight()) * k});
}

void UIImage::DrawnArea(Rect2& rect, Rect2& uv) const {
    const UIRect* r = Rect();
    // Without a UIRect the area is empty, and Paint then draws nothing.
    rect = r ? r->LocalRect() : Rect2{};
    uv = {0, 0, 1, 1};
    if (preserveAspect && sprite && sprite->PixelHeight() > 0 && rect.height > 0) {
        float pictureAspect =
            static_cast<float>(sprite->PixelWidth()) / static_cast<float>(sprite->PixelHeight());
        float boxAspect = rect.width / rect.height;
        // The picture is fitted inside the box and centred: a square picture in a 200 by 100 box
        // becomes 100 by 100, moved 50 to the right.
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
    // Clamped here too, because the field can be set without SetFillAmount. Rectangle and picture
    // shrink by the same factor, so the picture is cut, not squeezed: 0.25 keeps the left quarter
    // of both.
    float fill = Clamp01(fillAmount);
    rect.width *= fill;
    uv.width = fill;
}

namespace {

// One axis of a shifted picture: the parts of [start, start + length) after wrapping into 0..1,
// each as (where it starts in the picture, how long it is, where it starts in the span).
struct Piece {
    float from, length, at;
};
int WrapPieces(float start, float length, Piece out[2]) {
    // Subtracting the floor wraps negative shifts as well: -0.25 starts at 0.75. With length 1
    // that gives 0.25 of the picture from 0.75, then 0.75 of it from 0. Two pieces are enough only
    // while length is at most 1.
    float from = start - std::floor(start);
    float first = std::min(length, 1 - from);
    out[0] = {from, first, 0};
    // The tolerance keeps rounding from producing a sliver as a second piece.
    if (first >= length - 1e-6f) return 1;
    out[1] = {0, length - first, first};
    return 2;
}

}  // namespace

void UIImage::Paint(Painter& painter, float alpha, float /*canvasScale*/) {
    Rect2 rect, uv;
    DrawnArea(rect, uv);
    // A fill of 0 ends here too, so the divisions by uv.width below never meet zero.
    if (rect.width <= 0 || rect.height <= 0) return;
    Affine2 toScreen = Affine2::FromMatrix(GetTransform().LocalToWorld());
    Color c = DrawColor(alpha);
    if (textureOffset == Vec2{} || !sprite) {
        painter.DrawSprite(sprite.get(), rect, toScreen, c, uv);
        return;
    }
    // A shifted picture wraps around: up to four pieces, each a part of the picture in a part of the
    // rectangle.
    Piece xs[2], ys[2];
    int nx = WrapPieces(uv.x + textureOffset.x, uv.width, xs);
    int ny = WrapPieces(uv.y + textureOffset.y, uv.height, ys);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            // Pieces are measured in fractions of the picture, and dividing by the uv size makes
            // them fractions of the rectangle. At half fill with a rectangle 50 wide, a piece at
            // 0.25 starts 25 in.
            Rect2 part{rect.x + rect.width * xs[i].at / uv.width, rect.y + rect.height * ys[j].at / uv.height,
                       rect.width * xs[i].length / uv.width, rect.height * ys[j].length / uv.height};
            painter.DrawSprite(sprite.get(), part, toScreen, c,
                               {xs[i].from, ys[j].from, xs[i].length, ys[j].length});
        }
}

static void SetAlphaOp(UIGraphic& g, float a) {
    g.SetAlpha(a);
}
static void SetFillOp(UIImage& i, float f) {
    i.SetFillAmount(f);
}

static TypeRegistration<UIGraphic> graphicType("UIGraphic", [](auto& t) {
    t.Describe("The base of the visible UI elements: a colour drawn inside the object's UIRect, and what the "
               "pointer hits.");
    t.Field("color", &UIGraphic::color);
    t.Field("acceptsPointer", &UIGraphic::acceptsPointer);
    t.Op("SetAlpha", &SetAlphaOp);
});

static TypeRegistration<UIImage> imageType("UIImage", [](auto& t) {
    t.Describe("A picture, or a plain rectangle of its colour, drawn inside its object's UIRect.");
    t.template Base<UIGraphic>();
    t.Field("sprite", &UIImage::sprite);
    t.Field("fillAmount", &UIImage::fillAmount);
    t.Field("preserveAspect", &UIImage::preserveAspect);
    t.Field("textureOffset", &UIImage::textureOffset);
    t.Op("SetFillAmount", &SetFillOp);
    t.Op("SetNativeSize", &UIImage::SetNativeSize);
});

}  // namespace engine
