#pragma once
// The command line of `trinkit`.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/gameplay/level_progress.h"

namespace app {

struct Options {
    std::filesystem::path dataDir;     // defaults to $XDG_DATA_HOME/trinkit or ~/.local/share/trinkit
    std::filesystem::path contentDir;  // an extra content folder, searched first
    std::filesystem::path servicesFile;  // the local services' settings, in place of services.json
    bool headless = false;
    bool dev = false;
    bool verbose = false;              // every log line on the terminal, as in a development run
    std::string scene;                 // empty: the default first scene
    std::optional<game::LevelPosition> level;  // --level C-L: the game scene starts there
    bool watch = false;                // load the scene again when content changes
    std::string timeServer;            // --time-server URL: asked for the time at the start
    std::filesystem::path script;
    std::optional<long long> frames;
    std::filesystem::path font;        // a TrueType font file for texts
    bool offline = false;              // the network reads as unreachable
    bool stats = false;                // print the frame timing at quit
    int width = 0, height = 0;         // --size WxH: the screen (headless) or the window's first size
    bool help = false;

    // `trinkit prefs ...`
    bool prefs = false;
    std::vector<std::string> prefsArgs;
    std::filesystem::path prefsFile;   // `prefs set KEY --file F`: the value is F's bytes ("-": standard input)
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();
std::filesystem::path DefaultDataDir();

// What a path that the user gave must be.
enum class PathKind { Folder, File };

// What stands in the way of using `path` as a `kind`, as a sentence that names it: `what` says
// what the path is for ("the content folder"), and the rest what was found: nothing there, a name
// too long, a loop of symbolic links, a folder on the way that cannot be searched, or something
// other than a `kind` (a folder for a file, a device). Empty when nothing does. `missing`, when
// given, tells whether the only trouble is that nothing is there.
std::string PathProblem(const std::filesystem::path& path, PathKind kind, std::string_view what,
                        bool* missing = nullptr);

// Reads the file that the user names (any readable file, a pipe too) up to `maxBytes`; false with
// why not in `why`: "it is a folder", "it is larger than N MiB", or the system's reason.
bool ReadFileUpTo(const std::filesystem::path& file, std::size_t maxBytes, std::string& text, std::string& why);

// What stands in the way of a run's content folders: `overlay` (none when empty), then the game's
// own. Empty when nothing does.
std::string ContentFoldersProblem(const std::filesystem::path& overlay);

}  // namespace app
