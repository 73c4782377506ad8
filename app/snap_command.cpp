/*
 * Implements the snap command: it moves objects onto their grids by editing the text of content
 * files, leaving the other bytes alone. Each file is read twice over: the JSON library gives the
 * values, from which Find works out the moves, and Spans gives the byte range of each value in the
 * text. A JSON pointer joins the two, so both sides must build pointers alike. SnapFile applies
 * the edits and replaces the file, while RunSnap reads the arguments and adds up the results.
 */
#include "app/snap_command.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "app/run.h"
#include "game/components/snap_position.h"

namespace app {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const char* kUsage =
    "usage: trinkit snap [--content DIR] FILE...\n"
    "  Puts every object of the files that has a snap grid (a SnapPosition component) on its grid: each\n"
    "  local coordinate whose step is not 0 becomes the nearest multiple of the step, written into the\n"
    "  file in place (the rest of the file is kept as it is). No run moves an object onto its grid;\n"
    "  check-content lists the objects off it.\n"
    "  FILE           a content file, by its path inside the content folder (templates/levels/x.json)\n"
    "                 or by a path to it\n"
    "  --content DIR  the content folder FILE is named in (default: the game's own)\n";

// A member's name as a JSON pointer writes it.
std::string PointerKey(const std::string& key) {
    // '~' and '/' are escaped in one pass, so an inserted '~' is not escaped again: `a/b~c`
    // becomes `a~1b~0c`. Without this a key holding '/' would look like two levels.
    std::string out;
    for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
}

// Where each value of a JSON text lies, by its JSON pointer ("/children/1/transform/position").
class Spans {
  public:
    explicit Spans(const std::string& text) : s_(text) {}
    // The text must be exactly one value with blanks around it; anything left over fails the scan.
    bool Scan() {
        Skip();
        if (!Value("")) return false;
        Skip();
        return i_ == s_.size();
    }
    const std::map<std::string, std::pair<size_t, size_t>>& All() const { return spans_; }

  private:
    void Skip() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
    }
    bool String(std::string* out) {
        // Starts on the opening quote. A backslash takes the next character with it, so an escaped
        // quote does not end the string; this step may jump past the end, which the check below
        // catches.
        size_t start = i_++;
        while (i_ < s_.size() && s_[i_] != '"') i_ += s_[i_] == '\\' ? 2 : 1;
        if (i_ >= s_.size()) return false;
        ++i_;
        if (out) {
            // Keys are decoded by the JSON library, so one written with escapes gets the same
            // pointer as in the parsed tree.
            json j = json::parse(s_.substr(start, i_ - start), nullptr, false);
            if (!j.is_string()) return false;
            *out = j.get<std::string>();
        }
        return true;
    }
    // Expects i_ on the value's first character and leaves it just behind the last. It calls
    // itself for members and elements, which extend the pointer by a key or an index; the root's
    // pointer is empty.
    bool Value(const std::string& pointer) {
        if (i_ >= s_.size()) return false;
        const size_t start = i_;
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            Skip();
            if (i_ < s_.size() && s_[i_] == '}') {
                ++i_;
            } else {
                // After a comma the loop demands another key, so a trailing comma fails.
                for (;;) {
                    Skip();
                    std::string key;
                    if (i_ >= s_.size() || s_[i_] != '"' || !String(&key)) return false;
                    Skip();
                    if (i_ >= s_.size() || s_[i_++] != ':') return false;
                    Skip();
                    if (!Value(pointer + "/" + PointerKey(key))) return false;
                    Skip();
                    if (i_ < s_.size() && s_[i_] == ',') {
                        ++i_;
                        continue;
                    }
                    if (i_ < s_.size() && s_[i_] == '}') {
                        ++i_;
                        break;
                    }
                    return false;
                }
            }
        } else if (c == '[') {
            ++i_;
            Skip();
            if (i_ < s_.size() && s_[i_] == ']') {
                ++i_;
            } else {
                for (size_t n = 0;; ++n) {
                    Skip();
                    if (!Value(pointer + "/" + std::to_string(n))) return false;
                    Skip();
                    if (i_ < s_.size() && s_[i_] == ',') {
                        ++i_;
                        continue;
                    }
                    if (i_ < s_.size() && s_[i_] == ']') {
                        ++i_;
                        break;
                    }
                    return false;
                }
            }
        } else if (c == '"') {
            if (!String(nullptr)) return false;
        } else {
            // Numbers, true, false and null simply run to the next delimiter. Their spelling is
            // not checked here, as SnapFile has the library parse the text first.
            while (i_ < s_.size() && s_[i_] != ',' && s_[i_] != '}' && s_[i_] != ']' && s_[i_] != ' ' &&
                   s_[i_] != '\n' && s_[i_] != '\r' && s_[i_] != '\t')
                ++i_;
            // Nothing was consumed, as with the ']' in `[1,]`: there is no value here.
            if (i_ == start) return false;
        }
        // The range is half open. In `{"p": [1, 2]}` the pointer /p gets 6 to 12 and /p/1 gets 10
        // to 11. A repeated key overwrites the earlier range.
        spans_[pointer] = {start, i_};
        return true;
    }

    // A reference, so the text must outlive the scan; the ranges hold only until the text is
    // edited.
    const std::string& s_;
    size_t i_ = 0;
    std::map<std::string, std::pair<size_t, size_t>> spans_;
};

