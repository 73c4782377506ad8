/*
 * Draws the test ads, the mediation debugger and the consent dialog over the game, and turns
 * presses and commands on them into calls on the ad screen and the mediation service.
 * OverlayLayout::For works out the boxes of buttons and cards, and drawing and hit testing both
 * use it, so a button is pressed where it is seen. The consent dialog ranks first, then the
 * debugger, then a full-screen ad, then the ad views; hit testing asks in that order and drawing
 * must agree with it. Coordinates are screen pixels with y pointing up.
 */
#include "engine/services/ad_overlay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "engine/device/device.h"
#include "engine/render/painter.h"

namespace engine::services {

namespace {

// Takes the colour as 0xRRGGBB: 0xFBBF24 splits into 251, 191 and 36, which become about 0.98,
// 0.75 and 0.14. The alpha comes separately.
constexpr Color Hex(uint32_t rgb, float alpha = 1) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

// The test ads' colours.
constexpr Color kInk = Hex(0x1F2937), kMuted = Hex(0x6B7280), kPaper = Hex(0xFFFFFF), kEdge = Hex(0xD1D5DB);
constexpr Color kBadge = Hex(0xFBBF24), kAction = Hex(0x2563EB), kTeal = Hex(0x14B8A6);
constexpr Color kSun = Hex(0xFBBF24), kHill = Hex(0x34D399), kHillFar = Hex(0x10B981);
constexpr Color kSkyTop = Hex(0x93C5FD), kSkyBottom = Hex(0xE0F2FE);

// A look per full-screen kind: the backdrop's gradient, the button colour and the kind's name.
struct Theme {
    Color top, bottom, action;
    const char* name;
};
Theme ThemeOf(FullScreenAdKind kind) {
    switch (kind) {
        case FullScreenAdKind::Interstitial: return {Hex(0x4F46E5), Hex(0x06B6D4), Hex(0x2563EB), "Interstitial"};
        case FullScreenAdKind::Rewarded: return {Hex(0xF97316), Hex(0xDB2777), Hex(0xEA580C), "Rewarded ad"};
        case FullScreenAdKind::AppOpen: return {Hex(0x0F766E), Hex(0x1D4ED8), Hex(0x0D9488), "App-open ad"};
    }
    // Reached only when the value matches none of the cases above.
    return {Hex(0x4F46E5), Hex(0x06B6D4), Hex(0x2563EB), "Ad"};
}

// The size stops at 0 but the corner still moves: a box 10 wide inset by 8 ends up 0 wide at x +
// 8. A negative amount makes the box larger, which Grown uses.
Rect2 Inset(Rect2 r, float by) {
    return {r.x + by, r.y + by, std::max(0.0f, r.width - 2 * by), std::max(0.0f, r.height - 2 * by)};
}
Rect2 Grown(Rect2 r, float by) { return Inset(r, -by); }
Rect2 Centered(Vec2 c, float w, float h) { return {c.x - w / 2, c.y - h / 2, w, h}; }

// Shapes and text on the painter, in screen pixels. Round shapes are stacks of thin strips: the
// painter draws rectangles, and a strip a pixel or two high is as fine as the screen shows.
class Brush {
public:
    Brush(Painter& painter, std::vector<std::shared_ptr<void>>& caches) : painter_(painter), caches_(caches) {}

