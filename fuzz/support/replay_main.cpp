// Runs a fuzz target's entry function once on each given file, without libFuzzer: the normal test
// suite replays every corpus this way, so that an input that once broke a target stays a test.
//   fuzz_NAME_replay [--timeout SECONDS] PATH...   (a folder: each file in it, in name order)
// A broken property aborts (fuzz::Broken says which); an input that runs longer than the timeout
// (1 s, as for the fuzzer) ends the program with its name.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Targets that set something up once define it; the others leave it out.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
// Present in a sanitizer build: called when a sanitizer ends the program.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

namespace fs = std::filesystem;

// The input that runs now, for the time-out's message (written from a signal handler).
char g_current[4096];

void SayCurrent(const char* head, size_t length) {
    ssize_t ignored = write(STDERR_FILENO, head, length);
    ignored = write(STDERR_FILENO, g_current, std::strlen(g_current));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
}

void OnTimeout(int) {
    const char head[] = "\ninput took longer than the time-out: ";
    SayCurrent(head, sizeof head - 1);
    _exit(1);
}

void OnAbort(int) {
    const char head[] = "\nthe input that failed: ";
    SayCurrent(head, sizeof head - 1);
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

void OnSanitizerDeath() {
    const char head[] = "\nthe input that failed: ";
    SayCurrent(head, sizeof head - 1);
}

std::vector<fs::path> Inputs(const std::vector<std::string>& paths) {
    std::vector<fs::path> out;
    for (const auto& p : paths) {
        if (!fs::is_directory(p)) {
            out.emplace_back(p);
            continue;
        }
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(p))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        out.insert(out.end(), files.begin(), files.end());
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned timeout = 1;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--timeout" && i + 1 < argc) {
            timeout = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            paths.push_back(a);
        }
    }
    if (paths.empty()) {
        std::fprintf(stderr, "usage: %s [--timeout SECONDS] FILE|FOLDER...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    std::signal(SIGALRM, OnTimeout);
    std::signal(SIGABRT, OnAbort);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(OnSanitizerDeath);

    std::vector<fs::path> inputs = Inputs(paths);
    double slowest = 0;
    std::string slowestName;
    for (const auto& file : inputs) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        std::snprintf(g_current, sizeof g_current, "%s", file.c_str());
        alarm(timeout);
        auto start = std::chrono::steady_clock::now();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        alarm(0);
        if (seconds > slowest) {
            slowest = seconds;
            slowestName = file.filename().string();
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "no inputs in the given paths\n");
        return 1;
    }
    std::printf("replayed %zu inputs; the slowest took %.1f ms (%s)\n", inputs.size(), slowest * 1e3,
                slowestName.c_str());
    return 0;
}
