#include "engine/device/http.h"

// In a browser the page's own fetch is the only way out (engine/platform/http_fetch.h).
#ifdef __EMSCRIPTEN__
#include "engine/platform/http_fetch.h"
#else
#include <curl/curl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cctype>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/device/device.h"

namespace engine {

struct HttpRequest::State {
    std::string url;
    double timeout = 10;
    HttpBody want;
    // The worker's own, while it reads the answer.
    long status = 0;           // of the last status line
    bool relocated = false;    // that answer names another place (a redirect that is followed)
    bool headersIn = false;    // the final answer's headers are all in and no body is wanted
    bool tooLarge = false;     // the body went past its limit
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    HttpResponse response;  // written by the worker before `done`, read after it
};

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

#ifndef __EMSCRIPTEN__
// Returning less than it was given ends the transfer (CURLE_WRITE_ERROR).
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& s = *static_cast<HttpRequest::State*>(user);
    const size_t n = size * count;
    if (!s.want.wanted) {
        s.headersIn = true;
        return 0;
    }
    if (s.response.body.size() + n > s.want.limit) {
        s.tooLarge = true;
        return 0;
    }
    s.response.body.append(data, n);
    return n;
}
#endif

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& s = *static_cast<HttpRequest::State*>(user);
    auto& r = s.response;
    const size_t n = size * count;
    std::string line(data, n);
    // A redirect or a 100-continue starts a new set of headers.
    if (line.rfind("HTTP/", 0) == 0) {
        r.headers.clear();
        size_t space = line.find(' ');
        s.status = space == std::string::npos ? 0 : std::atol(line.c_str() + space + 1);
        s.relocated = false;
        return n;
    }
    if (Trim(line).empty()) {
        // The end of one answer's headers: the final one's, unless curl goes on to another.
        const bool interim = s.status < 200 || (s.status >= 300 && s.status < 400 && s.relocated);
        if (!interim && !s.want.wanted) {
            s.headersIn = true;
            return 0;
        }
        return n;
    }
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = Lower(Trim(line.substr(0, colon)));
        if (name == "location") s.relocated = true;
        r.headers.emplace_back(std::move(name), Trim(line.substr(colon + 1)));
    }
    return n;
}

#ifdef __EMSCRIPTEN__
// The browser's fetch cannot be cancelled from here: a request ends at its time-out at the latest.
void Perform(HttpRequest::State& s) {
    platform::FetchResult f = platform::FetchGet(s.url, s.timeout);
    HttpResponse& r = s.response;
    r.transportOk = f.answered;
    r.status = f.status;
    r.error = f.error;
    for (size_t at = 0; at < f.headers.size();) {
        size_t end = f.headers.find('\n', at);
        if (end == std::string::npos) end = f.headers.size();
        OnHeader(f.headers.data() + at, 1, end - at, &s);
        at = end + 1;
    }
    // The browser has read the whole body by now; what was not wanted, or is past the limit, is
    // not kept.
    if (!s.want.wanted) {
        f.body.clear();
    } else if (f.body.size() > s.want.limit) {
        f.body.clear();
        r.error = "the answer's body is larger than " + std::to_string(s.want.limit) + " bytes";
    }
    r.body = std::move(f.body);
}
#else
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<HttpRequest::State*>(user)->cancel ? 1 : 0;
}

void Perform(HttpRequest::State& s) {
    HttpResponse& r = s.response;
    CURL* curl = curl_easy_init();
    if (!curl) {
        r.error = "the HTTP client cannot start";
        return;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1.0, s.timeout * 1000)));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without signals: this is a worker thread
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &s);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    if (r.status == 0) r.status = s.status;
    if (s.headersIn) {
        // Stopped on purpose: the headers were all that was wanted.
        r.transportOk = true;
        r.body.clear();
    } else if (s.tooLarge) {
        r.transportOk = true;
        r.body.clear();
        r.body.shrink_to_fit();
        r.error = "the answer's body is larger than " + std::to_string(s.want.limit) + " bytes";
    } else if (code == CURLE_OK) {
        r.transportOk = true;
    } else {
        r.error = errorText[0] ? errorText : curl_easy_strerror(code);
        r.transportOk = false;
    }
    curl_easy_cleanup(curl);
}
#endif

}  // namespace

// Owns the worker threads; the engine's end cancels and joins what still runs.
class HttpSystem final : public EngineSystem {
  public:
    HttpSystem() {
#ifndef __EMSCRIPTEN__
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
#endif
    }
    ~HttpSystem() override { CancelAll(); }
    void OnQuit() override { CancelAll(); }
    void AfterLateUpdate() override {
        // Finished workers are joined as the frames go by.
        std::erase_if(workers_, [](Worker& w) {
            if (!w.state->done) return false;
            w.thread.join();
            return true;
        });
    }

    void Start(std::shared_ptr<HttpRequest::State> s) {
        Worker w{s, std::thread([s] {
                     Perform(*s);
                     // Set after Perform returns, for failed transfers too, so that whoever sees
                     // `done` also sees the finished response.
                     s->done = true;
                 })};
        workers_.push_back(std::move(w));
    }

  private:
    struct Worker {
        std::shared_ptr<HttpRequest::State> state;
        std::thread thread;
    };
    void CancelAll() {
        // All are flagged before the first join, so they wind down together instead of one after
        // another. The cleared list lets the destructor call this again after OnQuit without
        // effect.
        for (Worker& w : workers_) w.state->cancel = true;
        for (Worker& w : workers_) w.thread.join();
        workers_.clear();
    }
    std::vector<Worker> workers_;
};

static StandardSystem httpSystem(520, [](Runtime& r) { r.AddSystem(std::make_unique<HttpSystem>()); });

const std::string* HttpResponse::Header(std::string_view name) const {
    // Only the wanted name needs lowering, as OnHeader stored the others that way. The result
    // points into `headers` and is valid while they are unchanged.
    std::string key = Lower(std::string(name));
    for (const auto& [k, v] : headers)
        if (k == key) return &v;
    return nullptr;
}

bool HttpRequest::IsDone() const {
    return state_ && state_->done;
}

const HttpResponse& HttpRequest::Response() const {
    static const HttpResponse empty;
    return IsDone() ? state_->response : empty;
}

WaitUntil HttpRequest::Wait() const {
    // The copied pointer keeps the State alive even if the request itself goes away. A request
    // without a State counts as done, so waiting on it ends at once.
    return WaitUntil([s = state_] { return !s || s->done; });
}

HttpRequest HttpGet(std::string url, double timeoutSeconds, HttpBody body) {
    HttpRequest r;
    r.state_ = std::make_shared<HttpRequest::State>();
    r.state_->url = std::move(url);
    r.state_->timeout = timeoutSeconds;
    r.state_->want = body;
    Runtime* runtime = Runtime::TryCurrent();
    HttpSystem* system = runtime ? runtime->FindSystem<HttpSystem>() : nullptr;
    if (!system || !runtime->Get<Device>().IsNetworkReachable()) {
        r.state_->response.error = system ? "the network cannot be reached" : "no engine is running";
        r.state_->done = true;
        return r;
    }
    system->Start(r.state_);
    return r;
}

}  // namespace engine
