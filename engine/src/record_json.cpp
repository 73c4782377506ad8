/*
 * Writes a record as JSON text and fills one from such text, both led by the record's type
 * description.
 */
#include "engine/record_json.h"

namespace engine {

std::string RecordToJson(const TypeInfo& type, const void* record) { return WriteFields(type, record).dump(); }

RecordReadResult RecordFromJson(const TypeInfo& type, void* record, std::string_view text) {
    RecordReadResult result;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        result.error = "not valid JSON";
        return result;
    }
    if (!j.is_object()) {
        result.error = "not a JSON object but " + DescribeJson(j);
        return result;
    }
    ReadContext ctx("");
    ctx.lenient = true;
    ReadFields(type, record, j, ctx);
    // Problems with single fields only warn; the read still succeeds.
    for (const auto& p : ctx.Problems()) result.warnings.push_back(p.jsonPath + ": " + p.message);
    result.ok = true;
    return result;
}

}  // namespace engine
