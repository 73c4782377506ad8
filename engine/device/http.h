#pragma once
// HTTP GET on a worker thread, so that the frame loop never waits for the network. A routine
// waits for the answer with `co_await request.Wait();`, code that polls reads IsDone(). Server
// certificates are checked. While the device reads as offline (Device::IsNetworkReachable) a
// request fails at once, as it would without a connection.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

struct HttpResponse {
    bool transportOk = false;                                  // an answer came (whatever its status)
    long status = 0;                                           // the HTTP status, 0 without an answer
    std::string error;                                         // why there is no answer, or empty
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order
    std::string body;

    bool Ok() const { return transportOk && status >= 200 && status < 300 && error.empty(); }
    // The first header of that name (any case), or null.
    const std::string* Header(std::string_view name) const;
};

// How much of an answer's body a request wants. Every body has a limit: past it the request ends
// with an error, so a server that sends without end cannot fill the memory.
struct HttpBody {
    static constexpr size_t kDefaultLimit = size_t{1} << 20;
    bool wanted = true;            // false: the headers are enough; the request ends once they are in
    size_t limit = kDefaultLimit;  // bytes

    static HttpBody HeadersOnly() { return {false, 0}; }
    static HttpBody UpTo(size_t bytes) { return {true, bytes}; }
};

class HttpRequest {
  public:
    HttpRequest() = default;
    bool IsValid() const { return state_ != nullptr; }
    bool IsDone() const;
    // The answer; empty until IsDone().
    const HttpResponse& Response() const;
    // Waits, checking once per frame, until the request is done.
    WaitUntil Wait() const;

    struct State;

  private:
    friend HttpRequest HttpGet(std::string url, double timeoutSeconds, HttpBody body);
    std::shared_ptr<State> state_;
};

// Starts a GET request with a time-out for the whole exchange. Without a body wanted the answer is
// complete (and Ok when its status is) as soon as its headers are in, whatever the server sends
// after them; a body past its limit ends the request with an error and no body.
HttpRequest HttpGet(std::string url, double timeoutSeconds, HttpBody body = {});

}  // namespace engine
