#include "engine/render/soft_raster.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::soft {

bool CanDrawInto(Uint32 format) { return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888; }

bool CanRead(Uint32 format) { return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_ABGR8888; }

namespace {

Uint32* RowOf(const Pixels& p, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(p.pixels) + static_cast<ptrdiff_t>(y) * p.pitch);
}

// The colour that a quad's corners tint its texels with.
struct Tint {
    unsigned r, g, b, a;
};

// SDL_BLENDMODE_BLEND as SDL's blitters compute it, with divisions that truncate: the texel's
// channels tinted (c * m / 255), its colour premultiplied by its alpha a, then
// dst = c + (255 - a) * dst / 255, alpha too. For a = 255 and for a = 0 the same arithmetic
// copies and leaves the pixel as they do, so that no pixel needs a branch.

template <bool RedLow>
inline Uint32 BlendPixel(Uint32 dst, Uint32 texel, const Tint& m) {
    unsigned a = (texel >> 24) * m.a / 255;
    unsigned r = (texel >> 16) & 0xFF, g = (texel >> 8) & 0xFF, b = texel & 0xFF;
    if constexpr (RedLow) std::swap(r, b);
    r = r * m.r / 255 * a / 255;
    g = g * m.g / 255 * a / 255;
    b = b * m.b / 255 * a / 255;
    const unsigned k = 255 - a;
    r += k * ((dst >> 16) & 0xFF) / 255;
    g += k * ((dst >> 8) & 0xFF) / 255;
    b += k * (dst & 0xFF) / 255;
    a += k * (dst >> 24) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

#if defined(__SSE2__)
// Two pixels as eight 16-bit channels; x / 255 for x below 65536 is (x * 0x8081) >> 23.
inline __m128i Div255(__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7); }

template <bool RedLow>
inline __m128i BlendTwo(__m128i dst, __m128i src, __m128i tint) {
    if constexpr (RedLow) {
        src = _mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 0, 1, 2));
        src = _mm_shufflehi_epi16(src, _MM_SHUFFLE(3, 0, 1, 2));
    }
    src = Div255(_mm_mullo_epi16(src, tint));
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    // The colour is premultiplied, the alpha kept.
    const __m128i alphaLanes = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    __m128i premultiply = _mm_or_si128(_mm_andnot_si128(alphaLanes, alpha), alphaLanes);
    src = Div255(_mm_mullo_epi16(src, premultiply));
    __m128i keep = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
    return _mm_add_epi16(src, Div255(_mm_mullo_epi16(dst, keep)));
}
#endif

// `n` texels blended over `n` pixels.
template <bool RedLow>
void BlendSpan(Uint32* dst, const Uint32* src, int n, const Tint& m) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i tint = _mm_set_epi16(static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g),
                                       static_cast<short>(m.b), static_cast<short>(m.a), static_cast<short>(m.r),
                                       static_cast<short>(m.g), static_cast<short>(m.b));
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = BlendTwo<RedLow>(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), tint);
        const __m128i hi = BlendTwo<RedLow>(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), tint);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) dst[i] = BlendPixel<RedLow>(dst[i], src[i], m);
}

// Where a quad's coordinates s and t (P = corner 0 + s edge 1 + t edge 2) are linear in the pixel
// centre's x and y: s = sx x + sy y + s0.
struct QuadFrame {
    double sx, sy, s0, tx, ty, t0;
};

// The frame of a quad; false when it has no area or a corner is not a number.
bool FrameOf(const SDL_Vertex c[4], QuadFrame& f) {
    const double p0x = c[0].position.x, p0y = c[0].position.y;
    const double e1x = c[1].position.x - p0x, e1y = c[1].position.y - p0y;
    const double e2x = c[3].position.x - p0x, e2y = c[3].position.y - p0y;
    const double det = e1x * e2y - e1y * e2x;
    if (!std::isfinite(det) || !std::isfinite(p0x) || !std::isfinite(p0y) || std::fabs(det) <= 1e-9) return false;
    f.sx = e2y / det;
    f.sy = -e2x / det;
    f.s0 = -(f.sx * p0x + f.sy * p0y);
    f.tx = -e1y / det;
    f.ty = e1x / det;
    f.t0 = -(f.tx * p0x + f.ty * p0y);
    return true;
}

// Where 0 <= a x + by y + b0 < 1 along a row at y: x from lo to hi, both linear in y (x is any
// number when a = 0, and then y decides).
struct Band {
    double a, by, b0;
    double slope = 0, lo0 = -1e300, hi0 = 1e300;
    Band(double ax, double ay, double a0) : a(ax), by(ay), b0(a0) {
        if (a == 0) return;
        // Where a x + c is 0 and where it is 1, with c = by y + b0.
        slope = -by / a;
        const double zero = -b0 / a, one = (1 - b0) / a;
        lo0 = a > 0 ? zero : one;
        hi0 = a > 0 ? one : zero;
    }
    void Narrow(double y, double& lo, double& hi) const {
        if (a == 0) {
            const double v = by * y + b0;
            if (v < 0 || v >= 1) hi = lo;
            return;
        }
        lo = std::max(lo, slope * y + lo0);
        hi = std::min(hi, slope * y + hi0);
    }
};

}  // namespace

