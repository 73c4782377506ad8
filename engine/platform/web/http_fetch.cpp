#include "engine/platform/http_fetch.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

namespace engine::platform {

// Emscripten's fetch, synchronous on the calling worker thread. The browser follows redirects and
// checks certificates itself; of a response from another origin it shows only the headers that
// the server exposes to pages (CORS).
FetchResult FetchGet(const std::string& url, double timeoutSeconds) {
    FetchResult result;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
    attr.timeoutMSecs = static_cast<unsigned long>(std::max(1.0, timeoutSeconds * 1000));
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
        result.error = "the browser refused the request";
        return result;
    }
    result.status = fetch->status;
    // Status 0: no answer came (a network error, a time-out, a refused cross-origin request).
    result.answered = fetch->status != 0;
    if (!result.answered)
        result.error = fetch->statusText[0] ? fetch->statusText : "no answer from the server";
    if (fetch->data && fetch->numBytes > 0)
        result.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
    if (size_t n = emscripten_fetch_get_response_headers_length(fetch); n > 0) {
        result.headers.resize(n + 1);
        emscripten_fetch_get_response_headers(fetch, result.headers.data(), n + 1);
        result.headers.resize(std::strlen(result.headers.c_str()));
    }
    emscripten_fetch_close(fetch);
    return result;
}

}  // namespace engine::platform
