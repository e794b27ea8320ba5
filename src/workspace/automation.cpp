/*
 * Reads automations from JSON and converts an optional run status in both directions, with null
 * standing for no status.
 */
#include "workspace/automation.hpp"

namespace workspace {

// The result has two layers: null gives a success holding an empty optional, a known name gives
// its status, and another type or an unknown name gives an error. Callers must test the outer
// result before the inner one.
std::expected<std::optional<AutomationRunStatus>, json::Error> RunStatusCodec::read(json::ValueRef v) {
    if (v.is_null()) return std::optional<AutomationRunStatus>{};
    if (!v.is_string()) return json::invalid_type(v, "string or null");
    auto status = json::enum_from_name<AutomationRunStatus>(v.as_string(), v);
    if (!status) return std::unexpected(status.error());
    return std::optional<AutomationRunStatus>(*status);
}

void RunStatusCodec::write(json::Writer& w, const std::optional<AutomationRunStatus>& status) {
    if (status)
        w.string(json::enum_name(*status));
    else
        w.null();
}

std::expected<Automation, json::Error> Automation::from_json_str(std::string_view text) {
    return json::from_json_str<Automation>(text);
}

}  // namespace workspace
