/*
 * Builds sprites without decoding their pixels: a picture's size comes from the PNG header or the
 * text of the SVG root tag, and an optional JSON file beside it changes the scale and the pivot.
 * `FromFile` is the path for pictures on disk, and `Placeholder` writes its own SVG and then loads
 * it the same way. `SpriteRenderer::WorldBounds` turns the resulting size and pivot into a world
 * box through the object's transform. The static registrations at the end describe both types to
 * the reflection system while static objects are initialised.
 */
#include "engine/content/files.h"
#include "engine/render/sprite.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/reflect.h"
#include "engine/core/transform.h"
#include "engine/platform/own_file.h"

namespace engine {

namespace {

// Needs just the first 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk type, then width
// and height at 4 each. Nothing after them is checked, so a PNG cut short later still gives a size
// here.
bool ReadPngSize(const std::string& data, int& w, int& h) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (data.size() < 24 || data.compare(0, 8, reinterpret_cast<const char*>(sig), 8) != 0) return false;
    if (data.compare(12, 4, "IHDR") != 0) return false;
    // PNG stores numbers with the high byte first: 00 00 01 2C is 300. Each byte goes through
    // unsigned char, since a plain char may be signed and 0x80 or above would then spread ones
    // over the higher bits.
    auto be32 = [&](size_t at) {
        return (static_cast<uint32_t>(static_cast<unsigned char>(data[at])) << 24) |
               (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 1])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(data[at + 2])) << 8) |
               static_cast<uint32_t>(static_cast<unsigned char>(data[at + 3]));
    };
    w = static_cast<int>(be32(16));
    h = static_cast<int>(be32(20));
    // A stored size above INT_MAX turns negative in the cast, so this test refuses it as well as
    // zero.
    return w > 0 && h > 0;
}

// Width and height of the root <svg>: its width/height attributes, else its viewBox.
bool ReadSvgSize(const std::string& data, int& w, int& h) {
    size_t start = data.find("<svg");
    if (start == std::string::npos) return false;
    size_t end = data.find('>', start);
    if (end == std::string::npos) return false;
    // A view into `data`, without the closing '>', so attributes of elements inside the picture
    // are not found.
    std::string_view tag(data.data() + start, end - start);
    // The value of one attribute of the tag: ` name = "value"` (either quote).
    auto attr = [&](std::string_view name, std::string& out) {
        for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
            // The name must follow white space, so that looking for "width" passes over the end of
            // "stroke-width" and goes on to the next match.
            if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
            size_t p = at + name.size();
            while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
            if (p >= tag.size() || tag[p] != '=') continue;
            ++p;
            while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
            if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
            char quote = tag[p++];
            size_t close = tag.find(quote, p);
            if (close == std::string_view::npos) return false;
            out.assign(tag.substr(p, close - p));
            return true;
        }
        return false;
    };
    // Takes a positive number alone or with "px": "64" and "64px" give 64. "100%" or "10mm" is
    // refused, which sends the caller on to the viewBox.
    auto number = [](const std::string& v, double& n) {
        char* endp = nullptr;
        n = std::strtod(v.c_str(), &endp);
        return endp != v.c_str() && n > 0 && (*endp == 0 || std::string(endp) == "px");
    };
    std::string ws, hs, vb;
    double wd = 0, hd = 0;
    // Both attributes must be usable; one alone is ignored in favour of the viewBox. Once both
    // are, the answer is final: a width of 0.4 rounds to 0 and fails without trying the viewBox.
    if (attr("width", ws) && attr("height", hs) && number(ws, wd) && number(hs, hd)) {
        w = static_cast<int>(std::lround(wd));
        h = static_cast<int>(std::lround(hd));
        return w > 0 && h > 0;
    }
    // The four numbers may be parted by commas or spaces: "0,0,64,32" gives 64 by 32. The origin
    // is read just to get past it.
    if (attr("viewBox", vb)) {
        for (char& c : vb)
            if (c == ',') c = ' ';
        std::istringstream in(vb);
        double x = 0, y = 0, vw = 0, vh = 0;
        if (in >> x >> y >> vw >> vh && vw > 0 && vh > 0) {
            w = static_cast<int>(std::lround(vw));
            h = static_cast<int>(std::lround(vh));
            return true;
        }
    }
    return false;
}

}  // namespace

// The sprite has no file, so its size is whatever the caller says. `pixelsPerUnit` must not be
// zero, as `Size` divides by it.
std::shared_ptr<Sprite> Sprite::Make(int pixelWidth, int pixelHeight, float pixelsPerUnit, Vec2 pivot) {
    auto s = std::make_shared<Sprite>();
    s->pixelWidth_ = pixelWidth;
    s->pixelHeight_ = pixelHeight;
    s->pixelsPerUnit_ = pixelsPerUnit;
    s->pivot_ = pivot;
    return s;
}

