/*
 * Converts records to and from JSON text through their registered fields, leaving the record
 * untouched when the text is not a JSON object.
 */
#include "engine/content/record_json.h"

namespace engine {

std::string RecordToJson(const TypeInfo& type, const void* record) { return WriteFields(type, record).dump(); }

RecordReadResult RecordFromJson(const TypeInfo& type, void* record, std::string_view text) {
    RecordReadResult result;
    std::string error;
    std::optional<nlohmann::json> j = ParseJson(text, &error);
    if (!j) {
        // The parser's own wording (with its byte offsets) is of no use to a player.
        result.error = error.rfind("not valid JSON", 0) == 0 ? "not valid JSON" : error;
        return result;
    }
    if (!j->is_object()) {
        result.error = "not a JSON object but " + DescribeJson(*j);
        return result;
    }
    ReadContext ctx("");
    ctx.lenient = true;
    ReadFields(type, record, *j, ctx);
    // Problems with single members do not fail the read: they become warnings, and ok is still
    // set.
    for (const auto& p : ctx.Problems()) result.warnings.push_back(p.jsonPath + ": " + p.message);
    result.ok = true;
    return result;
}

}  // namespace engine