    // Snapped to whole pixels, so that shapes made of several rectangles show no seams.
    void Fill(Rect2 r, Color c) {
        // The edges are rounded, not the sizes, so neighbours round a shared edge alike: boxes
        // from 0 to 10.4 and from 10.4 to 20 meet at 10. A box that rounds to no width or height
        // is not drawn.
        float x0 = std::round(r.x), y0 = std::round(r.y);
        float x1 = std::round(r.x + r.width), y1 = std::round(r.y + r.height);
        if (x1 > x0 && y1 > y0) painter_.DrawSprite(nullptr, {x0, y0, x1 - x0, y1 - y0}, Affine2{}, c);
    }
    // Top to bottom in `steps` bands.
    void Gradient(Rect2 r, Color top, Color bottom, int steps = 48) { RoundedGradient(r, 0, top, bottom, steps); }
    void Rounded(Rect2 r, float radius, Color c) {
        // A corner can take at most half of the shorter side. Pill relies on this limit: where the
        // box is wider than it is high, its ends become half circles.
        radius = std::min({radius, r.width / 2, r.height / 2});
        if (radius < 1) return Fill(r, c);
        // The part between the corners is a single rectangle; the loop then adds strips in pairs,
        // one at the lower and one at the upper edge.
        Fill({r.x, r.y + radius, r.width, r.height - 2 * radius}, c);
        float step = StripHeight(radius);
        for (float dy = 0; dy < radius; dy += step) {
            float h = std::min(step, radius - dy);
            // The second argument is the distance from the corner's centre to the middle of the
            // strip. For a radius of 10 the first strip is 1 high and lies 9.5 away, so it is
            // inset by 10 - sqrt(100 - 90.25), about 6.9.
            float inset = CornerInset(radius, radius - (dy + h / 2));
            Fill({r.x + inset, r.y + dy, r.width - 2 * inset, h}, c);
            Fill({r.x + inset, r.y + r.height - dy - h, r.width - 2 * inset, h}, c);
        }
    }
    // A rounded rectangle shaded from top to bottom, in bands no taller than the corners' strips.
    void RoundedGradient(Rect2 r, float radius, Color top, Color bottom, int steps = 48) {
        radius = std::max(0.0f, std::min({radius, r.width / 2, r.height / 2}));
        // Without corners the number of steps decides: a height of 480 in 48 steps gives bands of
        // 10. With corners a band is at most a strip of 1 or 2 pixels, or the curve would show
        // stairs. A height of 0 gives a step of 0, but then the loop does not run.
        float step = std::min(r.height / static_cast<float>(steps), radius > 0 ? StripHeight(radius) : r.height);
        for (float dy = 0; dy < r.height; dy += step) {
            float h = std::min(step, r.height - dy), mid = dy + h / 2;
            float fromEdge = std::min(mid, r.height - mid);  // to the nearer of the top and the bottom
            float inset = fromEdge < radius ? CornerInset(radius, radius - fromEdge) : 0;
            // The loop climbs from the lower edge, as y points up, so the first band has a t near
            // 1 and takes the bottom colour.
            float t = 1 - mid / r.height;
            Fill({r.x + inset, r.y + dy, r.width - 2 * inset, h}, Color::Lerp(top, bottom, t));
        }
    }
    void Pill(Rect2 r, Color c) { Rounded(r, r.height / 2, c); }
    // A disc, drawn only inside `clip` when one is given.
    void Circle(Vec2 center, float radius, Color c, const Rect2* clip = nullptr) {
        float step = StripHeight(radius);
        float from = center.y - radius, to = center.y + radius;
        if (clip) {
            // The clip limits the rows before the loop starts, so a disc that lies mostly outside
            // costs only the rows inside. The sides are trimmed strip by strip below.
            from = std::max(from, clip->y);
            to = std::min(to, clip->y + clip->height);
        }
        for (float y = from; y < to; y += step) {
            float h = std::min(step, to - y);
            float mid = y + h / 2 - center.y;
            // Half the width of the disc at this height, by Pythagoras: a radius of 5 at 3 from
            // the centre gives 4. The max keeps a rounding error from putting a negative number
            // under the root.
            float half = std::sqrt(std::max(0.0f, radius * radius - mid * mid));
            Rect2 strip{center.x - half, y, 2 * half, h};
            if (clip) strip = Clip(strip, *clip);
            Fill(strip, c);
        }
    }
    // A straight bar from a to b.
    void Bar(Vec2 a, Vec2 b, float thickness, Color c) {
        Vec2 d = b - a;
        float length = std::sqrt(d.x * d.x + d.y * d.y);
        // Two equal points give no direction, and the division below would be by zero.
        if (length <= 0) return;
        float cs = d.x / length, sn = d.y / length;
        Vec2 mid = (a + b) * 0.5f;
        // The rectangle is laid along the x axis around the origin; this matrix turns that axis
        // into the direction from a to b and moves the origin to the point halfway between them.
        Affine2 place{cs, sn, -sn, cs, mid.x, mid.y};
        painter_.DrawSprite(nullptr, {-length / 2, -thickness / 2, length, thickness}, place, c);
    }
    // A square turned by `degrees` about its centre.
    void Diamond(Vec2 center, float side, float degrees, Color c) {
        // 0 degrees leaves the square upright and 45 stands it on a corner.
        float rad = degrees * 3.14159265f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
        painter_.DrawSprite(nullptr, {-side / 2, -side / 2, side, side}, Affine2{cs, sn, -sn, cs, center.x, center.y}, c);
    }
    void Text(std::string_view text, Rect2 box, float size, Color c, TextAlignment align, bool bold = false,
              bool wrap = false) {
        TextStyle style;
        style.size = std::max(1.0f, size);
        style.style = bold ? FontStyle::Bold : FontStyle::Normal;
        style.alignment = align;
        style.wrap = wrap;
        // Each text takes the next cache in order of calls. While the same texts are drawn in the
        // same order, each meets its own cache from the last frame; one that appears or goes away
        // shifts those after it to other slots.
        if (next_ >= caches_.size()) caches_.resize(next_ + 1);
        // The box is in screen pixels already, hence the plain transform and a scale of 1.
        painter_.DrawText(text, style, c, box, Affine2{}, 1, caches_[next_++]);
    }
    // The close mark: a disc with a cross.
    void CloseMark(Rect2 r, Color disc, Color cross) {
        float radius = std::min(r.width, r.height) / 2;
        Vec2 c = r.Center();
        Circle(c, radius, disc);
        // A radius of 50 gives arms that reach 21 pixels across and up, and bars 8 thick. On small
        // marks the bars stay 2 pixels thick, so that the cross remains visible.
        float arm = radius * 0.42f, thick = std::max(2.0f, radius * 0.16f);
        Bar({c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}, thick, cross);
        Bar({c.x - arm, c.y + arm}, {c.x + arm, c.y - arm}, thick, cross);
    }
    // The "Ad" mark that every test ad carries.
    void AdBadge(Rect2 r) {
        Rounded(r, r.height * 0.25f, kBadge);
        Text("Ad", r, r.height * 0.62f, kInk, TextAlignment::MiddleCenter, true);
    }

private:
    // Small shapes in strips of a pixel, large ones of two: the steps stay below what the eye picks out.
    static float StripHeight(float radius) { return radius < 48 ? 1.0f : 2.0f; }
    // How far a corner of this radius cuts into a strip at `dy` from the corner's centre.
    static float CornerInset(float radius, float dy) {
        // Grows from 0 level with the corner's centre to the whole radius at its outer edge.
        return radius - std::sqrt(std::max(0.0f, radius * radius - dy * dy));
    }
    // Boxes that do not meet give a width or height of 0, which Fill then leaves out.
    static Rect2 Clip(Rect2 r, Rect2 to) {
        float x0 = std::max(r.x, to.x), y0 = std::max(r.y, to.y);
        float x1 = std::min(r.x + r.width, to.x + to.width), y1 = std::min(r.y + r.height, to.y + to.height);
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }

