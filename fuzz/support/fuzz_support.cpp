/*
 * Ends the program on a broken property, and reduces problem lists to places that can be compared.
 */
#include "fuzz/support/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Broken(const std::string& what, std::string_view input) {
    constexpr size_t kShown = 2000;
    // The precision bounds the read, since a string_view need not end in a zero byte.
    std::fprintf(stderr, "\nproperty broken: %s\ninput (%zu bytes)%s:\n%.*s\n", what.c_str(), input.size(),
                 input.size() > kShown ? ", its start" : "", static_cast<int>(std::min(input.size(), kShown)),
                 input.data());
    std::fflush(stderr);
    std::abort();
}

// Warnings drop out and repeated places merge.
std::set<Place> ErrorPlaces(const std::vector<engine::ContentProblem>& problems) {
    std::set<Place> out;
    for (const auto& p : problems)
        if (p.level == engine::LogLevel::Error) out.insert({p.file, p.jsonPath});
    return out;
}

const char* GameContentDir() {
    return TRINKIT_SOURCE_CONTENT;
}

}  // namespace fuzz
