// `--time-server URL`: a development run asks a web server on 127.0.0.1 for the time with the
// game's clock, and logs the start that its answer gives, or the clock's reason for the device's.
#include <gtest/gtest.h>

#include <string>

#include "e2e/trinkit_runner.h"
#include "engine/testing/testing.h"
#include "support/loopback_server.h"

using e2e::Quote;
using e2e::RunTrinkit;
using testsupport::LoopbackServer;
namespace et = engine::testing;

namespace {

std::string Answer(const std::string& statusLine, const std::string& headers) {
    return "HTTP/1.1 " + statusLine + "\r\n" + headers + "Content-Length: 0\r\nConnection: close\r\n\r\n";
}

TEST(TimeServer, ADevelopmentRunLogsTheStartByTheServersDateOrWhyNot) {
    struct Case {
        const char* what;
        std::string reply;
        std::vector<std::string> logged;
    } cases[] = {
        // Half a second or so before the server's answer.
        {"a date header", Answer("200 OK", "Date: Wed, 21 Oct 2015 07:28:00 GMT\r\n"),
         {"The app started at 2015-10-21 07:2"}},
        {"a date that cannot be read", Answer("200 OK", "Date: yesterday at noon\r\n"),
         {"sent a date header that cannot be read: \"yesterday at noon\"", "Using local time", "The app started at "}},
        {"an error status", Answer("503 Service Unavailable", "Date: Wed, 21 Oct 2015 07:28:00 GMT\r\n"),
         {"answered with the status 503", "Using local time", "The app started at "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackServer server(c.reply);
        et::TempDir data;
        // Frames enough for the loopback's answer (milliseconds) many times over: 50 s of the
        // game's time, a fraction of a second of the machine's.
        e2e::Result r = RunTrinkit("--headless --dev --verbose --frames 3000 --data-dir " + Quote(data.Path()) +
                                   " --time-server " + server.Url("/now"));
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_EQ(server.RequestLine(), "GET /now HTTP/1.1");
        EXPECT_NE(r.output.find("Asking the time server " + server.Url("/now")), std::string::npos) << r.output;
        for (const std::string& line : c.logged) {
            EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
        }
        // Without the server's date the start is the device's, not the server's.
        if (c.logged.size() > 1) {
            EXPECT_EQ(r.output.find("The app started at 2015"), std::string::npos) << r.output;
        }
    }
}

TEST(TimeServer, IsForDevelopmentRuns) {
    e2e::Result r = RunTrinkit("--headless --time-server http://127.0.0.1:9/");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("--time-server is for development runs: add --dev"), std::string::npos) << r.output;
}

}  // namespace
