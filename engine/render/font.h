#pragma once
// TrueType fonts for text on screen: the system font unless the settings name another, each file
// opened once per pixel size and style. A face measures text for layout (engine/render/text_layout.h).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "engine/render/text_layout.h"

struct _TTF_Font;

namespace engine {

class FontFace final : public TextMeasure {
  public:
    FontFace(_TTF_Font* font, int pixelSize);
    ~FontFace() override;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    float Width(std::string_view text) const override;
    float LineHeight() const override;
    int PixelSize() const { return pixelSize_; }
    _TTF_Font* Handle() const { return font_; }

  private:
    _TTF_Font* font_;
    int pixelSize_;
};

// The font file behind a content path ("fonts/title.ttf"), looked up again only when the path
// changes: empty for the default font, or when the content has no such file (reported).
class FontFile {
  public:
    const std::string& For(const std::string& contentPath);

  private:
    bool known_ = false;
    std::string path_, file_;
};

class Fonts {
  public:
    // `defaultFile` empty: the system font (FindSystemFont).
    explicit Fonts(std::filesystem::path defaultFile = {});
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The face of `file` (empty: the default font) at a pixel size (at least 1). Null when the file
    // cannot be opened; that is reported once per file and the default font is used instead. The
    // face stays valid until the next call (many sizes may close the ones opened before).
    const FontFace* Face(const std::filesystem::path& file, int pixelSize,
                         FontStyle style = FontStyle::Normal);
    const std::filesystem::path& DefaultFile() const { return default_; }

    // The first TrueType font found among the usual system locations; empty when there is none.
    static std::filesystem::path FindSystemFont();

  private:
    using Key = std::tuple<std::string, int, FontStyle>;
    static constexpr size_t kMaxFaces = 64;
    std::filesystem::path default_;
    std::map<Key, std::unique_ptr<FontFace>> faces_;
    std::set<std::string> broken_;
    bool ready_ = false;
};

}  // namespace engine
