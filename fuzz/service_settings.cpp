// The local services' settings: any text as services.json goes through the services' own reading,
// and through the content check, which reads the same file with the rest of the content.
// Properties:
// - every problem names the file and what is wrong;
// - the settings read pass their own checks (a value that fails gets its default back);
// - the settings written out read back with no problem as the same settings;
// - the content check reports the errors that the services find, at the same places: it never
//   passes a file that a run complains about, nor refuses one that a run takes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/codecs.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/services/settings.h"
#include "fuzz/support/fuzz_support.h"
#include "game/content_check/content_check.h"

namespace {

namespace fs = std::filesystem;
namespace es = engine::services;

fs::path g_folder;  // a content folder with the settings file only

void RemoveFolder() {
    std::error_code ec;
    fs::remove_all(g_folder, ec);
}

nlohmann::ordered_json Written(const es::ServiceSettings& s) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["type"] = "ServiceSettings";
    const engine::TypeInfo* type = engine::TypeRegistry::Get().Find<es::ServiceSettings>();
    const nlohmann::ordered_json fields = engine::WriteFields(*type, &s);
    for (const auto& [key, value] : fields.items()) out[key] = value;
    return out;
}

std::string First(const engine::ReadContext& ctx) {
    return ctx.Problems().empty() ? std::string() : ": " + ctx.Problems().front().ToString();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::SetStderrEnabled(false);
    char folder[] = "/tmp/trinkit-fuzz-services-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("fuzz_service_settings: cannot make a folder");
        std::exit(1);
    }
    g_folder = folder;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(fuzz::AsText(data, size));
    const fs::path file = g_folder / es::kSettingsFile;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    engine::ReadContext read(es::kSettingsFile);
    const es::ServiceSettings settings = es::ReadServiceSettings(file, read);
    for (const auto& p : read.Problems())
        fuzz::Expect(p.file == es::kSettingsFile && !p.message.empty(),
                     "each problem names the file and what is wrong: " + p.ToString(), text);

    es::ServiceSettings checked = settings;
    engine::ReadContext check(es::kSettingsFile);
    es::CheckServiceSettings(checked, check);
    fuzz::Expect(check.Problems().empty(), "the settings read pass their own checks" + First(check), text);

    const nlohmann::ordered_json written = Written(settings);
    engine::ReadContext again(es::kSettingsFile);
    const es::ServiceSettings reread =
        es::ReadServiceSettingsJson(nlohmann::json::parse(written.dump()), again);
    fuzz::Expect(again.Problems().empty(),
                 "the settings written out read back with no problem" + First(again), text);
    fuzz::Expect(Written(reread) == written,
                 "the settings written out read back as the same settings: " + written.dump() + " became " +
                     Written(reread).dump(),
                 text);

    engine::LogCapture quiet;
    engine::Resources resources({g_folder});
    const std::vector<engine::ContentProblem> reported =
        game::content_check::CheckFiles(resources, {es::kSettingsFile}, {});
    fuzz::Expect(fuzz::ErrorPlaces(reported) == fuzz::ErrorPlaces(read.Problems()),
                 "the content check reports the errors that the services find, at their places", text);
    return 0;
}
