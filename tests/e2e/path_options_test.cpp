// End to end: a path that the user gives (an option or TRINKIT_CONTENT_DIR) that cannot be examined
// or is the wrong kind of thing is a usage error that names the path and what is wrong with it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"

namespace {

namespace fs = std::filesystem;
using e2e::Quote;
using e2e::Result;

struct BadPath {
    fs::path path;
    std::string says;
};

// Paths that cannot be examined: a name longer than the system allows, symbolic links that lead
// round in a loop, and (not for root, whom permissions do not stop) a folder on the way that
// cannot be searched.
std::vector<BadPath> Unexaminable(const engine::testing::TempDir& dir) {
    fs::create_symlink("loop_b", dir.Path() / "loop_a");
    fs::create_symlink("loop_a", dir.Path() / "loop_b");
    std::vector<BadPath> paths = {
        {dir.Path() / std::string(300, 'n'), "cannot be used: a name in it is too long"},
        {dir.Path() / "loop_a", "cannot be used: its symbolic links lead round in a loop"},
    };
    if (::geteuid() != 0) {
        fs::create_directories(dir.Path() / "shut" / "inside");
        ::chmod((dir.Path() / "shut").c_str(), 0);
        paths.push_back({dir.Path() / "shut" / "inside", "cannot be used: a folder on the way to it cannot be searched"});
    }
    return paths;
}

TEST(PathOptions, APathThatCannotBeExaminedIsAUsageErrorNamingIt) {
    engine::testing::TempDir dir;
    const std::string data = " --data-dir " + Quote(dir.Path() / "data");
    for (const BadPath& bad : Unexaminable(dir)) {
        const std::string p = Quote(bad.path);
        struct Case {
            std::string args, what;
        } cases[] = {
            {"--headless --frames 1 --content " + p + data, "the content folder "},
            {"--headless --frames 1 --font " + p + data, "the font file "},
            {"--headless --frames 1 --services " + p + data, "the services file "},
            {"check-content --content " + p, "the content folder "},
            {"solve 1-1 --content " + p, "the content folder "},
        };
        for (const Case& c : cases) {
            Result r = e2e::RunTrinkit(c.args);
            EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
            EXPECT_NE(r.output.find(c.what + "\"" + bad.path.string() + "\" " + bad.says), std::string::npos)
                << c.args << "\n" << r.output;
        }
        // The game's own content folder, named by the environment, for every command that reads it.
        setenv("TRINKIT_CONTENT_DIR", bad.path.c_str(), 1);
        for (const std::string& args : {"--headless --frames 1" + data, std::string("check-content"),
                                        std::string("solve 1-1")}) {
            Result r = e2e::RunTrinkit(args);
            EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
            EXPECT_NE(r.output.find("the game's content folder \"" + bad.path.string() + "\" " + bad.says),
                      std::string::npos)
                << args << "\n" << r.output;
        }
        unsetenv("TRINKIT_CONTENT_DIR");
    }
    ::chmod((dir.Path() / "shut").c_str(), 0755);  // so that the folder can be removed
}

TEST(PathOptions, APathOfTheWrongKindSaysWhatItIs) {
    engine::testing::TempDir dir;
    const std::string data = " --data-dir " + Quote(dir.Path() / "data");
    const fs::path file = dir.Write("plain.txt", "x");
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--headless --frames 1 --services /" + data, "the services file \"/\" is a folder, not a file"},
        {"--headless --frames 1 --font /dev/null" + data, "the font file \"/dev/null\" is a device, not a file"},
        {"--headless --frames 1 --content " + Quote(file) + data,
         "the content folder \"" + file.string() + "\" is a file, not a folder"},
        {"check-content --content " + Quote(file), "the content folder \"" + file.string() + "\" is a file, not a folder"},
    };
    for (const Case& c : cases) {
        Result r = e2e::RunTrinkit(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
}

}  // namespace
