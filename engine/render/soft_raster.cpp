#include "engine/render/soft_raster.h"

#include <algorithm>
#include <cmath>

namespace engine::soft {

bool CanDrawInto(Uint32 format) { return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888; }

bool CanRead(Uint32 format) { return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888; }

namespace {

Uint32* RowOf(const Pixels& p, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(p.pixels) + static_cast<ptrdiff_t>(y) * p.pitch);
}

// A premultiplied colour (r, g, b at most a) over `dst`: SDL_BLENDMODE_BLEND as SDL's blitters
// compute it, with divisions that truncate.
inline Uint32 Over(Uint32 dst, unsigned r, unsigned g, unsigned b, unsigned a) {
    const unsigned k = 255 - a;
    r += k * ((dst >> 16) & 0xFF) / 255;
    g += k * ((dst >> 8) & 0xFF) / 255;
    b += k * (dst & 0xFF) / 255;
    a += k * (dst >> 24) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// A tinted colour, premultiplied and put over `dst`.
inline Uint32 Blend(Uint32 dst, unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    return Over(dst, r * a / 255, g * a / 255, b * a / 255, a);
}

// Where a quad's coordinates s and t (P = corner 0 + s edge 1 + t edge 2) are linear in the pixel
// centre's x and y: s = sx x + sy y + s0.
struct QuadFrame {
    double sx, sy, s0, tx, ty, t0;
};

// Calls `span(row, first, end, y)` for every row of the target that the quad covers, with the
// pixels [first, end) whose centres lie inside (0 <= s < 1, 0 <= t < 1), cut to the target.
template <class Span>
void Walk(const Pixels& target, const SDL_Vertex c[4], QuadFrame& f, Span&& span) {
    const double p0x = c[0].position.x, p0y = c[0].position.y;
    const double e1x = c[1].position.x - p0x, e1y = c[1].position.y - p0y;
    const double e2x = c[3].position.x - p0x, e2y = c[3].position.y - p0y;
    const double det = e1x * e2y - e1y * e2x;
    if (!std::isfinite(det) || !std::isfinite(p0x) || !std::isfinite(p0y) || std::fabs(det) <= 1e-9) return;
    f.sx = e2y / det;
    f.sy = -e2x / det;
    f.s0 = -(f.sx * p0x + f.sy * p0y);
    f.tx = -e1y / det;
    f.ty = e1x / det;
    f.t0 = -(f.tx * p0x + f.ty * p0y);
    double top = p0y, bottom = p0y;
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, static_cast<double>(c[i].position.y));
        bottom = std::max(bottom, static_cast<double>(c[i].position.y));
    }
    const double width = target.width, height = target.height;
    const int yBegin = static_cast<int>(std::clamp(std::ceil(top - 0.5), 0.0, height));
    const int yEnd = static_cast<int>(std::clamp(std::ceil(bottom - 0.5), 0.0, height));
    for (int y = yBegin; y < yEnd; ++y) {
        const double yc = y + 0.5;
        double lo = -1, hi = width + 1;
        // Narrows [lo, hi) to the centres where 0 <= a x + b < 1.
        auto narrow = [&](double a, double b) {
            if (a > 0) {
                lo = std::max(lo, -b / a);
                hi = std::min(hi, (1 - b) / a);
            } else if (a < 0) {
                lo = std::max(lo, (1 - b) / a);
                hi = std::min(hi, -b / a);
            } else if (b < 0 || b >= 1) {
                hi = lo;
            }
        };
        narrow(f.sx, f.sy * yc + f.s0);
        narrow(f.tx, f.ty * yc + f.t0);
        if (!(lo < hi)) continue;
        const int first = std::max(0, static_cast<int>(std::ceil(lo - 0.5)));
        const int end = std::min(target.width, static_cast<int>(std::ceil(hi - 0.5)));
        if (first < end) span(RowOf(target, y), first, end, yc);
    }
}

// A texel position in 16.16 fixed point: exact for a picture copied texel for texel, and the
// error of stepping along a row stays far below a texel over any screen's width. Bounded so that
// a sliver of a quad (texels far apart from one pixel to the next) cannot overflow a row's steps.
int64_t Fixed(double texels) {
    double fixed = texels * 65536.0;
    if (!(fixed > -0x1p44)) fixed = -0x1p44;  // not a number either
    if (fixed > 0x1p44) fixed = 0x1p44;
    return static_cast<int64_t>(fixed + (fixed >= 0 ? 0.5 : -0.5));
}

