/*
 * Hands over to a subcommand when the first argument names one, with the arguments after it;
 * otherwise parses the options and runs the game. A bad command line prints the usage and exits
 * with 2.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/run.h"
#include "app/subcommands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty())
        if (const app::Subcommand* command = app::FindSubcommand(args[0]))
            return command->run({args.begin() + 1, args.end()});
    app::ParseResult parsed = app::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "trinkit: " << parsed.error << "\n\n" << app::Usage();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << app::Usage();
        return 0;
    }
    return app::RunGame(parsed.options);
}