    Painter& painter_;
    std::vector<std::shared_ptr<void>>& caches_;
    size_t next_ = 0;
};

// A little landscape: sky, sun, a cloud and two hills, inside `area`.
void Landscape(Brush& b, Rect2 area, float radius) {
    b.RoundedGradient(area, radius, kSkyTop, kSkyBottom);
    float s = std::min(area.width, area.height);
    b.Circle({area.x + area.width * 0.74f, area.y + area.height * 0.70f}, s * 0.14f, kSun, &area);
    Vec2 cloud{area.x + area.width * 0.30f, area.y + area.height * 0.72f};
    b.Circle(cloud, s * 0.08f, kPaper, &area);
    b.Circle({cloud.x + s * 0.09f, cloud.y + s * 0.02f}, s * 0.10f, kPaper, &area);
    b.Circle({cloud.x + s * 0.19f, cloud.y}, s * 0.07f, kPaper, &area);
    // The hills are large discs centred below the picture, of which the clip leaves the tops. In
    // an area 100 high the far one is centred 55 below the lower edge with a radius of 95, so it
    // rises to 40. The near one rises to 30 and is painted over it.
    b.Circle({area.x + area.width * 0.25f, area.y - area.height * 0.55f}, area.height * 0.95f, kHillFar, &area);
    b.Circle({area.x + area.width * 0.80f, area.y - area.height * 0.75f}, area.height * 1.05f, kHill, &area);
}

// A present with a bow and sparkles: the rewarded ad's picture.
void Present(Brush& b, Rect2 area, float radius) {
    b.Rounded(area, radius, Hex(0xFFEDD5));
    float s = std::min(area.width, area.height);
    Vec2 c = area.Center();
    Rect2 box = Centered({c.x, c.y - s * 0.08f}, s * 0.46f, s * 0.36f);
    // The lid's centre lies 0.04 s above the box's upper edge and half its height is 0.055 s, so
    // the two overlap by 0.015 s and no gap opens between them.
    Rect2 lid = Centered({c.x, box.y + box.height + s * 0.04f}, s * 0.54f, s * 0.11f);
    b.Rounded(box, s * 0.02f, Hex(0xF97316));
    b.Rounded(lid, s * 0.02f, Hex(0xEA580C));
    b.Fill(Centered({c.x, box.Center().y}, s * 0.08f, box.height), Hex(0xFDE68A));
    b.Fill(Centered({c.x, lid.Center().y}, s * 0.08f, lid.height), Hex(0xFDE68A));
    Vec2 knot{c.x, lid.y + lid.height + s * 0.03f};
    b.Diamond({knot.x - s * 0.07f, knot.y + s * 0.02f}, s * 0.09f, 45, Hex(0xFCD34D));
    b.Diamond({knot.x + s * 0.07f, knot.y + s * 0.02f}, s * 0.09f, 45, Hex(0xFCD34D));
    b.Circle(knot, s * 0.035f, Hex(0xF59E0B));
    struct Sparkle {
        float dx, dy, size;
    };
    // Offsets and sizes are fractions of s, measured from the middle of the picture. Each sparkle
    // is a yellow square on its corner with a smaller white upright one on top.
    for (Sparkle k : {Sparkle{-0.34f, 0.26f, 0.06f}, Sparkle{0.33f, 0.30f, 0.05f}, Sparkle{0.30f, -0.22f, 0.04f},
                      Sparkle{-0.30f, -0.18f, 0.035f}}) {
        Vec2 at{c.x + k.dx * s, c.y + k.dy * s};
        b.Diamond(at, k.size * s, 45, kBadge);
        b.Diamond(at, k.size * s * 0.55f, 0, kPaper);
    }
}

// An app's tile: the app-open ad's picture.
void AppTile(Brush& b, Rect2 area, float radius) {
    b.Rounded(area, radius, Hex(0xCCFBF1));
    float s = std::min(area.width, area.height);
    Vec2 c = area.Center();
    Rect2 tile = Centered({c.x, c.y + s * 0.06f}, s * 0.44f, s * 0.44f);
    // The tile's shadow: the same shape moved right and down, painted first so that the tile
    // covers most of it.
    b.Rounded({tile.x + s * 0.015f, tile.y - s * 0.025f, tile.width, tile.height}, s * 0.1f, Hex(0x0F766E, 0.25f));
    b.Rounded(tile, s * 0.1f, kTeal);
    b.Text("T", tile, s * 0.30f, kPaper, TextAlignment::MiddleCenter, true);
    for (int i = -1; i <= 1; ++i)
        b.Circle({c.x + static_cast<float>(i) * s * 0.07f, tile.y - s * 0.12f}, s * 0.022f, i == 0 ? kTeal : Hex(0x99F6E4));
}

void DrawView(Brush& b, const AdViewOnScreen& v) {
    // HitAt uses the same conditions: a fully transparent background takes no press, and a view
    // that is not filled has no ad to click.
    if (v.background.a > 0) b.Fill(v.frame, v.background);
    if (!v.filled) return;
    Rect2 c = v.creative;
    b.Fill(c, kEdge);
    // The border is what remains of the edge colour once the paper is painted inside it. A
    // creative of 600 by 500 gets 3 pixels, and a very small one still gets 1.
    float edge = std::max(1.0f, std::round(std::min(c.width, c.height) * 0.006f));
    b.Fill(Inset(c, edge), kPaper);
    if (v.format == AdFormat::Banner) {
        // The banner is measured by its height, so its parts keep their shape at any width: a
        // height of 100 gives a padding of 14, an icon of 72 and a button of 130 by 50.
        float h = c.height, pad = h * 0.14f;
        Rect2 icon{c.x + pad, c.y + pad, h - 2 * pad, h - 2 * pad};
        b.Rounded(icon, icon.width * 0.22f, kTeal);
        // Two equal squares, one turned by 45 degrees, make an eight-pointed star.
        b.Diamond(icon.Center(), icon.width * 0.36f, 0, kPaper);
        b.Diamond(icon.Center(), icon.width * 0.36f, 45, kPaper);
        Rect2 action{c.x + c.width - pad - h * 1.3f, c.y + h * 0.25f, h * 1.3f, h * 0.5f};
        b.Pill(action, kAction);
        b.Text("Open", action, h * 0.22f, kPaper, TextAlignment::MiddleCenter, true);
        float textX = icon.x + icon.width + pad;
        Rect2 badge{textX, c.y + h * 0.54f, h * 0.36f, h * 0.26f};
        b.AdBadge(badge);
        // The room between the icon and the button, held at 0 when a narrow banner leaves none.
        float textW = std::max(0.0f, action.x - pad - textX);
        b.Text("Test ad", {badge.x + badge.width + h * 0.08f, c.y + h * 0.5f, textW, h * 0.34f}, h * 0.28f, kInk,
               TextAlignment::MiddleLeft, true);
        b.Text(v.network, {textX, c.y + h * 0.16f, textW, h * 0.3f}, h * 0.19f, kMuted, TextAlignment::MiddleLeft);
        return;
    }
    // Any other format is laid out here in shares of its width and height: the small print and the
    // button at the bottom, the title above them, and the picture from 40 % of the height upwards.
    float W = c.width, H = c.height, pad = W * 0.04f;
    Rect2 art{c.x + pad, c.y + H * 0.40f, W - 2 * pad, H * 0.60f - pad};
    Landscape(b, art, W * 0.03f);
    // A box is placed by its lower edge, so the badge's own height is taken off as well to hang it
    // from the top of the picture.
    b.AdBadge({art.x + pad * 0.6f, art.y + art.height - pad * 0.6f - H * 0.07f, H * 0.10f, H * 0.07f});
    b.Text("Test ad", {c.x + pad, c.y + H * 0.24f, W - 2 * pad, H * 0.12f}, H * 0.085f, kInk, TextAlignment::MiddleLeft,
           true);
    b.Text(v.network, {c.x + pad, c.y + H * 0.13f, W * 0.56f, H * 0.09f}, H * 0.048f, kMuted, TextAlignment::MiddleLeft);
    b.Text("300 \u00d7 250", {c.x + pad, c.y + H * 0.05f, W * 0.56f, H * 0.08f}, H * 0.04f, kMuted,
           TextAlignment::MiddleLeft);
    Rect2 action{c.x + W - pad - W * 0.34f, c.y + H * 0.07f, W * 0.34f, H * 0.12f};
    b.Pill(action, kAction);
    b.Text("Learn more", action, H * 0.05f, kPaper, TextAlignment::MiddleCenter, true);
}

// Rounds up, so that a wait still running does not show as 0: 2.1 becomes "3 s". The tiny amount
// taken off first keeps a value such as 3.0000001 from showing as 4.
std::string Seconds(double s) { return std::to_string(static_cast<int>(std::ceil(s - 1e-6))) + " s"; }

void DrawFullScreen(Brush& b, const FullScreenAd& ad, const OverlayLayout& L) {
    Theme theme = ThemeOf(ad.kind);
    float u = L.unit, w = L.width, h = L.height;
    b.Gradient({0, 0, w, h}, theme.top, theme.bottom);
    b.Circle({w * 0.12f, h * 0.86f}, std::max(w, h) * 0.22f, Hex(0xFFFFFF, 0.08f));
    b.Circle({w * 0.92f, h * 0.10f}, std::max(w, h) * 0.18f, Hex(0xFFFFFF, 0.08f));
    b.Circle({w * 0.86f, h * 0.74f}, u * 6, Hex(0xFFFFFF, 0.12f));

    // Along the top: the ad mark, and the close button (or what it waits for) at the right.
    Rect2 badge = Rect2::FromTopLeft(5 * u, 5 * u, 10 * u, 6 * u, h);
    b.AdBadge(badge);
    b.Text("Test ad \u00b7 " + ad.network, {badge.x + badge.width + 2.5f * u, badge.y, w * 0.6f, badge.height}, 3.2f * u,
           kPaper, TextAlignment::MiddleLeft);
    // The button and the countdown share this corner, and HitAt makes the same choice by the same
    // question.
    if (ad.CloseButtonShown()) {
        b.CloseMark(L.closeButton, Hex(0xFFFFFF, 0.95f), kInk);
    } else {
        b.Pill(L.countdown, Hex(0x000000, 0.30f));
        std::string what = ad.kind == FullScreenAdKind::Rewarded ? "Reward in " : "Close in ";
        b.Text(what + Seconds(ad.Countdown()), L.countdown, 3.2f * u, kPaper, TextAlignment::MiddleCenter, true);
    }

    // The card: a picture, the title, what kind of ad it is, and its action.
    Rect2 card = L.card;
    b.Rounded({card.x, card.y - 1.5f * u, card.width, card.height}, 4 * u, Hex(0x000000, 0.15f));
    b.Rounded(card, 4 * u, kPaper);
    Rect2 art{card.x + 4 * u, card.y + card.height * 0.42f, card.width - 8 * u, card.height * 0.58f - 4 * u};
    switch (ad.kind) {
        case FullScreenAdKind::Interstitial: Landscape(b, art, 3 * u); break;
        case FullScreenAdKind::Rewarded: Present(b, art, 3 * u); break;
        case FullScreenAdKind::AppOpen: AppTile(b, art, 3 * u); break;
    }
    b.Text("Test ad", {card.x, card.y + card.height * 0.29f, card.width, card.height * 0.1f}, 7 * u, kInk,
           TextAlignment::MiddleCenter, true);
    std::string line = theme.name;
    if (ad.kind == FullScreenAdKind::Rewarded && !ad.reward.empty()) line += " \u00b7 earn " + ad.reward;
    b.Text(line, {card.x, card.y + card.height * 0.21f, card.width, card.height * 0.07f}, 3.6f * u, kMuted,
           TextAlignment::MiddleCenter);
    Rect2 action = Centered({card.Center().x, card.y + card.height * 0.105f}, card.width * 0.62f, 9 * u);
    if (ad.kind == FullScreenAdKind::Rewarded) {
        // How far the countdown to the reward has come.
        double done = ad.closeAfter > 0 ? std::clamp(ad.shownFor / ad.closeAfter, 0.0, 1.0) : 1.0;
        Rect2 track = Centered(action.Center(), action.width, 2.4f * u);
        track.y += 2.6f * u;
        b.Pill(track, Hex(0xFED7AA));
        // The filled part is never narrower than it is high, so at the start it is a round dot
        // instead of a sliver. After 15 of 30 seconds it covers half the track.
        b.Pill({track.x, track.y, std::max(track.height, track.width * static_cast<float>(done)), track.height},
               theme.action);
        std::string state = done < 1 ? "Your reward in " + Seconds(ad.Countdown()) : "You watched to the end";
        b.Text(state, {action.x, action.y - 1.5f * u, action.width, 5 * u}, 3.2f * u, kMuted, TextAlignment::MiddleCenter);
    } else {
        b.Pill(action, theme.action);
        b.Text(ad.kind == FullScreenAdKind::AppOpen ? "Open" : "Learn more", action, 4 * u, kPaper,
               TextAlignment::MiddleCenter, true);
    }

    // Along the bottom: the app-open ad's way back to the game, or a word on what this is.
    if (ad.kind == FullScreenAdKind::AppOpen) {
        b.Fill(L.continueBar, kPaper);
        // Pale until the ad may be closed: HitAt treats this bar as a second close button, which
        // has to wait just as long as the first.
        b.Text("Continue to the game  \u203a", L.continueBar, 4 * u, ad.CloseButtonShown() ? kInk : kEdge,
               TextAlignment::MiddleCenter, true);
    } else {
        b.Text("A test ad of the local ad service", {0, 4 * u, w, 6 * u}, 3 * u, Hex(0xFFFFFF, 0.85f),
               TextAlignment::MiddleCenter);
    }
}

// Compares only the beginning, so a state may carry more words after the first one. A state that
// fits none of the three is grey.
Color StateColor(const std::string& state) {
    if (state.rfind("showing", 0) == 0) return Hex(0x3B82F6);
    if (state.rfind("ready", 0) == 0) return Hex(0x22C55E);
    if (state.rfind("loading", 0) == 0) return Hex(0xF59E0B);
    return Hex(0x9CA3AF);
}

void DrawDebugger(Brush& b, const MediationService& m, const OverlayLayout& L) {
    float u = L.unit, w = L.width, h = L.height;
    b.Fill({0, 0, w, h}, Hex(0xF3F4F6));
    Rect2 header = Rect2::FromTopLeft(0, 0, w, 14 * u, h);
    b.Fill(header, Hex(0x111827));
    b.Text("Mediation debugger", {5 * u, header.y, w * 0.7f, header.height}, 4.6f * u, kPaper,
           TextAlignment::MiddleLeft, true);
    b.CloseMark(L.debuggerClose, Hex(0x374151), kPaper);

    const SdkConfiguration& c = m.Configuration();
    Rect2 status = Rect2::FromTopLeft(4 * u, 18 * u, w - 8 * u, 17 * u, h);
    b.Rounded(status, 2.5f * u, kPaper);
    b.Text("SDK", {status.x + 4 * u, status.y + status.height * 0.5f, status.width, status.height * 0.4f}, 3.8f * u,
           kInk, TextAlignment::MiddleLeft, true);
    std::string facts = m.IsInitialized() ? "Initialised \u00b7 country " + c.countryCode + " \u00b7 consent region " +
                                                ConsentGeographyName(c.consentFlowUserGeography)
                                          : "Not initialised";
    b.Text(facts, {status.x + 4 * u, status.y + status.height * 0.12f, status.width - 8 * u, status.height * 0.4f},
           3.3f * u, kMuted, TextAlignment::MiddleLeft);

    // `top` counts down from the upper edge of the screen; FromTopLeft needs the screen's height
    // to turn it into a box whose y counts up.
    float top = 40 * u;
    b.Text("AD UNITS", Rect2::FromTopLeft(5 * u, top, w, 5 * u, h), 3.2f * u, kMuted, TextAlignment::MiddleLeft, true);
    top += 7 * u;
    std::vector<DebuggerEntry> entries = m.DebuggerEntries();
    if (entries.empty())
        b.Text("No ad unit has been used yet.", Rect2::FromTopLeft(5 * u, top, w - 10 * u, 8 * u, h), 3.6f * u, kMuted,
               TextAlignment::MiddleLeft);
    // Indexed by the value of the format, so the array must have a place for each AdFormat that an
    // entry can carry.
    int seen[4] = {0, 0, 0, 0};
    for (const DebuggerEntry& e : entries) {
        Rect2 row = Rect2::FromTopLeft(4 * u, top, w - 8 * u, 16 * u, h);
        // A negative y puts the row's lower edge below the screen, and the rows after it would lie
        // lower still.
        if (row.y < 0) break;  // the screen is full
        b.Rounded(row, 2.5f * u, kPaper);
        b.Circle({row.x + 6 * u, row.y + row.height * 0.62f}, 1.8f * u, StateColor(e.state));
        std::string label = AdFormatWords(e.format);
        // std::toupper is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast.
        label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
        // A second unit of a format gets a number: the overlay never shows an ad unit's id.
        if (int n = ++seen[static_cast<int>(e.format)]; n > 1) label += " " + std::to_string(n);
        // The name and the state share this box, one set to its left and the other to its right.
        Rect2 line1{row.x + 10 * u, row.y + row.height * 0.45f, row.width - 14 * u, row.height * 0.36f};
        b.Text(label, line1, 4 * u, kInk, TextAlignment::MiddleLeft, true);
        b.Text(e.state, line1, 3.4f * u, kMuted, TextAlignment::MiddleRight);
        std::string counts = std::to_string(e.loads) + " loads \u00b7 " + std::to_string(e.fills) + " filled \u00b7 " +
                             std::to_string(e.failures) + " failed \u00b7 " + std::to_string(e.impressions) +
                             " impressions";
        b.Text(counts, {line1.x, row.y + row.height * 0.12f, line1.width, row.height * 0.3f}, 3 * u, kMuted,
               TextAlignment::MiddleLeft);
        // A row is 16 units high, which leaves a gap of 2.5 to the next.
        top += 18.5f * u;
    }
}

void DrawConsent(Brush& b, const OverlayLayout& L) {
    float u = L.unit;
    // Only partly opaque, so what lies under the dialog still shows, darkened.
    b.Fill({0, 0, L.width, L.height}, Hex(0x000000, 0.55f));
    Rect2 card = L.consentCard;
    b.Rounded(card, 5 * u, kPaper);
    // The icon and the title hang from the card's upper edge, while the text stands on the buttons
    // below.
    float top = card.y + card.height;
    Vec2 icon{card.Center().x, top - 14 * u};
    b.Circle(icon, 7 * u, kAction);
    // A tick in two strokes: a short one down to the right and a long one up. They overlap at the
    // bottom, so the corner shows no gap.
    b.Bar({icon.x - 3.2f * u, icon.y}, {icon.x - 0.8f * u, icon.y - 2.4f * u}, 1.4f * u, kPaper);
    b.Bar({icon.x - 1.3f * u, icon.y - 2.4f * u}, {icon.x + 3.6f * u, icon.y + 2.6f * u}, 1.4f * u, kPaper);
    b.Text("Your privacy choices", {card.x, top - 32 * u, card.width, 8 * u}, 5.2f * u, kInk,
           TextAlignment::MiddleCenter, true);
    b.Text("We and our ad partners use data from this device, such as its country and how the game is played, "
           "to show ads that suit you and to measure them. Do you allow this?",
           {card.x + 6 * u, L.consentAccept.y + L.consentAccept.height + 4 * u, card.width - 12 * u, 30 * u}, 3.6f * u,
           kMuted, TextAlignment::MiddleCenter, false, true);
    b.Pill(L.consentReject, Hex(0xE5E7EB));
    b.Text("Reject", L.consentReject, 4 * u, kInk, TextAlignment::MiddleCenter, true);
    b.Pill(L.consentAccept, kAction);
    b.Text("Accept", L.consentAccept, 4 * u, kPaper, TextAlignment::MiddleCenter, true);
}

}  // namespace

OverlayLayout OverlayLayout::For(float width, float height) {
    OverlayLayout L;
    L.width = width;
    L.height = height;
    // A hundredth of the shorter side: 10.8 on a screen of 1080 by 1920. It never falls below 1,
    // so the boxes measured in it keep a size even while the screen has none.
    float u = L.unit = std::max(1.0f, std::min(width, height) / 100.0f);
    L.closeButton = Rect2::FromTopLeft(width - 15 * u, 3.5f * u, 9 * u, 9 * u, height);
    // Ends at the close button's right edge and is centred on its height: 1.2 + 6.6 / 2 is 4.5,
    // half of the button's 9 units.
    L.countdown = {L.closeButton.x + L.closeButton.width - 24 * u, L.closeButton.y + 1.2f * u, 24 * u, 6.6f * u};
    L.continueBar = {0, 0, width, 12 * u};
    // The tighter side decides. At 1080 by 1920 the card is 907.2 wide, from the width, and 1.3
    // times as high. At 1920 by 1080 it is 648 wide, from the height, and its own height stops at
    // 712.8.
    float cardW = std::min(width * 0.84f, height * 0.6f);
    float cardH = std::min(height * 0.66f, cardW * 1.3f);
    L.card = Centered({width / 2, height * 0.52f}, cardW, cardH);
    L.debuggerClose = Rect2::FromTopLeft(width - 12 * u, 2.5f * u, 9 * u, 9 * u, height);
    L.consentCard = Centered({width / 2, height / 2}, std::min(width * 0.86f, height * 0.7f), 84 * u);
    // The 15 units that are not button are 6 at each side of the card and 3 between the two.
    float buttonW = (L.consentCard.width - 15 * u) / 2;
    L.consentReject = {L.consentCard.x + 6 * u, L.consentCard.y + 6 * u, buttonW, 11 * u};
    L.consentAccept = {L.consentReject.x + buttonW + 3 * u, L.consentReject.y, buttonW, 11 * u};
    return L;
}

AdOverlay::AdOverlay(AdScreen& screen, MediationService& mediation, const Device& device)
    : screen_(screen), mediation_(mediation), device_(device) {}

AdOverlay::~AdOverlay() = default;

// Worked out afresh on each call from the device's present size, so a resized window needs no
// extra notice here.
OverlayLayout AdOverlay::Layout() const {
    return OverlayLayout::For(static_cast<float>(device_.ScreenWidth()), static_cast<float>(device_.ScreenHeight()));
}

// Ad views count even before they are filled. CoversScreen differs in leaving them out.
bool AdOverlay::Visible() const {
    return mediation_.Cmp().IsDialogShown() || mediation_.IsMediationDebuggerShown() || screen_.IsPresenting() ||
           !screen_.Views().empty();
}

bool AdOverlay::CoversScreen() const {
    return mediation_.Cmp().IsDialogShown() || mediation_.IsMediationDebuggerShown() || screen_.FullScreen().has_value();
}

// The first layer that is up answers for every point, so a press never reaches what lies beneath a
// dialog, the debugger or a full-screen ad.
AdOverlay::Hit AdOverlay::HitAt(Vec2 p) const {
    OverlayLayout L = Layout();
    // Buttons catch a little around them, as a fingertip is wider than their edge.
    float slack = 1.5f * L.unit;
    if (mediation_.Cmp().IsDialogShown()) {
        // The buttons stand 3 units apart and each grows by 1.5, so their catching areas meet
        // halfway without overlapping.
        if (Grown(L.consentAccept, slack).Contains(p)) return {Part::ConsentAccept};
        if (Grown(L.consentReject, slack).Contains(p)) return {Part::ConsentReject};
        return {Part::Consent};
    }
    if (mediation_.IsMediationDebuggerShown())
        return {Grown(L.debuggerClose, slack).Contains(p) ? Part::DebuggerClose : Part::Debugger};
    if (auto ad = screen_.FullScreen()) {
        // Until the button appears the countdown holds its place. A press there is a
        // FullScreenWait, which Act ignores, so an impatient tap does not count as a click on the
        // ad.
        if (ad->CloseButtonShown() ? Grown(L.closeButton, slack).Contains(p) : L.countdown.Contains(p))
            return {ad->CloseButtonShown() ? Part::FullScreenClose : Part::FullScreenWait};
        if (ad->kind == FullScreenAdKind::AppOpen && L.continueBar.Contains(p))
            return {ad->CloseButtonShown() ? Part::FullScreenClose : Part::FullScreenWait};
        // The rest of the screen is the ad, not just its drawn action button.
        return {Part::FullScreenAd};
    }
    const std::vector<AdViewOnScreen>& views = screen_.Views();
    // The last drawn lies on top; a view takes the pointer where it shows something.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (it->filled && it->creative.Contains(p)) return {Part::ViewAd, it->format};
        // The background takes the press but Act does nothing with it; only the creative counts as
        // a click.
        if (it->background.a > 0 && it->frame.Contains(p)) return {Part::View, it->format};
    }
    return {};
}

