/*
 * Reads and writes token usage, cost and stop reason by way of the field and name tables declared
 * with the types. Only the stop reason has a hand-written reader, because it accepts two shapes.
 */
#include "session/usage.hpp"

namespace session {

std::expected<Cost, json::Error> Cost::deserialize(json::ValueRef v) { return json::read_record<Cost>(v); }

std::expected<Usage, json::Error> Usage::deserialize(json::ValueRef v) { return json::read_record<Usage>(v); }

std::string_view stop_reason_text(StopReason reason) { return json::enum_name(reason); }

std::expected<StopReason, json::Error> deserialize_stop_reason(json::ValueRef v) {
    if (v.is_string()) return json::enum_from_name<StopReason>(v.as_string(), v);
    if (!v.is_object()) return json::invalid_type(v, "string or map");
    // Exactly one member is required, which also makes the dereference of begin() below valid.
    if (v.size() != 1) return std::unexpected(v.error(json::msg::invalid_value("map", "map with a single key")));
    const auto member = *v.members().begin();
    // The key is checked before the value, so an unknown reason is reported ahead of a bad value.
    auto reason = json::enum_from_name<StopReason>(member.key, member.key_ref);
    if (!reason) return reason;
    // {"toolUse":null} and {"toolUse":{}} both give ToolUse; {"toolUse":1} fails.
    const bool unit = member.value.is_null() || (member.value.is_object() && member.value.size() == 0);
    if (!unit) return json::invalid_type(member.value, "unit");
    return reason;
}

std::expected<void, json::Error> write_cost_field(json::Writer& w, const Cost& cost) {
    w.key("cost");
    json::write_record(w, cost);
    return w.status();
}

std::expected<void, json::Error> write_usage_field(json::Writer& w, const Usage& usage) {
    w.key("usage");
    json::write_record(w, usage);
    return w.status();
}

std::expected<void, json::Error> write_stop_reason_field(json::Writer& w, StopReason reason) {
    w.key("stopReason");
    w.string(stop_reason_text(reason));
    return w.status();
}

}  // namespace session
