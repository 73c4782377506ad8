#include <iostream>
#include <string>
#include <vector>

#include "app/check_content.h"
#include "app/options.h"
#include "app/run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "check-content") return app::RunCheckContent({args.begin() + 1, args.end()});
    app::ParseResult parsed = app::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "trinkit: " << parsed.error << "\n\n" << app::Usage();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << app::Usage();
        return 0;
    }
    if (parsed.options.prefs) return app::RunPrefs(parsed.options);
    return app::RunGame(parsed.options);
}