void AdOverlay::Press(Vec2 p) { pressed_ = HitAt(p); }

void AdOverlay::Release(Vec2 p, bool canceled) {
    // Cleared before anything else, so that each press is used once and a release without a press
    // does nothing.
    Hit pressed = std::exchange(pressed_, Hit{});
    // The pointer must come up on the part where it went down. If the countdown ends in between,
    // the press was on FullScreenWait and the release is on FullScreenClose, so the ad stays open.
    if (!canceled && pressed.part != Part::None && HitAt(p) == pressed) Act(pressed);
}

void AdOverlay::Act(const Hit& hit) {
    switch (hit.part) {
        case Part::ViewAd: screen_.ClickView(hit.format); break;
        case Part::FullScreenAd: screen_.Click(); break;
        case Part::FullScreenClose: screen_.Close(); break;
        case Part::DebuggerClose: mediation_.HideMediationDebugger(); break;
        case Part::ConsentAccept: mediation_.Cmp().Answer(ConsentChoice::Accept); break;
        case Part::ConsentReject: mediation_.Cmp().Answer(ConsentChoice::Reject); break;
        case Part::None:
        case Part::View:
        case Part::FullScreenWait:
        case Part::Debugger:
        case Part::Consent: break;
    }
}

// Closes the topmost layer without needing a pointer position. The consent dialog has to be
// answered and ad views cannot be closed, so both refuse and put the reason in `why`.
bool AdOverlay::CloseTop(std::string& why) {
    if (mediation_.Cmp().IsDialogShown()) {
        why = "the consent dialog waits for an answer (ad accept, ad reject)";
        return false;
    }
    if (mediation_.IsMediationDebuggerShown()) {
        mediation_.HideMediationDebugger();
        return true;
    }
    if (auto ad = screen_.FullScreen()) {
        if (!ad->CloseButtonShown()) {
            why = std::string("the ") + (ad->kind == FullScreenAdKind::Rewarded ? "rewarded ad" : "ad") +
                  " shows its close button in " + Seconds(ad->Countdown());
            return false;
        }
        return screen_.Close();
    }
    why = screen_.Views().empty() ? "there is no ad on screen" : "a banner or a medium rectangle has no close button";
    return false;
}