std::shared_ptr<Sprite> Sprite::Placeholder(const std::filesystem::path& folder) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kPlaceholderPixels) +
                      "\" height=\"" + std::to_string(kPlaceholderPixels) + "\"><rect width=\"100%\" height=\"100%\" fill=\"#000\"/>";
    // Just the magenta squares are drawn, over the black background. Even rows start at column 0
    // and odd rows at column 1, so with 10 squares a side each row gets 5 of them.
    for (int y = 0; y < kPlaceholderPixels / kPlaceholderSquare; ++y)
        for (int x = (y % 2); x < kPlaceholderPixels / kPlaceholderSquare; x += 2)
            svg += "<rect x=\"" + std::to_string(x * kPlaceholderSquare) + "\" y=\"" +
                   std::to_string(y * kPlaceholderSquare) + "\" width=\"" + std::to_string(kPlaceholderSquare) +
                   "\" height=\"" + std::to_string(kPlaceholderSquare) + "\" fill=\"#f0f\"/>";
    svg += "</svg>\n";
    if (folder.empty()) return nullptr;
    const std::filesystem::path file = folder / "placeholder.svg";
    std::string existing;
    // The file is rewritten only when it is absent or differs, so later runs with the same picture
    // leave it alone.
    if (!ReadWholeFile(file.string(), existing) || existing != svg) {
        // The run's own file: never written through a symbolic link or another name of a file.
        std::FILE* out = platform::OpenOwnFile(file, platform::OwnFileWrite::Replace);
        if (!out) return nullptr;
        const bool written = std::fwrite(svg.data(), 1, svg.size(), out) == svg.size();
        // Buffered bytes may reach the disk only at the close, so a failed close counts as a
        // failed write. The close comes first in the test so that it happens even after a short
        // write.
        if (std::fclose(out) != 0 || !written) return nullptr;
    }
    std::shared_ptr<Sprite> s = FromFile(file.string(), nullptr);
    if (s) s->placeholder_ = true;
    return s;
}

// Returns null on failure, with `error`, if given, set to the rest of a sentence whose subject is
// the file. A bad .meta.json fails the whole sprite, while an absent one leaves the defaults.
std::shared_ptr<Sprite> Sprite::FromFile(const std::string& file, std::string* error) {
    std::string data;
    if (!ReadWholeFile(file, data)) {
        if (error) *error = "cannot be read";
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->file_ = file;
    // The ending alone chooses the reader, and any other name, even one ending in ".Svg", is read
    // as PNG.
    bool svg = file.size() > 4 && (file.substr(file.size() - 4) == ".svg" || file.substr(file.size() - 4) == ".SVG");
    s->vector_ = svg;
    bool ok = svg ? ReadSvgSize(data, s->pixelWidth_, s->pixelHeight_) : ReadPngSize(data, s->pixelWidth_, s->pixelHeight_);
    if (!ok) {
        if (error) *error = svg ? "is not an SVG picture with a width and height (or viewBox)" : "is not a PNG picture";
        return nullptr;
    }
    std::string meta;
    if (ReadWholeFile(file + ".meta.json", meta)) {
        std::optional<nlohmann::json> parsed = ParseJson(meta);
        if (!parsed || !parsed->is_object()) {
            if (error) *error = "has a .meta.json that is not a JSON object";
            return nullptr;
        }
        const nlohmann::json& j = *parsed;
        if (j.contains("pixelsPerUnit")) {
            float ppu = 0;
            // Written as !(ppu > 0) so that NaN is refused along with zero and negatives.
            if (!JsonToFloat(j["pixelsPerUnit"], ppu) || !(ppu > 0)) {
                if (error) *error = "has a pixelsPerUnit that is not a positive number";
                return nullptr;
            }
            s->pixelsPerUnit_ = ppu;
        }
        if (j.contains("pivot")) {
            const auto& p = j["pivot"];
            Vec2 pivot;
            if (!p.is_array() || p.size() != 2 || !JsonToFloat(p[0], pivot.x) || !JsonToFloat(p[1], pivot.y)) {
                if (error) *error = "has a pivot that is not [x, y]";
                return nullptr;
            }
            s->pivot_ = pivot;
        }
    }
    return s;
}

Bounds SpriteRenderer::WorldBounds() const {
    // Without a sprite the box still sits at the object's position.
    if (!sprite) return {GetTransform().Position(), {}};
    const Transform& t = GetTransform();
    Vec2 size = sprite->Size();
    Vec2 off = sprite->CenterOffset();
    const Mat4& m = t.LocalToWorld();
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    // Bit 0 of `i` picks right or left and bit 1 top or bottom. A 200 by 100 picture at 100 pixels
    // per unit with pivot (0, 0) has size (2, 1) and offset (1, 0.5), so its local corners span
    // 0..2 and 0..1. All four are transformed because under rotation any of them can be the
    // outermost.
    for (int i = 0; i < 4; ++i) {
        Vec3 corner{off.x + ((i & 1) ? 0.5f : -0.5f) * size.x, off.y + ((i & 2) ? 0.5f : -0.5f) * size.y, 0};
        Vec3 w = m.MultiplyPoint(corner);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

static TypeRegistration<Sprite> spriteType("Sprite", [](auto& t) {
    t.Describe("A picture file (SVG or PNG), named by its path, that renderers and images show.");
});

static TypeRegistration<SpriteRenderer> spriteRendererType("SpriteRenderer", [](auto& t) {
    t.Describe("Shows a sprite at its object's place in the world; the higher sorting order is drawn, and "
               "picked, on top.");
    t.Field("sprite", &SpriteRenderer::sprite);
    t.Field("color", &SpriteRenderer::color);
    t.Field("sortingOrder", &SpriteRenderer::sortingOrder);
    t.Field("flipX", &SpriteRenderer::flipX);
    t.Field("flipY", &SpriteRenderer::flipY);
    t.Op("SetSortingOrder", &SpriteRenderer::SetSortingOrder);
});

}  // namespace engine
