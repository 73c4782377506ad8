#pragma once
// HTTP through the system's own client, where the system has one and a library cannot reach the
// network by itself (a browser's fetch). A desktop builds its HTTP on libcurl instead
// (engine/device/http.cpp) and has no implementation of this.

#include <string>

namespace engine::platform {

struct FetchResult {
    bool answered = false;  // an answer came, whatever its status
    long status = 0;
    std::string error;    // why there is no answer
    std::string headers;  // "name: value" lines, each ending in "\r\n", as the system gives them
    std::string body;
};

// A GET that waits for its answer or `timeoutSeconds`: for a worker thread, never the main one.
FetchResult FetchGet(const std::string& url, double timeoutSeconds);

}  // namespace engine::platform
