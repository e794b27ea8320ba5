/*
 * Turns parsed JSON values into system profiles, and reads by hand the two tagged types whose
 * shape a field table cannot describe: automation triggers and memory bucket kinds. Each reader
 * first checks the shape of the value, then looks the tag up in a name table, then reads what that
 * variant carries. Name lookups know nothing of the input, so their errors have no position until
 * a reader places them at the tag. Failures come back as values in std::expected.
 */
#include "workspace/system_profile.hpp"

#include "json/tree_read.hpp"

namespace workspace {

namespace {

// Folds over the field tuple in declaration order. The index advances on every field, even after a
// hit, while only the first match is kept: for AgentRole, "description" gives 2.
template <class T>
std::optional<std::size_t> position_of(std::string_view key) {
    std::optional<std::size_t> found;
    std::size_t index = 0;
    auto visit = [&](const auto& field) {
        if (!found && field.matches(key)) found = index;
        ++index;
    };
    std::apply([&](const auto&... fields) { (visit(fields), ...); }, json::Record<T>::fields);
    return found;
}

// Callers cast the returned index straight to an enum, so a names table must list its entries in
// enumerator order. "schedule" is at index 1 and becomes Kind::Schedule; reordering only one side
// would silently change meanings.
template <std::size_t N>
std::expected<std::size_t, json::Error> variant_position(const std::array<std::string_view, N>& names,
                                                         std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return i;
    return std::unexpected(json::Error(json::msg::unknown_variant(name, json::msg::one_of(names.data(), N))));
}

// Places a positionless error after `v`.
json::Error placed(json::ValueRef v, const json::Error& e) { return v.error(e.message()); }

using Trigger = workspace::SystemAutomationTrigger;

// Has no failing path, which read_trigger_array relies on when it dereferences the result
// unchecked. `which` must come from variant_from_str; cron stays empty.
std::expected<Trigger, json::Error> trigger_of_kind(std::size_t which) {
    Trigger t;
    t.kind = static_cast<Trigger::Kind>(which);
    return t;
}

// Scans all members before judging the tag, so "type" may stand anywhere in the object and a
// second one is an error even if it repeats the same value.
std::expected<Trigger, json::Error> read_trigger_object(json::ValueRef v) {
    std::optional<json::ValueRef> tag;
    for (auto m : v.members()) {
        if (m.key != "type") continue;
        if (tag) return std::unexpected(v.error(json::msg::duplicate_field("type")));
        tag = m.value;
    }
    if (!tag) return std::unexpected(v.error(json::msg::missing_field("type")));
    if (!tag->is_string()) return json::invalid_type(*tag, "variant identifier");
    auto which = Trigger::variant_from_str(tag->as_string());
    if (!which) return std::unexpected(placed(*tag, which.error()));
    // Only a schedule has content of its own. from_content walks the same object again and passes
    // over "type"; for the other kinds the remaining members are ignored.
    if (static_cast<Trigger::Kind>(*which) == Trigger::Kind::Schedule) return Trigger::from_content(v);
    return trigger_of_kind(*which);
}

// The tag first, then the variant's fields by position.
std::expected<Trigger, json::Error> read_trigger_array(json::ValueRef v) {
    std::vector<json::ValueRef> items(v.elements().begin(), v.elements().end());
    if (items.empty()) return std::unexpected(v.error(json::msg::missing_field("type")));
    if (!items[0].is_string()) return json::invalid_type(items[0], "variant identifier");
    auto which = Trigger::variant_from_str(items[0].as_string());
    if (!which) return std::unexpected(placed(items[0], which.error()));
    const bool schedule = static_cast<Trigger::Kind>(*which) == Trigger::Kind::Schedule;
    // Counts the elements allowed after the tag. ["schedule", "x"] and ["manual"] pass,
    // ["schedule"] is too short, and ["manual", 1] fails because 1 element exceeds 0. Unlike the
    // object form, extra content is an error here.
    const std::size_t fields = schedule ? 1 : 0;
    if (schedule && items.size() < 2)
        return std::unexpected(v.error(
            json::msg::invalid_length(0, "struct variant AutomationTrigger::Schedule with 1 element")));
    if (items.size() - 1 > fields)
        return std::unexpected(v.error(json::msg::invalid_length(items.size() - 1, "fewer elements in array")));
    auto trigger = trigger_of_kind(*which);
    if (schedule) {
        auto cron = json::Codec<std::string>::read(items[1]);
        if (!cron) return std::unexpected(cron.error());
        trigger->cron = std::move(*cron);
    }
    return trigger;
}

}  // namespace

std::optional<std::size_t> AgentRole::field_from_str(std::string_view key) { return position_of<AgentRole>(key); }

std::optional<std::size_t> SystemProfile::field_from_str(std::string_view key) {
    return position_of<SystemProfile>(key);
}

std::expected<std::size_t, json::Error> MemoryBucketKind::deserialize_variant(std::string_view name) {
    return variant_position(names, name);
}

std::expected<std::size_t, json::Error> workspace::SystemAutomationTrigger::variant_from_str(std::string_view name) {
    return variant_position(names, name);
}

// The optional tells an absent cron from an empty one: "" is accepted, while no "cron" member is
// an error. A repeated key is reported at that key, before its value is read.
std::expected<Trigger, json::Error> workspace::SystemAutomationTrigger::from_content(json::ValueRef object) {
    std::optional<std::string> cron;
    for (auto m : object.members()) {
        if (m.key != "cron") continue;
        if (cron) return std::unexpected(m.key_ref.error(json::msg::duplicate_field("cron")));
        auto text = json::Codec<std::string>::read(m.value);
        if (!text) return std::unexpected(text.error());
        cron = std::move(*text);
    }
    if (!cron) return std::unexpected(object.error(json::msg::missing_field("cron")));
    return Trigger{Kind::Schedule, std::move(*cron)};
}

}  // namespace workspace