bool AdOverlay::ClickTop(std::string& why) {
    if (mediation_.Cmp().IsDialogShown()) {
        why = "the consent dialog covers the ads (ad accept, ad reject)";
        return false;
    }
    if (mediation_.IsMediationDebuggerShown()) {
        why = "the mediation debugger covers the ads (ad close)";
        return false;
    }
    // The choice of the ad is left to the screen; the reason is worked out only after it refuses.
    if (screen_.Click()) return true;
    why = screen_.Views().empty() ? "there is no ad on screen" : "the banner and the medium rectangle have no ad in them yet";
    return false;
}

bool AdOverlay::Answer(ConsentChoice choice, std::string& why) {
    if (mediation_.Cmp().Answer(choice)) return true;
    why = "no consent dialog is open";
    return false;
}

void AdOverlay::Draw(Painter& painter) {
    if (!Visible()) return;
    // A new brush for each call starts again at the first text cache, while the caches themselves
    // stay with the overlay from frame to frame.
    Brush b(painter, textCaches_);
    OverlayLayout L = Layout();
    // The debugger covers the whole screen: nothing under it needs drawing.
    if (mediation_.IsMediationDebuggerShown()) {
        DrawDebugger(b, mediation_, L);
    } else {
        // What is drawn later covers what came before, so the views come first and the full-screen
        // ad goes over them.
        for (const AdViewOnScreen& v : screen_.Views()) DrawView(b, v);
        if (auto ad = screen_.FullScreen()) DrawFullScreen(b, *ad, L);
    }
    // Last, over the debugger as well as the ads, because HitAt gives the dialog the first claim
    // on a press.
    if (mediation_.Cmp().IsDialogShown()) DrawConsent(b, L);
}

}  // namespace engine::services
