/*
 * Builds the list of channel bindings shown to the user. build_channel_bindings gathers the
 * configured bindings by id, merges each over the default with the same id, adds the rest, sorts
 * them and passes each row to describe. describe finds the platform row by the binding's platform,
 * not its id, and takes the name, the fields and the required keys from it. Completeness is judged
 * on the values after config_values has converted them, and status_of turns the outcome into a
 * status word.
 */
#include "desktop/context/channel_bindings.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "text/utf8.hpp"
#include "json/writer.hpp"

namespace desktop {
namespace {

struct PlatformRow {
    std::string_view key;
    std::string_view name;
    std::string_view note;
    std::string_view runtime_support;
    std::vector<ChannelFieldSpec> fields;
    // The keys describe checks for completeness. The required flags inside fields take no part in
    // that check, so a change to one list needs the same change in the other.
    std::vector<std::string_view> required;
    std::string_view message;
};

ChannelFieldSpec text_field(std::string id, std::string label, bool required) {
    return {std::move(id), std::move(label), ChannelFieldKind::Text, required};
}

// The platform catalogue; the last row describes every other key.
const std::vector<PlatformRow>& platform_catalogue() {
    // Built once and kept for the life of the program, so the references platform_row returns stay
    // valid. The row with the empty key has to stay last, because platform_row falls back on
    // position.
    static const std::vector<PlatformRow> rows{
        {"telegram", "Telegram", "Full conversational entry via Telegram Bot API.", "Supported runtime path",
         {text_field("bot_token", "Bot Token", true), text_field("allowed_chat_ids", "Allowed Chat IDs", false)},
         {"bot_token"}, "Telegram requires a bot token."},
        {"feishu_push", "Feishu Push", "Send-only Feishu custom bot webhook for notifications and summaries.",
         "Send-only runtime path",
         {text_field("webhook_url", "Webhook URL", true), text_field("sign_secret", "Sign Secret", false)},
         {"webhook_url"}, "Feishu Push requires a webhook URL."},
        {"feishu_chat", "Feishu Chat", "Full conversational Feishu app-bot with event subscription.",
         "Supported runtime path",
         {text_field("app_id", "App ID", true), text_field("app_secret", "App Secret", true),
          text_field("verification_token", "Verification Token", false)},
         {"app_id", "app_secret"}, "Feishu Chat requires app_id and app_secret."},
        {"qq", "QQ", "QQ bot path. Configuration is real; runtime reply wiring remains partial.",
         "Partial runtime path",
         {text_field("app_id", "App ID", true), text_field("app_secret", "App Secret", true),
          {"sandbox", "Sandbox", ChannelFieldKind::Checkbox, false}},
         {"app_id", "app_secret"}, "QQ requires app_id and app_secret."},
        {"", "Custom", "Custom channel configuration.", "Unknown runtime path", {}, {}, ""},
    };
    return rows;
}

const PlatformRow& platform_row(std::string_view platform) {
    const auto& rows = platform_catalogue();
    // The search stops before the last row, so a failed search returns the iterator to that row
    // and the dereference is valid. A platform such as "irc" therefore gets the "Custom" row.
    auto found = std::find_if(rows.begin(), rows.end() - 1, [&](const PlatformRow& r) { return r.key == platform; });
    return *found;
}

config::BindingConfig default_binding(std::string id, std::string platform, std::string agent, nlohmann::json config) {
    // The false is the enabled flag: a default shows as "disabled" until the settings enable it.
    return {std::move(id), std::move(platform), false, std::move(agent), std::move(config)};
}

std::vector<config::BindingConfig> default_bindings() {
    using nlohmann::json;
    return {
        default_binding("telegram_main", "telegram", "main", json{{"bot_token", ""}, {"allowed_chat_ids", ""}}),
        default_binding("feishu_push_main", "feishu_push", "operator", json{{"webhook_url", ""}, {"sign_secret", ""}}),
        default_binding("feishu_chat_main", "feishu_chat", "operator",
                        json{{"app_id", ""}, {"app_secret", ""}, {"verification_token", ""}}),
        default_binding("qq_main", "qq", "implementer", json{{"app_id", ""}, {"app_secret", ""}, {"sandbox", true}}),
    };
}

// Fields that are absent from the configured binding, or an empty platform, leave the default in
// place. The id is not copied, since the caller pairs the two by equal id.
config::BindingConfig merge_over_default(config::BindingConfig base, config::BindingConfig over) {
    if (!over.platform.empty()) base.platform = std::move(over.platform);
    if (over.agent_profile) base.agent_profile = std::move(over.agent_profile);
    if (over.enabled) base.enabled = over.enabled;
    if (over.config) {
        if (over.config->is_object() && base.config && base.config->is_object()) {
            // Objects are merged key by key: {"bot_token": "t"} over the Telegram default changes
            // the token and leaves allowed_chat_ids as an empty text. If either side is not an
            // object, the configured value replaces the default whole.
            for (auto& [key, value] : over.config->items()) (*base.config)[key] = value;
        } else {
            base.config = std::move(over.config);
        }
    }
    return base;
}

std::string compact_json(const nlohmann::json& value) {
    std::string text;
    json::Writer writer(text);
    writer.tree(value);
    return text;
}

std::unordered_map<std::string, ChannelFieldValue> config_values(const std::optional<nlohmann::json>& config) {
    std::unordered_map<std::string, ChannelFieldValue> values;
    if (!config || !config->is_object()) return values;
    for (const auto& [key, value] : config->items()) {
        if (value.is_boolean()) {
            values.emplace(key, ChannelFieldValue{value.get<bool>()});
        } else if (value.is_string()) {
            values.emplace(key, ChannelFieldValue{value.get<std::string>()});
        } else {
            // Other JSON types become their compact text, so a chat id written as the number 42
            // becomes "42" and binding_config_value can read it like a string.
            values.emplace(key, ChannelFieldValue{compact_json(value)});
        }
    }
    return values;
}

// The order of the tests sets the precedence: an enabled "qq" binding without its app_id is
// "needs_setup", not "partial", and a disabled binding is "disabled" whatever else holds.
std::string status_of(const config::BindingConfig& row, bool complete) {
    if (!row.enabled.value_or(false)) return "disabled";
    if (!complete) return "needs_setup";
    if (row.platform == "qq") return "partial";
    if (row.platform == "feishu_push") return "send_only";
    return "ready";
}

ChannelBindingSummary describe(const config::BindingConfig& row) {
    const auto& platform = platform_row(row.platform);
    ChannelBindingSummary summary;
    summary.id = row.id;
    summary.name = platform.name;
    summary.platform = row.platform;
    summary.enabled = row.enabled.value_or(false);
    summary.agent_profile = row.agent_profile.value_or("main");
    summary.note = platform.note;
    summary.runtime_support = platform.runtime_support;
    summary.fields = platform.fields;
    summary.config = config_values(row.config);
    // A value of white space alone is trimmed to empty and counts as missing, as does a flag under
    // a required key. The "Custom" row requires nothing, so all_of over its empty list is true and
    // it counts as complete.
    const bool complete = std::ranges::all_of(platform.required, [&](std::string_view key) {
        auto value = binding_config_value(summary.config, key);
        return value && !value->empty();
    });
    // Set for disabled rows too, so the message can appear beside the status "disabled".
    if (!complete) summary.validation_message = std::string(platform.message);
    summary.status = status_of(row, complete);
    return summary;
}

}  // namespace

std::optional<std::string> binding_config_value(const std::unordered_map<std::string, ChannelFieldValue>& config,
                                                std::string_view key) {
    auto it = config.find(std::string(key));
    if (it == config.end()) return std::nullopt;
    const auto* text = std::get_if<std::string>(&it->second.variant());
    if (!text) return std::nullopt;
    return std::string(text::trim_unicode_space(*text));
}

void sort_keyed_rows(std::vector<config::BindingConfig>& rows) {
    std::ranges::stable_sort(rows, {}, &config::BindingConfig::id);
}

std::vector<ChannelBindingSummary> build_channel_bindings(const config::Config& settings) {
    std::map<std::string, config::BindingConfig> configured;
    if (settings.bindings) {
        // When the settings repeat an id, the later binding replaces the earlier one.
        for (const auto& binding : *settings.bindings) configured.insert_or_assign(binding.id, binding);
    }
    std::vector<config::BindingConfig> rows;
    for (auto& base : default_bindings()) {
        auto found = configured.find(base.id);
        if (found == configured.end()) {
            rows.push_back(std::move(base));
            continue;
        }
        rows.push_back(merge_over_default(std::move(base), std::move(found->second)));
        // Its contents were moved out just above, and erasing it keeps the loop below from adding
        // the same id a second time.
        configured.erase(found);
    }
    for (auto& [id, binding] : configured) rows.push_back(std::move(binding));
    // The extra bindings were appended after the defaults, so sorting is what interleaves them: an
    // id "ops" lands between "feishu_push_main" and "qq_main".
    sort_keyed_rows(rows);
    std::vector<ChannelBindingSummary> summaries;
    for (const auto& row : rows) summaries.push_back(describe(row));
    return summaries;
}

}  // namespace desktop
