// Saves a growing record to the store again and again until it is killed. Writes one byte to
// stdout after its first save, so that the test kills it while it is saving.
#include <unistd.h>

#include <string>

#include "engine/store/kv_store.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string error;
    auto store = engine::KeyValueStore::Open(argv[1], &error);
    if (!store) return 1;
    long long n = 0;
    if (auto old = store->Get("GameData")) {
        auto at = old->find("\"n\":");
        if (at != std::string::npos) n = std::stoll(old->substr(at + 4));
    }
    const std::string pad(4000, 'x');
    bool first = true;
    for (;;) {
        ++n;
        store->Set("GameData", "{\"n\":" + std::to_string(n) + ",\"pad\":\"" + pad + "\"}");
        store->Set("Counter", std::to_string(n));
        if (!store->Save()) return 1;
        if (n == 1 || first) {
            first = false;
            if (write(STDOUT_FILENO, "s", 1) != 1) return 1;
        }
    }
}