std::string Number(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(v);
}

// Writes three numbers even where the file had two, so an edited two-number position gains its z.
std::string Point(engine::Vec3 p) {
    return "[" + Number(p.x) + ", " + Number(p.y) + ", " + Number(p.z) + "]";
}

// Two or three numbers are accepted, and a missing z is 0. On failure `out` is untouched.
bool ReadVec3(const json& j, engine::Vec3& out) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) return false;
    float v[3] = {0, 0, 0};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        v[i] = j[i].get<float>();
    }
    out = {v[0], v[1], v[2]};
    return true;
}

struct Move {
    std::string pointer;  // of the position array
    std::string object;   // the object's name
    engine::Vec3 from, to;
};

// Every object below `j` with a SnapPosition whose position is off its grid.
void Find(const json& j, const std::string& pointer, std::vector<Move>& out) {
    if (j.is_object()) {
        auto components = j.find("components");
        auto transform = j.find("transform");
        if (components != j.end() && components->is_array() && transform != j.end() && transform->is_object() &&
            transform->contains("position")) {
            for (const json& c : *components) {
                if (!c.is_object() || c.value("type", "") != "SnapPosition") continue;
                // A component without a `snap` member gets a step of 1 on each axis.
                engine::Vec3 snap{1, 1, 1}, at;
                // A malformed `snap` passes over this component only; a later SnapPosition of the
                // same object may still be used.
                if (c.contains("snap") && !ReadVec3(c["snap"], snap)) continue;
                if (!ReadVec3((*transform)["position"], at)) continue;
                engine::Vec3 snapped = game::SnapPosition::Snapped(at, snap);
                // An object already on its grid yields no move, so the way its position is written
                // in the file stays as it was.
                if (!(snapped == at)) out.push_back({pointer + "/transform/position", j.value("name", ""), at, snapped});
                // The first SnapPosition with readable values decides; further ones are ignored.
                break;
            }
        }
        // Goes into every member, whatever its key, so nested objects are found at any depth.
        for (const auto& [key, value] : j.items()) Find(value, pointer + "/" + PointerKey(key), out);
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) Find(j[i], pointer + "/" + std::to_string(i), out);
    }
}

