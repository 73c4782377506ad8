/*
 * Turns the command line into an Options record or one sentence of error, and holds the checks on
 * paths and files that a user names. ParseCommandLine goes through the arguments once and then
 * tests the rules between options, so --scene may stand before or after --dev. Parsing does not
 * look at the paths it stores: PathProblem, ContentFoldersProblem and ReadFileUpTo do that when
 * called, and hand back the trouble as text for the caller to print.
 */
#include "app/options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/level_name.h"
#include "app/run.h"
#include "app/script.h"
#include "app/subcommands.h"
#include "engine/platform/data_folder.h"

namespace app {

std::string Usage() {
    // The options are written out by hand here, so one that is added to ParseCommandLine needs its
    // lines in this text too, in the summary at the top and in the list.
    std::string text =
        "usage: trinkit [--data-dir DIR] [--content DIR] [--headless] [--dev] [--verbose] [--scene NAME]\n"
        "               [--level C-L] [--watch] [--script FILE] [--frames N] [--offline] [--font FILE]\n"
        "               [--services FILE] [--stats] [--size WxH] [--time-server URL] [--help]\n"
        "       trinkit COMMAND ARGUMENTS...\n"
        "\n"
        "Plays the game, in a window when there is a display. Close the window, or press Ctrl+C in\n"
        "the terminal, to quit; the progress is saved either way.\n"
        "\n"
        "  --data-dir DIR  where the saved settings (prefs.db) and the log (trinkit.log) live\n"
        "  --content DIR   a content folder searched before the game's own\n"
        "  --headless      run without a window (drawing offscreen)\n"
        "  --dev           a development run: may start in any scene; shows every log line, and the\n"
        "                  warnings and errors on the screen too\n"
        "  --verbose       show every log line on the terminal (otherwise information lines go\n"
        "                  only to the log file, and the terminal shows warnings and errors)\n"
        "  --scene NAME    the first scene of a development run\n"
        "  --level C-L     a development run starts the game scene at chapter C, level L (counted\n"
        "                  from 1); the saved record's other fields stay as they are\n"
        "  --watch         a development run loads the scene again when a content file changes\n"
        "  --time-server URL\n"
        "                  a development run asks that web server for the time at the start, as the\n"
        "                  game's clock does, and logs when the app started by its answer's date\n"
        "  --script FILE   play an input script; the run ends with it\n"
        "  --frames N      end the run after N frames\n"
        "  --offline       run as if the device had no network\n"
        "  --font FILE     the TrueType font for texts (default: the system's DejaVu Sans;\n"
        "                  the TRINKIT_FONT environment variable does the same)\n"
        "  --services FILE how the local ad, analytics and attribution services behave, in place\n"
        "                  of the content's services.json\n"
        "  --stats         print the frame timing at quit: the frame count, the median, 95th and\n"
        "                  99th percentile and maximum of the work and wall time per frame, and\n"
        "                  the frames whose work took longer than a 60th of a second\n"
        "  --size WxH      the screen's size in pixels: the offscreen screen of a headless run\n"
        "                  (default 1080x1920), the window's first size (default 540x960)\n"
        "\n"
        "commands:\n";
    // The commands come from the table itself, so a new entry there shows up in the help without a
    // change here.
    for (const Subcommand& c : Subcommands()) {
        text += "  trinkit " + std::string(c.name) + " " + std::string(c.arguments) + "\n";
        text += "      " + std::string(c.summary) + "\n";
    }
    return text;
}

std::filesystem::path DefaultDataDir() { return engine::platform::DefaultDataFolder("trinkit"); }

std::string PathProblem(const std::filesystem::path& path, PathKind kind, std::string_view what, bool* missing) {
    namespace fs = std::filesystem;
    // Cleared first, so that a flag the caller uses again does not keep an earlier answer; the
    // branch for a path that is not there is the one place that sets it.
    if (missing) *missing = false;
    const std::string named = std::string(what) + " \"" + path.string() + "\"";
    std::error_code ec;
    // The status follows symbolic links: a link to a folder counts as a folder, and a link whose
    // target is gone counts as not there. With the error code passed in, a failure comes back as a
    // value and not as an exception.
    const fs::file_type type = fs::status(path, ec).type();
    if (type == fs::file_type::not_found) {
        if (missing) *missing = true;
        return named + " does not exist";
    }
    if (type == fs::file_type::none || type == fs::file_type::unknown) {
        // The system gave no usable kind. The common causes get words of their own, and the rest
        // take the system's message, if there is one.
        switch (ec.value()) {
            case ENAMETOOLONG: return named + " cannot be used: a name in it is too long";
            case ELOOP: return named + " cannot be used: its symbolic links lead round in a loop";
            case EACCES: return named + " cannot be used: a folder on the way to it cannot be searched (permission denied)";
            default: return named + " cannot be used: " + (ec ? ec.message() : std::string("its kind is unknown"));
        }
    }
    const fs::file_type wanted = kind == PathKind::Folder ? fs::file_type::directory : fs::file_type::regular;
    if (type == wanted) return {};
    const char* is = type == fs::file_type::directory ? "a folder"
                     : type == fs::file_type::regular ? "a file"
                     : type == fs::file_type::fifo    ? "a pipe"
                     : type == fs::file_type::socket  ? "a socket"
                     : type == fs::file_type::block || type == fs::file_type::character ? "a device"
                                                                                          : "neither a file nor a folder";
    return named + " is " + is + (kind == PathKind::Folder ? ", not a folder" : ", not a file");
}

// The result decides whether the text may be used: on false, it can still hold the pieces that
// were read before the trouble.
bool ReadFileUpTo(const std::filesystem::path& file, std::size_t maxBytes, std::string& text, std::string& why) {
    text.clear();
    std::error_code ec;
    // Asked before opening, because on Linux a folder can be opened for reading and fails only at
    // the first read.
    if (std::filesystem::is_directory(file, ec)) {
        why = "it is a folder";
        return false;
    }
    // Read in pieces rather than by size: a pipe has none, and a device such as /dev/zero never ends.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    char piece[16384];
    size_t n = 0;
    while ((n = std::fread(piece, 1, sizeof piece, in.get())) > 0) {
        // Tested before the piece is added, so the text never grows past the limit. A file of
        // exactly maxBytes still passes.
        if (text.size() + n > maxBytes) {
            // The shift divides by 1048576 and drops the remainder: a limit of 4194304 bytes is
            // named as 4 MiB. The message therefore suits limits of whole MiB.
            why = "it is larger than " + std::to_string(maxBytes >> 20) + " MiB";
            return false;
        }
        text.append(piece, n);
    }
    // A read of zero bytes means either the end or a failure, and only the stream's error flag
    // tells them apart.
    if (std::ferror(in.get())) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

std::string ContentFoldersProblem(const std::filesystem::path& overlay) {
    // An empty overlay means that none was given. It must skip the check, which would report the
    // empty path as a folder that does not exist.
    if (!overlay.empty())
        if (std::string why = PathProblem(overlay, PathKind::Folder, "the content folder"); !why.empty()) return why;
    return PathProblem(BuiltInContentDir(), PathKind::Folder, "the game's content folder");
}

// The first error in the loop ends it. The rules between options come after the loop, when every
// flag is known.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    size_t i = 0;
    // The word counts only in first place: with "--dev prefs" it is reported as an unknown option.
    if (!args.empty() && args[0] == "prefs") {
        o.prefs = true;
        i = 1;
    }
    // Takes the argument after the flag and leaves i on it, so that the loop's own step moves past
    // it. A word that begins with two dashes is refused as a value: "--scene --dev" says that
    // --scene needs one, rather than looking for a scene named --dev. A single dash at the front
    // is let through.
    auto value = [&](const std::string& flag) -> std::optional<std::string> {
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0) {
            r.error = flag + " needs a value";
            return std::nullopt;
        }
        return args[++i];
    };
    for (; i < args.size() && r.error.empty(); ++i) {
        const std::string& a = args[i];
        // This option and --help are tested ahead of the prefs branch, so they work both for a run
        // of the game and for prefs. Options tested after that branch are unknown to prefs.
        if (a == "--data-dir") {
            if (auto v = value(a)) o.dataDir = *v;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (o.prefs) {
            if (a == "--file") {
                // The same test as in value, written out for the sake of a message that mentions
                // the standard input. A lone dash passes it.
                if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1].rfind("--", 0) != 0)
                    o.prefsFile = args[++i];
                else r.error = "--file needs a file, or - for the standard input";
            } else if (a.rfind("--", 0) == 0) {
                r.error = "unknown option for prefs: " + a;
            } else {
                // Kept in order and judged after the loop. A word such as -5 arrives here as a
                // plain argument, while one that begins with two dashes was taken for an option
                // above, so a value of that form has to come through --file.
                o.prefsArgs.push_back(a);
            }
        } else if (a == "--content") {
            if (auto v = value(a)) o.contentDir = *v;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--dev") {
            o.dev = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--services") {
            if (auto v = value(a)) o.servicesFile = *v;
        } else if (a == "--font") {
            if (auto v = value(a)) o.font = *v;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--scene") {
            if (auto v = value(a)) o.scene = *v;
        } else if (a == "--level") {
            if (auto v = value(a)) {
                o.level = ParseLevelName(*v);
                if (!o.level)
                    r.error = "--level needs a level named C-L, chapter and level counted from 1 (1-4), not '" + *v + "'";
            }
        } else if (a == "--size") {
            if (auto v = value(a)) {
                // The first x parts the two numbers: 1080x2400 gives 1080 and 2400. The bounds are
                // tested while both are still long long, before the casts to int.
                size_t x = v->find('x');
                long long w = 0, h = 0;
                if (x == std::string::npos || !ParseWhole(v->substr(0, x), w) || !ParseWhole(v->substr(x + 1), h) ||
                    w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide)
                    r.error = "--size needs a width and height in pixels, each from 1 to " +
                              std::to_string(kMaxScreenSide) + " (1080x2400), not '" + *v + "'";
                else {
                    o.width = static_cast<int>(w);
                    o.height = static_cast<int>(h);
                }
            }
        } else if (a == "--watch") {
            o.watch = true;
        } else if (a == "--time-server") {
            if (auto v = value(a)) o.timeServer = *v;
        } else if (a == "--script") {
            if (auto v = value(a)) o.script = *v;
        } else if (a == "--frames") {
            if (auto v = value(a)) {
                long long n = 0;
                // Asked before the number is parsed, so that one over the limit is answered with
                // the limit and not with the message for text that is no number.
                if (WholeAbove(*v, kMaxScriptFrames))
                    r.error = "--frames is at most a day of frames (" + std::to_string(kMaxScriptFrames) +
                              "), not " + *v;
                else if (!ParseWhole(*v, n) || n < 0)
                    r.error = "--frames needs a whole number of frames, not '" + *v + "'";
                else
                    o.frames = n;
            }
        } else {
            r.error = "unknown option: " + a;
        }
    }
    if (!r.error.empty()) return r;
    // Each rule from here on writes over the message of the one before. When several are broken
    // the last is reported: "--scene Game --watch" without --dev speaks of --watch.
    if (!o.scene.empty() && !o.dev) r.error = "--scene is for development runs: add --dev";
    if (o.level && !o.dev) r.error = "--level is for development runs: add --dev";
    if (o.watch && !o.dev) r.error = "--watch is for development runs: add --dev";
    if (!o.timeServer.empty() && !o.dev) r.error = "--time-server is for development runs: add --dev";
    // Naming the game scene along with --level only says the same thing twice, so that pair is
    // accepted.
    if (o.level && !o.scene.empty() && o.scene != "Game")
        r.error = "--level starts the game scene; it does not go with --scene " + o.scene;
    // With --help the form of the command does not matter, so "trinkit prefs --help" is accepted
    // without an action.
    if (o.prefs && !o.help) {
        const auto& p = o.prefsArgs;
        const bool file = !o.prefsFile.empty();
        // Each action goes with an exact number of words, its own name included: set KEY VALUE has
        // three, and set-field GameData FIELD VALUE has four. With --file the value comes from the
        // file, which leaves set and its key, two words, as the one form allowed.
        bool ok = !file ? (p.size() == 1 && p[0] == "list") || (p.size() == 2 && (p[0] == "get" || p[0] == "delete")) ||
                              (p.size() == 3 && p[0] == "set") || (p.size() == 4 && p[0] == "set-field")
                        : p.size() == 2 && p[0] == "set";
        if (!ok)
            r.error = file ? "--file gives the value of prefs set KEY --file FILE|-"
                           : "prefs needs one of: list, get KEY, set KEY VALUE, delete KEY, set-field GameData FIELD "
                             "VALUE, set KEY --file FILE|- (the value from a file, or - for the standard input)";
    }
    return r;
}

}  // namespace app
