// The read-back checks of the defaults save, in the order their failures are reported.
#include <fmt/format.h>

#include "config/auth_storage.hpp"
#include "desktop/common/settings_readers.hpp"
#include "desktop/settings/defaults_save.hpp"
#include "desktop/settings/json_object_strict.hpp"

namespace desktop::settings {

namespace {

constexpr std::string_view kFailed = "Desktop defaults verification failed: ";

// Gives a pointer into `object`, so it stays usable only while that object lives unchanged. A key
// holding JSON null still yields a non-null pointer, which is why the readers below also test the
// type.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// The string under `key`, else under `twin`; a missing key or another JSON type reads "".
std::string saved_text(const nlohmann::json& object, const char* key, const char* twin = nullptr) {
    // A key of the wrong type falls through to its twin: with "defaultModel": 5 and
    // "default_model": "x" the result is "x".
    for (const char* name : {key, twin}) {
        // `twin` is null for keys that have a single spelling.
        if (!name) continue;
        if (const auto* value = member(object, name); value && value->is_string()) return value->get<std::string>();
    }
    return {};
}

// Keeps a missing key apart from a stored empty string, which saved_text would merge; the base URL
// check needs that difference.
std::optional<std::string> saved_optional_text(const nlohmann::json& object, const char* key) {
    if (const auto* value = member(object, key); value && value->is_string()) return value->get<std::string>();
    return std::nullopt;
}

// Leaves the default to the caller when neither spelling holds a boolean.
std::optional<bool> saved_flag(const nlohmann::json& object, const char* key, const char* twin) {
    for (const char* name : {key, twin})
        if (const auto* value = member(object, name); value && value->is_boolean()) return value->get<bool>();
    return std::nullopt;
}

// None, or Some("text") with quotes and backslashes escaped.
std::string debug_form(const std::optional<std::string>& value) {
    if (!value) return "None";
    std::string quoted = "Some(\"";
    for (char c : *value) {
        // The backslash goes in before the character itself, so a"b comes out as Some("a\"b").
        if (c == '"' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\")";
}

std::string failed(std::string_view what) {
    return fmt::format("{}{}", kFailed, what);
}

// Returns the first mismatch as a finished message, or nullopt when everything planned was found.
// A key that is missing reads as "" and so fails against any non-empty planned value.
std::optional<std::string> check_settings(const nlohmann::json& saved, const DefaultsPlan& plan) {
    const auto provider = saved_text(saved, "defaultProvider", "default_provider");
    const auto model = saved_text(saved, "defaultModel", "default_model");
    if (provider != plan.provider || model != plan.model)
        return failed(fmt::format("settings.json still has {}/{}", provider, model));
    const auto language = saved_text(saved, "desktopLanguage", "desktop_language");
    // An empty chosen language means there is nothing to compare, so whatever is stored passes.
    if (!plan.chosen_language.empty() && language != plan.chosen_language)
        return failed(fmt::format("desktop language stayed {}", language));
    const auto theme = saved_text(saved, "desktopTheme", "desktop_theme");
    if (theme != plan.theme) return failed(fmt::format("desktop theme stayed {}", theme));
    // A missing flag counts as true: it passes when the plan wants update checks and fails when
    // the plan turns them off.
    if (saved_flag(saved, "checkForUpdates", "check_for_updates").value_or(true) != plan.check_for_updates)
        return failed("update-check flag did not persist");
    const auto legacy_name = saved_text(saved, "defaultProviderName");
    if (legacy_name != plan.provider) return failed(fmt::format("legacy provider name stayed {}", legacy_name));
    const auto preset = saved_text(saved, "providerPreset");
    if (preset != plan.preset_key) return failed(fmt::format("providerPreset stayed {}", preset));
    const auto base_url = saved_optional_text(saved, "defaultApiBaseURL");
    // Without a planned URL any stored string is a failure, even an empty one; with a planned URL
    // the stored one must be equal, and an absent one is reported as None.
    if (!plan.base_url && base_url) return failed(fmt::format("defaultApiBaseURL still has {}", *base_url));
    if (plan.base_url && base_url != plan.base_url)
        return failed(fmt::format("defaultApiBaseURL stayed {} instead of {}", debug_form(base_url), *plan.base_url));
    return std::nullopt;
}

std::optional<std::string> check_models(const SettingsPaths& paths, const DefaultsPlan& plan) {
    // The lookup uses the canonical id, whereas settings.json is compared with `plan.provider`.
    const auto saved = read_models_base_url(paths.models_json(), plan.canonical_id);
    if (!plan.custom_url && saved) return failed(fmt::format("models.json still has baseUrl {}", *saved));
    if (plan.custom_url && saved != plan.custom_url)
        return failed(fmt::format("models.json kept {} instead of {}", debug_form(saved), *plan.custom_url));
    return std::nullopt;
}

std::optional<std::string> check_key(const SettingsPaths& paths, const DefaultsPlan& plan) {
    auto store = config::AuthStorage::load(paths.auth_json(), paths.auth_lock_timeout);
    // A failed reload gets its own wording, because no key has been compared yet.
    if (!store)
        return fmt::format("Desktop defaults verification could not reload auth.json: {}", store.error().display());
    // The message names the provider id and neither key, so the secret stays out of the reported
    // text.
    if (store->api_key(plan.canonical_id) != plan.api_key)
        return failed(fmt::format("auth.json still has a different key for {}", plan.canonical_id));
    return std::nullopt;
}

}  // namespace

// Stops at the first failure, and nullopt means the save was read back as planned. Errors from the
// strict reader are passed on as they are, without the verification prefix.
std::optional<std::string> verify_desktop_defaults(const SettingsPaths& paths,
                                                   const std::filesystem::path& settings_path,
                                                   const DefaultsPlan& plan) {
    auto saved = read_json_object_strict(settings_path);
    if (!saved) return saved.error();
    if (auto failure = check_settings(*saved, plan)) return failure;
    if (auto failure = check_models(paths, plan)) return failure;
    // auth.json is opened here only when the plan writes a key.
    if (plan.writes_key()) return check_key(paths, plan);
    return std::nullopt;
}

}  // namespace desktop::settings