// Snaps one file in place; false (said) when it cannot be read, parsed or written.
bool SnapFile(const fs::path& file, const std::string& shown, size_t& moved) {
    // Binary mode keeps line ends as they are, so the text written back differs only in the edited
    // ranges.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "trinkit: snap: " << shown << ": cannot be read\n";
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    // With exceptions off, bad JSON comes back as a discarded value, tested below.
    json j = json::parse(text, nullptr, false);
    Spans spans(text);
    if (j.is_discarded() || !spans.Scan()) {
        std::cerr << "trinkit: snap: " << shown << ": is not JSON\n";
        return false;
    }
    std::vector<Move> moves;
    Find(j, "", moves);
    // From the end of the text back, so that each span is still where it was found.
    std::vector<std::pair<std::pair<size_t, size_t>, std::string>> edits;
    for (const Move& m : moves) {
        auto it = spans.All().find(m.pointer);
        if (it == spans.All().end()) continue;
        edits.push_back({it->second, Point(m.to)});
        std::cout << "snap: " << shown << ": " << m.object << " " << Point(m.from) << " -> " << Point(m.to) << "\n";
    }
    // With nothing to move, the file is not rewritten at all.
    if (edits.empty()) return true;
    // The ranges cannot overlap, since a position that was read holds only numbers. With edits at
    // 40 and 90, the one at 90 goes first, and its change of length leaves 40 valid.
    std::sort(edits.begin(), edits.end(), [](const auto& a, const auto& b) { return a.first.first > b.first.first; });
    for (const auto& [span, replacement] : edits) text.replace(span.first, span.second - span.first, replacement);
    // Written beside the file and put in its place, so that a failed write leaves the file as it was.
    fs::path part = file;
    // In the same folder, so the rename stays within one file system.
    part += ".snap-part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the last bytes, so a full disk shows in the stream's state before the
        // test.
        out.close();
        if (!out) {
            std::error_code ec;
            fs::remove(part, ec);
            std::cerr << "trinkit: snap: " << shown << ": cannot be written\n";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(part, file, ec);
    if (ec) {
        fs::remove(part, ec);
        std::cerr << "trinkit: snap: " << shown << ": cannot be written\n";
        return false;
    }
    // Counted only once the new file is in place, so failed files add nothing to the total.
    moved += edits.size();
    return true;
}

}  // namespace

// Returns 2 for a usage error, before any file is touched, and 1 when at least one file failed;
// the remaining files are still handled. Options and file names may be mixed in any order.
int RunSnap(const std::vector<std::string>& args) {
    fs::path content;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (args[i] == "--content") {
            if (i + 1 >= args.size()) {
                std::cerr << "trinkit: snap: --content needs a value\n\n" << kUsage;
                return 2;
            }
            content = args[++i];
            continue;
        }
        // Only a double dash marks an unknown option; a name such as `-x` is taken as a file.
        if (args[i].rfind("--", 0) == 0) {
            std::cerr << "trinkit: snap: unknown option: " << args[i] << "\n\n" << kUsage;
            return 2;
        }
        files.push_back(args[i]);
    }
    if (files.empty()) {
        std::cerr << "trinkit: snap: name the content files to snap\n\n" << kUsage;
        return 2;
    }
    std::error_code ec;
    if (!content.empty() && !fs::is_directory(content, ec)) {
        std::cerr << "trinkit: the content folder " << content << " does not exist\n";
        return 2;
    }
    const fs::path folder = content.empty() ? BuiltInContentDir() : content;
    size_t moved = 0;
    int code = 0;
    for (const std::string& name : files) {
        fs::path inFolder = folder / name;
        // The content folder is tried first, then the name as a path of its own, so a file in the
        // folder wins over one of the same name in the working directory.
        fs::path file = fs::is_regular_file(inFolder, ec) ? inFolder : fs::path(name);
        if (!fs::is_regular_file(file, ec)) {
            std::cerr << "trinkit: snap: " << name << ": no such content file in " << folder.string() << "\n";
            code = 1;
            continue;
        }
        if (!SnapFile(file, name, moved)) code = 1;
    }
    std::cout << "snap: " << moved << (moved == 1 ? " object" : " objects") << " put on the grid\n";
    return code;
}

}  // namespace app
