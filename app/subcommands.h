#pragma once
// The commands of `trinkit` besides playing: `trinkit NAME ARGUMENTS...`. main() runs them from
// this table and `--help` lists it, so a new command is one more row in Subcommands().

#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Subcommand {
    std::string_view name;
    std::string_view arguments;  // as the help shows them
    std::string_view summary;
    // Gets the arguments after the name; returns the exit code (2 for a usage error).
    int (*run)(const std::vector<std::string>& args);
};

const std::vector<Subcommand>& Subcommands();
const Subcommand* FindSubcommand(std::string_view name);

}  // namespace app
