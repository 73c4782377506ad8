#pragma once
// `trinkit check-content [--content DIR]`: loads all content and reports every problem found.

#include <string>
#include <vector>

namespace app {

// The arguments after "check-content"; returns the exit code (0 sound, 1 problems, 2 usage).
int RunCheckContent(const std::vector<std::string>& args);

}  // namespace app