std::expected<workspace::Trigger, json::Error> json::Codec<workspace::Trigger>::read(json::ValueRef v) {
    if (v.is_object()) return workspace::read_trigger_object(v);
    if (v.is_array()) return workspace::read_trigger_array(v);
    return json::invalid_type(v, "internally tagged enum AutomationTrigger");
}

// A fixed kind is a plain string or a single-key object with a null value, so "tool_usage" and
// {"tool_usage": null} read alike. A custom kind needs its name, as in {"custom": "notes"}, so the
// bare string "custom" is refused.
std::expected<workspace::MemoryBucketKind, json::Error> json::Codec<workspace::MemoryBucketKind>::read(json::ValueRef v) {
    using Tag = workspace::MemoryBucketKind::Tag;
    if (v.is_string()) {
        auto which = workspace::MemoryBucketKind::deserialize_variant(v.as_string());
        if (!which) return std::unexpected(workspace::placed(v, which.error()));
        if (static_cast<Tag>(*which) == Tag::Custom)
            return std::unexpected(v.error(json::msg::invalid_type("unit variant", "newtype variant")));
        return workspace::MemoryBucketKind{static_cast<Tag>(*which), {}};
    }
    if (v.is_object()) {
        // This check also protects the dereference of begin() below, since an empty object has no
        // first member.
        if (v.size() != 1) return std::unexpected(v.error(json::msg::invalid_value("map", "map with a single key")));
        const auto m = *v.members().begin();
        auto which = workspace::MemoryBucketKind::deserialize_variant(m.key);
        if (!which) return std::unexpected(workspace::placed(m.key_ref, which.error()));
        if (static_cast<Tag>(*which) == Tag::Custom) {
            auto name = json::Codec<std::string>::read(m.value);
            if (!name) return std::unexpected(name.error());
            return workspace::MemoryBucketKind{Tag::Custom, std::move(*name)};
        }
        if (!m.value.is_null()) return json::invalid_type(m.value, "unit variant");
        return workspace::MemoryBucketKind{static_cast<Tag>(*which), {}};
    }
    return json::invalid_type(v, "string or map");
}

// The starting record is built anew on each call and holds clock readings, so reading the same
// input without an id or times at two moments can give unequal profiles.
std::expected<workspace::SystemProfile, json::Error> json::Codec<workspace::SystemProfile>::read(json::ValueRef v) {
    if (v.is_object()) return json::read_record_members(v, workspace::SystemProfile::make_default());
    if (v.is_array()) return json::read_record_elements(v, workspace::SystemProfile::make_default());
    return json::invalid_type(v, "struct SystemProfile");
}

namespace workspace {
std::expected<SystemProfile, json::Error> SystemProfile::from_json_value(const nlohmann::json& value) {
    return json::read_tree<SystemProfile>(value);
}

std::expected<std::optional<std::vector<SystemProfile>>, json::Error> SystemProfile::list_from_json_value(
    const nlohmann::json& value) {
    // Two layers keep absence apart from failure: null succeeds with nullopt, [] succeeds with an
    // empty list, and a bad element gives the error.
    if (value.is_null()) return std::optional<std::vector<SystemProfile>>{};
    auto list = json::read_tree<std::vector<SystemProfile>>(value);
    if (!list) return std::unexpected(list.error());
    return std::optional<std::vector<SystemProfile>>(std::move(*list));
}

}  // namespace workspace