Rows RowsOf(const Pixels& target, const SDL_Vertex c[4]) {
    double top = c[0].position.y, bottom = top;
    for (int i = 1; i < 4; ++i) {
        top = std::min(top, static_cast<double>(c[i].position.y));
        bottom = std::max(bottom, static_cast<double>(c[i].position.y));
    }
    const double height = target.height;
    // Not a number compares false both ways: no rows.
    if (!(top <= bottom)) return {};
    return {static_cast<int>(std::clamp(std::ceil(top - 0.5), 0.0, height)),
            static_cast<int>(std::clamp(std::ceil(bottom - 0.5), 0.0, height))};
}

namespace {

// Calls `span(row, first, end, y)` for every row of the target that the quad covers, with the
// pixels [first, end) whose centres lie inside (0 <= s < 1, 0 <= t < 1), cut to the target.
// Only the rows in `rows` are drawn; each row's pixels depend on nothing but that row, so a quad
// drawn in parts of its rows shows the same pixels as one drawn whole.
template <class Span>
void Walk(const Pixels& target, const SDL_Vertex c[4], const QuadFrame& f, Rows rows, Span&& span) {
    const Rows covered = RowsOf(target, c);
    const double width = target.width;
    const int yBegin = std::max(covered.begin, rows.begin), yEnd = std::min(covered.end, rows.end);
    const Band s(f.sx, f.sy, f.s0), t(f.tx, f.ty, f.t0);
    for (int y = yBegin; y < yEnd; ++y) {
        const double yc = y + 0.5;
        double lo = -1, hi = width + 1;
        s.Narrow(yc, lo, hi);
        t.Narrow(yc, lo, hi);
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
void TexturedQuad(const Pixels& target, const Pixels& picture, const SDL_Vertex c[4], Rows rows) {
    const Tint tint{c[0].color.r, c[0].color.g, c[0].color.b, c[0].color.a};
    if (tint.a == 0) return;
    const double w = picture.width, h = picture.height;
    // Texture coordinates along the quad's edges, in texels.
    const double u0 = c[0].tex_coord.x * w, du1 = c[1].tex_coord.x * w - u0, du2 = c[3].tex_coord.x * w - u0;
    const double v0 = c[0].tex_coord.y * h, dv1 = c[1].tex_coord.y * h - v0, dv2 = c[3].tex_coord.y * h - v0;
    const Uint8* const texels = static_cast<const Uint8*>(picture.pixels);
    const ptrdiff_t texelPitch = picture.pitch;
    const int64_t lastX = picture.width - 1, lastY = picture.height - 1;
    QuadFrame f{};
    if (!FrameOf(c, f)) return;
    // Texel positions are linear in the pixel centre's x and y too.
    const double uX = f.sx * du1 + f.tx * du2, uY = f.sy * du1 + f.ty * du2, uC = u0 + f.s0 * du1 + f.t0 * du2;
    const double vX = f.sx * dv1 + f.tx * dv2, vY = f.sy * dv1 + f.ty * dv2, vC = v0 + f.s0 * dv1 + f.t0 * dv2;
    const int64_t uStep = Fixed(uX), vStep = Fixed(vX);
    Walk(target, c, f, rows, [&](Uint32* row, int first, int end, double yc) {
        const double xc = first + 0.5;
        int64_t u = Fixed(uX * xc + uY * yc + uC), v = Fixed(vX * xc + vY * yc + vC);
        auto rowOf = [&](int64_t ty) { return reinterpret_cast<const Uint32*>(texels + ty * texelPitch); };
        // A picture shown at its own size, upright: the row's texels lie side by side.
        if (uStep == 0x10000 && vStep == 0 && (u >> 16) >= 0 && (u >> 16) + (end - first) - 1 <= lastX) {
            BlendSpan<RedLow>(row + first, rowOf(std::clamp<int64_t>(v >> 16, 0, lastY)) + (u >> 16), end - first,
                              tint);
            return;
        }
        // Otherwise the texels under the pixels' centres, gathered a stretch at a time.
        constexpr int kStretch = 64;
        Uint32 gathered[kStretch];
        for (int x = first; x < end; x += kStretch) {
            const int n = std::min(kStretch, end - x);
            for (int i = 0; i < n; ++i, u += uStep, v += vStep) {
                // A centre on the quad's edge may land a rounding beyond the picture.
                gathered[i] = rowOf(std::clamp<int64_t>(v >> 16, 0, lastY))[std::clamp<int64_t>(u >> 16, 0, lastX)];
            }
            BlendSpan<RedLow>(row + x, gathered, n, tint);
        }
    });
}

}  // namespace

void DrawQuad(const Pixels& target, const Pixels& picture, const SDL_Vertex corners[4], Rows rows) {
    if (picture.width <= 0 || picture.height <= 0) return;
    if (picture.redLow)
        TexturedQuad<true>(target, picture, corners, rows);
    else
        TexturedQuad<false>(target, picture, corners, rows);
}

void FillQuad(const Pixels& target, const SDL_Vertex corners[4], Rows rows) {
    const SDL_Color colour = corners[0].color;
    if (colour.a == 0) return;
    // A white texel tinted by the colour is the colour itself.
    const Uint32 white = 0xFFFFFFFFu;
    const Tint tint{colour.r, colour.g, colour.b, colour.a};
    const Uint32 opaque = 0xFF000000u | (unsigned{colour.r} << 16) | (unsigned{colour.g} << 8) | colour.b;
    constexpr int kStretch = 64;
    Uint32 whites[kStretch];
    std::fill(whites, whites + kStretch, white);
    QuadFrame f{};
    if (!FrameOf(corners, f)) return;
    Walk(target, corners, f, rows, [&](Uint32* row, int first, int end, double) {
        if (colour.a == 255) {
            std::fill(row + first, row + end, opaque);
            return;
        }
        for (int x = first; x < end; x += kStretch)
            BlendSpan<false>(row + x, whites, std::min(kStretch, end - x), tint);
    });
}

int HelperThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u));
}

