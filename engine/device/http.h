#pragma once
// HTTP GET on a worker thread, so that the frame loop never waits for the network. A routine
// waits for the answer with `co_await request.Wait();`, code that polls reads IsDone(). Server
// certificates are checked. While the device reads as offline (Device::IsNetworkReachable) a
// request fails at once, as it would without a connection.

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
    friend HttpRequest HttpGet(std::string url, double timeoutSeconds);
    std::shared_ptr<State> state_;
};

// Starts a GET request with a time-out for the whole exchange.
HttpRequest HttpGet(std::string url, double timeoutSeconds);

}  // namespace engine
