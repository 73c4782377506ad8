/*
 * Picks an index by drawing a number below the weights' total and walking their running sum until
 * it passes the draw.
 */
#include "game/common/collections/collection_extensions.h"

namespace game::CollectionExtensions {

int32_t SelectWeightedRandomIndex(const std::vector<int32_t>& probabilities) {
    // 32-bit arithmetic that wraps like the platform's integers, without undefined overflow.
    auto add = [](int32_t a, int32_t b) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    };
    int32_t total = 0;
    for (int32_t w : probabilities) total = add(total, w);
    int32_t r = engine::Random::Range(0, total);
    int32_t running = 0;
    for (size_t i = 0; i < probabilities.size(); ++i) {
        running = add(running, probabilities[i]);
        // For weights 2, 0, 3, draws 0 and 1 pick index 0 and draws 2 to 4 pick index 2.
        if (r < running) return static_cast<int32_t>(i);
    }
    // All-zero weights end here, as 0 < 0 fails.
    return engine::Random::Range(0, static_cast<int32_t>(probabilities.size()));
}

}  // namespace game::CollectionExtensions
