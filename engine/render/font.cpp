/*
 * Opens font faces on demand through SDL_ttf and measures text with them. Fonts keeps each opened
 * face under its path, pixel size and style, and falls back to the default file when a requested
 * one does not open. FontFile turns a content path into a file on disk, with an empty result
 * standing for the default font, which Face accepts as such.
 */
#include "engine/render/font.h"

#include <SDL_ttf.h>

#include <cmath>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace engine {

namespace fs = std::filesystem;

FontFace::FontFace(_TTF_Font* font, int pixelSize) : font_(font), pixelSize_(pixelSize) {}

FontFace::~FontFace() {
    TTF_CloseFont(font_);
}

float FontFace::Width(std::string_view text) const {
    if (text.empty()) return 0;
    int w = 0, h = 0;
    // SDL_ttf needs a terminated string, which a string_view need not be.
    std::string s(text);
    if (TTF_SizeUTF8(font_, s.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

float FontFace::LineHeight() const {
    return static_cast<float>(TTF_FontLineSkip(font_));
}

Fonts::Fonts(fs::path defaultFile) : default_(std::move(defaultFile)) {
    if (default_.empty()) default_ = FindSystemFont();
    // The font library counts its users: this reference is released in the destructor.
    ready_ = TTF_Init() == 0;
    if (!ready_)
        log::Error(std::string("Text cannot be drawn: the font library did not start (") + TTF_GetError() +
                   ")");
    if (default_.empty()) log::Error("No TrueType font was found on this system; text is not drawn");
}

Fonts::~Fonts() {
    // Faces must be closed before TTF_Quit, since their destructors call into the library.
    faces_.clear();
    if (ready_) TTF_Quit();
}

fs::path Fonts::FindSystemFont() {
    static const char* const candidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
        "/system/fonts/Roboto-Regular.ttf",  // Android's
        "/System/Library/Fonts/Supplemental/Arial.ttf",
        "C:/Windows/Fonts/arial.ttf",
    };
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code ec;
    for (const char* c : candidates)
        if (fs::is_regular_file(c, ec)) return c;
    return {};
}

// The pointer stays valid only until a later call finds the set full and empties it, so ask again
// rather than keep it.
const FontFace* Fonts::Face(const fs::path& file, int pixelSize, FontStyle style) {
    if (!ready_) return nullptr;
    pixelSize = std::max(pixelSize, 1);
    std::string path = (file.empty() || broken_.count(file.string())) ? default_.string() : file.string();
    if (path.empty()) return nullptr;
    Key key{path, pixelSize, style};
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();
    // A window dragged through many sizes asks for many pixel sizes: keep the set bounded.
    if (faces_.size() >= kMaxFaces) faces_.clear();
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    if (!f) {
        // The insertion succeeds only the first time, so a broken file is logged once; later
        // requests for it go straight to the default.
        if (broken_.insert(path).second)
            log::Error("The font " + path + " cannot be opened (" + TTF_GetError() + ")" +
                       (path == default_.string() ? std::string() : "; using the default font"));
        if (path == default_.string()) return nullptr;
        // An empty path selects the default, and a default that fails has returned null above, so
        // this recurses once at most.
        return Face({}, pixelSize, style);
    }
    TTF_SetFontStyle(f, style == FontStyle::Bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    auto& slot = faces_[key];
    slot = std::make_unique<FontFace>(f, pixelSize);
    return slot.get();
}

const std::string& FontFile::For(const std::string& contentPath) {
    // Failures are remembered too, so a missing font is logged once until the path changes.
    if (known_ && contentPath == path_) return file_;
    known_ = true;
    path_ = contentPath;
    file_.clear();
    Runtime* r = Runtime::TryCurrent();
    const Resources* resources = r ? r->Find<Resources>() : nullptr;
    if (contentPath.empty() || !resources) return file_;
    if (auto file = resources->Locate(contentPath))
        file_ = file->string();
    else
        log::Error("The font '" + contentPath + "' is not in the content; using the default font");
    return file_;
}

}  // namespace engine
