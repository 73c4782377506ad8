// The events database: any file, as events.db of a data folder, goes through the reader behind
// `trinkit events` and `trinkit report` (QueryEvents, every run), then every format of the events
// and the report's figures, tables and page. Properties:
// - whatever the file holds, nothing crashes and nothing recurses without a limit;
// - a database that cannot be read gives no rows, and a message that names the file;
// - the rows whose parameters cannot be read are counted: they are exactly the rows that the JSON
//   gives with parameters that are not an object, and the report counts each as unreadable;
// - every printed text (the table, the CSV, the JSON, the message, the report's tables and page)
//   is valid UTF-8 with no control characters but the line ends, and the JSON reads back with one
//   entry per row.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/report.h"
#include "engine/core/log.h"
#include "engine/services/event_store.h"
#include "fuzz/support/fuzz_support.h"
#include "tests/support/printable.h"

namespace {

namespace es = engine::services;
namespace fs = std::filesystem;

fs::path g_file;  // <a folder of this process>/events.db

void Printable(const std::string& text, const std::string& what, std::string_view input) {
    fuzz::Expect(testtext::Printable(text), what + " is valid UTF-8 without control characters", input);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetStderrEnabled(false);
    std::string folder = (fs::temp_directory_path() / "trinkit-fuzz-events-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    g_file = fs::path(folder) / es::kEventsFileName;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_file.parent_path(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::AsText(data, size);
    std::error_code ec;
    for (const char* extra : {"-wal", "-shm"}) fs::remove(g_file.string() + extra, ec);
    {
        std::ofstream file(g_file, std::ios::binary | std::ios::trunc);
        file.write(input.data(), static_cast<std::streamsize>(input.size()));
    }

    const es::EventQueryResult result = es::QueryEvents(g_file, {.runs = es::EventRuns::All});
    using Status = es::EventQueryResult::Status;
    fuzz::Expect(result.status != Status::Missing, "a file that is there is not missing", input);
    if (result.status != Status::Ok) {
        fuzz::Expect(result.rows.empty() && result.unreadable == 0, "a database that cannot be read gives no rows",
                     input);
        fuzz::Expect(result.message.find(g_file.string()) != std::string::npos, "its message names the file", input);
        Printable(result.message, "the message", input);
    }

    for (es::EventFormat format : {es::EventFormat::Table, es::EventFormat::Csv})
        Printable(es::FormatEvents(result.rows, format), format == es::EventFormat::Csv ? "the CSV" : "the table",
                  input);
    const std::string json = es::FormatEvents(result.rows, es::EventFormat::Json);
    Printable(json, "the JSON", input);
    auto list = nlohmann::ordered_json::parse(json, nullptr, false);
    fuzz::Expect(list.is_array() && list.size() == result.rows.size(), "the JSON reads back, an entry per row", input);
    int64_t notObjects = 0;
    for (const auto& entry : list) notObjects += !entry.at("parameters").is_object();
    fuzz::Expect(notObjects == result.unreadable,
                 "the rows counted unreadable are those whose parameters the JSON gives as text", input);

    const app::PlayReport report = app::BuildPlayReport(result.rows);
    fuzz::Expect(report.events == static_cast<int64_t>(result.rows.size()), "the report counts every row", input);
    fuzz::Expect(report.unreadable >= result.unreadable && report.unreadable <= report.events,
                 "the report counts each row whose parameters cannot be read as unreadable", input);
    Printable(app::ReportText(report), "the report's tables", input);
    Printable(app::ReportPage(report, g_file.string(), "2026-05-01 10:00"), "the report's page", input);
    return 0;
}
