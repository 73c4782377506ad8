#include "fuzz/support/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void Broken(const std::string& what, std::string_view input) {
    constexpr size_t kShown = 2000;
    std::fprintf(stderr, "\nproperty broken: %s\ninput (%zu bytes)%s:\n%.*s\n", what.c_str(), input.size(),
                 input.size() > kShown ? ", its start" : "", static_cast<int>(std::min(input.size(), kShown)),
                 input.data());
    std::fflush(stderr);
    std::abort();
}

const char* GameContentDir() { return TRINKIT_SOURCE_CONTENT; }

}  // namespace fuzz