BandDrawer::BandDrawer(int workers) : workers_(std::max(0, workers)) {}

BandDrawer::~BandDrawer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

static void DrawListed(const Pixels& target, const Quad& q, const std::vector<Pixels>& pictures, Rows rows) {
    if (q.picture < 0)
        FillQuad(target, q.corners, rows);
    else
        DrawQuad(target, pictures[static_cast<size_t>(q.picture)], q.corners, rows);
}

void BandDrawer::DrawBand(int band) {
    const Rows rows{band * bandRows_, std::min((band + 1) * bandRows_, target_->height)};
    for (int i : inBand_[static_cast<size_t>(band)])
        DrawListed(*target_, (*quads_)[static_cast<size_t>(i)], *pictures_, rows);
}

void BandDrawer::Draw(const Pixels& target, const std::vector<Quad>& quads,
                      const std::vector<Pixels>& pictures) {
    // Below this many quads, or rows, waking the workers costs more than it saves.
    constexpr size_t kShared = 16;
    constexpr int kMinBandRows = 16;
    if (workers_ == 0 || quads.size() < kShared || target.height < 2 * kMinBandRows) {
        for (const Quad& q : quads) DrawListed(target, q, pictures, {});
        return;
    }
    if (threads_.empty())
        for (int i = 0; i < workers_; ++i) threads_.emplace_back([this] { Work(); });
    // Several bands a thread, taken one at a time, so that a thread that gets a crowded part of
    // the screen, or no processor for a while, leaves the rest to the others.
    const int wanted = std::min(target.height / kMinBandRows, (workers_ + 1) * 8);
    const int bandRows = (target.height + wanted - 1) / wanted;
    const int bands = (target.height + bandRows - 1) / bandRows;
    if (inBand_.size() < static_cast<size_t>(bands)) inBand_.resize(static_cast<size_t>(bands));
    for (auto& list : inBand_) list.clear();
    for (size_t i = 0; i < quads.size(); ++i) {
        const Rows r = RowsOf(target, quads[i].corners);
        if (r.begin >= r.end) continue;
        for (int b = r.begin / bandRows; b <= (r.end - 1) / bandRows; ++b)
            inBand_[static_cast<size_t>(b)].push_back(static_cast<int>(i));
    }
    std::unique_lock lock(mutex_);
    target_ = &target;
    quads_ = &quads;
    pictures_ = &pictures;
    bandRows_ = bandRows;
    bands_ = bands;
    nextBand_ = bandsDone_ = 0;
    ++generation_;
    wake_.notify_all();
    DrawBandsLeft(lock);
    done_.wait(lock, [&] { return bandsDone_ == bands_ && busy_ == 0; });
    target_ = nullptr;
    quads_ = nullptr;
    pictures_ = nullptr;
}

void BandDrawer::DrawBandsLeft(std::unique_lock<std::mutex>& lock) {
    while (nextBand_ < bands_) {
        const int band = nextBand_++;
        lock.unlock();
        DrawBand(band);
        lock.lock();
        ++bandsDone_;
    }
}

void BandDrawer::Work() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && nextBand_ < bands_); });
        if (stopping_) return;
        seen = generation_;
        ++busy_;
        DrawBandsLeft(lock);
        --busy_;
        if (bandsDone_ == bands_ && busy_ == 0) done_.notify_one();
    }
}

}  // namespace engine::soft
