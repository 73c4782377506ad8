#pragma once
// What drawable components ask of the renderer: pictures and text placed by a 2D affine map from
// their own local units to screen pixels (origin at the bottom-left corner, y up).

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/render/text_layout.h"

namespace engine {

class Sprite;

// x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // This map applied after `inner`.
    Affine2 operator*(const Affine2& inner) const {
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    float Determinant() const { return a * d - b * c; }
    // The inverse map; the identity when this one is singular.
    Affine2 Inverse() const {
        float det = Determinant();
        if (std::fabs(det) < 1e-12f) return {};
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // The XY part of a 3D placement (z is dropped: the view looks down the z axis).
    static Affine2 FromMatrix(const Mat4& m) {
        return {m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.m[3][0], m.m[3][1]};
    }
    static Affine2 Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
};

// An axis-aligned rectangle: lower-left corner and size.
struct Rect2 {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Rect2&) const = default;
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 Size() const { return {width, height}; }
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    // A rectangle given from the screen's top-left corner (x right, y down) as debug read-outs are laid out.
    static Rect2 FromTopLeft(float left, float top, float width, float height, float screenHeight) {
        return {left, screenHeight - top - height, width, height};
    }
};

struct TextStyle {
    std::string font;  // a font file; empty for the default font
    float size = 36;   // in the local units of the box
    FontStyle style = FontStyle::Normal;
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;
};

class Painter {
  public:
    virtual ~Painter() = default;
    // A picture (null: a plain rectangle) filling `rect` of the local frame. `uv` is the part of the
    // picture shown (0..1 of its width and height, v up); flips mirror it inside the rectangle.
    virtual void DrawSprite(const Sprite* sprite, const Rect2& rect, const Affine2& toScreen, Color color,
                            const Rect2& uv = {0, 0, 1, 1}, bool flipX = false, bool flipY = false) = 0;
    // Text laid out inside `box` of the local frame and placed by its alignment. Glyphs are rendered at
    // `rasterScale` pixels per local unit (the rest of `toScreen`'s scale stretches them), and the
    // rendered block is kept in `cache` (owned by the caller) until the text or its style changes.
    virtual void DrawText(std::string_view text, const TextStyle& style, Color color, const Rect2& box,
                          const Affine2& toScreen, float rasterScale, std::shared_ptr<void>& cache) = 0;
};

}  // namespace engine
