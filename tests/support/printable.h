#pragma once
// Whether a text can go to a terminal or into a page as it is: valid UTF-8 (decoded strictly) with
// no control characters (C0, DEL, C1) but the line ends.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace testtext {

// Valid UTF-8 with no control characters, but for the line ends.
inline bool Printable(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if ((b < 0x20 && b != '\n') || b == 0x7F) return false;
        if (b >= 0x80) {
            // Decoded strictly: a C1 control, or any byte that is not part of a character, fails.
            size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
            if (n == 0 || i + n > text.size() || b > 0xF4) return false;
            uint32_t cp = b & (0x7F >> n);
            for (size_t k = 1; k < n; ++k) {
                auto c = static_cast<unsigned char>(text[i + k]);
                if ((c & 0xC0) != 0x80) return false;
                cp = cp << 6 | (c & 0x3F);
            }
            if (cp < 0xA0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF || (n == 3 && cp < 0x800) ||
                (n == 4 && cp < 0x10000))
                return false;
            i += n - 1;
        }
    }
    return true;
}

}  // namespace testtext