template <bool RedLow>
void TexturedQuad(const Pixels& target, const Pixels& picture, const SDL_Vertex c[4]) {
    const SDL_Color tint = c[0].color;
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255;
    const unsigned mr = tint.r, mg = tint.g, mb = tint.b, ma = tint.a;
    if (ma == 0) return;
    const double w = picture.width, h = picture.height;
    // Texture coordinates along the quad's edges, in texels.
    const double u0 = c[0].tex_coord.x * w, du1 = c[1].tex_coord.x * w - u0, du2 = c[3].tex_coord.x * w - u0;
    const double v0 = c[0].tex_coord.y * h, dv1 = c[1].tex_coord.y * h - v0, dv2 = c[3].tex_coord.y * h - v0;
    const int lastX = picture.width - 1, lastY = picture.height - 1;
    QuadFrame f{};
    const Uint8* const texels = static_cast<const Uint8*>(picture.pixels);
    const ptrdiff_t texelPitch = picture.pitch;
    Walk(target, c, f, [&](Uint32* row, int first, int end, double yc) {
        const double xc = first + 0.5;
        const double s = f.sx * xc + f.sy * yc + f.s0, t = f.tx * xc + f.ty * yc + f.t0;
        int64_t u = Fixed(u0 + s * du1 + t * du2), v = Fixed(v0 + s * dv1 + t * dv2);
        const int64_t uStep = Fixed(f.sx * du1 + f.tx * du2), vStep = Fixed(f.sx * dv1 + f.tx * dv2);
        // Locals, so that writing the row does not make the compiler read them again.
        const Uint8* const base = texels;
        const ptrdiff_t pitch = texelPitch;
        const int64_t maxX = lastX, maxY = lastY;
        const unsigned r0 = mr, g0 = mg, b0 = mb, a0 = ma;
        const bool tint0 = tinted;
        for (int x = first; x < end; ++x, u += uStep, v += vStep) {
            // A centre on the quad's edge may land a rounding beyond the picture.
            const int64_t tx = std::clamp<int64_t>(u >> 16, 0, maxX), ty = std::clamp<int64_t>(v >> 16, 0, maxY);
            const Uint32 texel = reinterpret_cast<const Uint32*>(base + ty * pitch)[tx];
            unsigned a = texel >> 24;
            if (a0 != 255) a = a * a0 / 255;
            if (a == 0) continue;
            unsigned r = (texel >> 16) & 0xFF, g = (texel >> 8) & 0xFF, b = texel & 0xFF;
            if constexpr (RedLow) std::swap(r, b);
            if (tint0) {
                r = r * r0 / 255;
                g = g * g0 / 255;
                b = b * b0 / 255;
            }
            row[x] = Blend(row[x], r, g, b, a);
        }
    });
}

}  // namespace

void DrawQuad(const Pixels& target, const Pixels& picture, const SDL_Vertex corners[4]) {
    if (picture.width <= 0 || picture.height <= 0) return;
    if (picture.redLow)
        TexturedQuad<true>(target, picture, corners);
    else
        TexturedQuad<false>(target, picture, corners);
}

void FillQuad(const Pixels& target, const SDL_Vertex corners[4]) {
    const SDL_Color colour = corners[0].color;
    const unsigned a = colour.a;
    if (a == 0) return;
    // A white texel tinted by the colour is the colour itself.
    const Uint32 opaque = 0xFF000000u | (unsigned{colour.r} << 16) | (unsigned{colour.g} << 8) | colour.b;
    const unsigned r = unsigned{colour.r} * a / 255, g = unsigned{colour.g} * a / 255, b = unsigned{colour.b} * a / 255;
    QuadFrame f{};
    Walk(target, corners, f, [&](Uint32* row, int first, int end, double) {
        if (a == 255) {
            std::fill(row + first, row + end, opaque);
            return;
        }
        for (int x = first; x < end; ++x) row[x] = Over(row[x], r, g, b, a);
    });
}

}  // namespace engine::soft
