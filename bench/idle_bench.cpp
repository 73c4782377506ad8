// The processor time of the game at rest in a window: the game's own program plays a scene under
// a script until the screen is at rest, and then its process's time over some seconds is read from
// the system, beside that of an empty SDL window (this program run as --empty-window: a window, a
// renderer, one frame shown, then a wait for events at 60 frames a second) that runs at the same
// time, with the same renderer. Figures, never a failure: see docs/benchmarks.md.
//
//   idle_bench [--seconds S] [--renderers software,opengl] [--scenes home,level,pulse] [--game PATH]
//
// The scenes: "home", the home screen once the app-open ad of the start is closed; "level", a level
// once its hint has been used (so that the hint button does not pulse); "pulse", the same level
// left alone, its hint button pulsing as it does after ten seconds without play. --game plays
// another build of the game (an older one, for a figure before a change).

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef TRINKIT_GAME
#define TRINKIT_GAME "trinkit"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// The empty window: what an SDL program that shows one picture and waits costs.
int EmptyWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "idle_bench: no video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 540, 960, 0);
    if (!window) {
        std::fprintf(stderr, "idle_bench: no window: %s\n", SDL_GetError());
        return 1;
    }
    // The renderer as the game chooses it: SDL_RENDER_DRIVER's, else SDL's software renderer.
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    SDL_Renderer* renderer =
        chosen && *chosen ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
                          : nullptr;
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    auto show = [&] {
        SDL_SetRenderDrawColor(renderer, 240, 230, 214, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
    };
    show();
    const double period = 1.0 / 60;
    double next = Seconds(Clock::now());
    for (;;) {
        next += period;
        SDL_Event e;
        for (;;) {
            const int ms = static_cast<int>((next - Seconds(Clock::now())) * 1000);
            if (ms <= 0 || !SDL_WaitEventTimeout(&e, ms)) break;
            if (e.type == SDL_QUIT) {
                SDL_DestroyRenderer(renderer);
                SDL_DestroyWindow(window);
                SDL_Quit();
                return 0;
            }
            if (e.type == SDL_WINDOWEVENT) show();
        }
    }
}

// A child process with the environment given on top of this one's.
pid_t Start(const std::vector<std::string>& args, const char* renderDriver) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (renderDriver)
        setenv("SDL_RENDER_DRIVER", renderDriver, 1);
    else
        unsetenv("SDL_RENDER_DRIVER");
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Neither the game's log nor the empty window's says anything the figures need.
    if (std::FILE* quiet = std::fopen("/dev/null", "w")) {
        dup2(fileno(quiet), STDOUT_FILENO);
        dup2(fileno(quiet), STDERR_FILENO);
    }
    execv(argv[0], argv.data());
    _exit(127);
}

// The processor time (user and system, all threads) that a process has taken, in seconds; -1 once
// it has gone.
double ProcessSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    // After the command's name in parentheses: the state is field 3, user time 14, system time 15.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 3 && field == "Z") return -1;
        if (i == 14) user = std::stod(field);
        if (i == 15) system = std::stod(field);
    }
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Load() {
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

struct Scene {
    std::string name;
    std::string script;  // ends by writing rest.png, the sign that the screen is at rest, and waits
};

// The app-open ad of a returning player's start closes, the home screen settles.
const char* kHome = "wait 7\nad close\nwait 3\n";
// From home into the level that the record selects, past its title.
const char* kLevel = "wait 7\nad close\nwait 2\ntap-object HomeCanvas/PanelHome/ButtonPlay\nwait 5\n";

std::vector<Scene> Scenes() {
    return {
        {"home", std::string(kHome) + "shot rest.png\nwait 3600\n"},
        {"level", std::string(kLevel) +
                      "tap-object GameCanvas/Panel/ButtonHint\nwait 1.5\n"
                      "tap-object GameCanvas/Popups/PopupHint/Card/Ok\nwait 2\nshot rest.png\nwait 3600\n"},
        {"pulse", std::string(kLevel) + "wait 11\nshot rest.png\nwait 3600\n"},
    };
}

std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

struct Figure {
    double game = -1, empty = -1, load = 0;
};

Figure Measure(const std::string& self, const std::string& game, const Scene& scene, const char* driver,
               double seconds) {
    Figure f;
    char pattern[] = "/tmp/idle_bench_XXXXXX";
    if (!mkdtemp(pattern)) return f;
    const fs::path dir = pattern;
    std::ofstream(dir / "script.txt") << scene.script;
    // A returning player (past the first level, so the start shows the home screen and its
    // app-open ad) whose play button starts the second level, one without a looping animation.
    for (const char* field : {"CurrentLevelIndex", "CurrentChapter1LevelIndex", "SelectedLevelIndex"}) {
        pid_t set = Start({game, "prefs", "set-field", "GameData", field, "1", "--data-dir", dir.string()}, driver);
        int status = 0;
        waitpid(set, &status, 0);
    }
    pid_t gamePid = Start({game, "--data-dir", dir.string(), "--script", (dir / "script.txt").string()}, driver);
    pid_t emptyPid = Start({self, "--empty-window"}, driver);
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    while (!fs::exists(dir / "rest.png") && Clock::now() < deadline && ProcessSeconds(gamePid) >= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (fs::exists(dir / "rest.png")) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the screenshot's own frame
        const double g0 = ProcessSeconds(gamePid), e0 = ProcessSeconds(emptyPid), load0 = Load();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double g1 = ProcessSeconds(gamePid), e1 = ProcessSeconds(emptyPid);
        const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
        if (g0 >= 0 && g1 >= 0) f.game = (g1 - g0) / wall * 100;
        if (e0 >= 0 && e1 >= 0) f.empty = (e1 - e0) / wall * 100;
        f.load = (load0 + Load()) / 2;
    } else {
        std::fprintf(stderr, "idle_bench: %s never came to rest (see %s/trinkit.log)\n", scene.name.c_str(),
                     dir.c_str());
    }
    Stop(gamePid);
    Stop(emptyPid);
    if (f.game >= 0) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--empty-window") return EmptyWindow();
    double seconds = 20;
    std::string renderers = "software,opengl", scenes = "home,level,pulse", game = TRINKIT_GAME;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "idle_bench: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--seconds") {
            seconds = std::atof(value().c_str());
        } else if (a == "--renderers") {
            renderers = value();
        } else if (a == "--scenes") {
            scenes = value();
        } else if (a == "--game") {
            game = value();
        } else {
            std::fprintf(stderr,
                         "usage: idle_bench [--seconds S] [--renderers software,opengl] [--scenes home,level,pulse] "
                         "[--game PATH]\n");
            return 2;
        }
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "idle_bench: needs a display (Xvfb :99 & DISPLAY=:99)\n");
        return 2;
    }
    if (seconds <= 0) seconds = 20;
    const std::string self = fs::canonical("/proc/self/exe").string();
    std::printf("%-6s %-9s %18s %22s %6s\n", "scene", "renderer", "game, % of a core", "empty window, % of a core",
                "load");
    for (const std::string& renderer : Split(renderers)) {
        const char* driver = renderer == "software" ? "software" : renderer.c_str();
        for (const std::string& name : Split(scenes)) {
            for (const Scene& scene : Scenes()) {
                if (scene.name != name) continue;
                Figure f = Measure(self, game, scene, driver, seconds);
                std::printf("%-6s %-9s %18.2f %22.2f %6.1f\n", name.c_str(), renderer.c_str(), f.game, f.empty, f.load);
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
