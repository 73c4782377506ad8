#pragma once
// `trinkit events`: the recorded analytics events and user properties, attribution events and
// ad-revenue reports of a data folder (events.db), as a table, JSON or CSV.

#include <string>
#include <vector>

namespace app {

// Gets the arguments after "events"; returns the exit code (2 for a usage error).
int RunEvents(const std::vector<std::string>& args);

}  // namespace app
