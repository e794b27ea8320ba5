/*
 * Tests a provider connection by running an external curl process against a probe URL.
 * resolve_route turns the drafts into a complete Route or stops at the first failed check;
 * run_curl then builds the command, feeds any secret through stdin and lets curl_verdict judge the
 * outcome. Failures at either stage become a DesktopConnectionReport, so callers have one type to
 * show. The call blocks until curl ends or the guard time passes, so it belongs in a task.
 */
#include "desktop/app/connection_test.hpp"
#include "desktop/app/program_search.hpp"

#include <chrono>

#include <fmt/format.h>

#include "config/auth_storage.hpp"
#include "config/paths.hpp"
#include "config/provider_catalog.hpp"
#include "desktop/app/curl_probe.hpp"
#include "desktop/app/desktop_task.hpp"
#include "desktop/common/text.hpp"
#include "desktop/settings/provider_routes.hpp"
#include "platform/environment.hpp"
#include "platform/process.hpp"

namespace desktop {

namespace {

// curl stops itself after 12 s; this only guards against a curl that never ends.
constexpr std::chrono::seconds kCurlGuard{60};

#ifdef _WIN32
constexpr std::string_view kCurlName = "curl.exe";
#else
constexpr std::string_view kCurlName = "curl";
#endif

struct Route {
    std::string provider;  // trimmed draft, canonical once the checks pass
    std::string model;
    std::string base_url;
    std::string api_key;
};

// Shared by the failed checks and by curl runs that gave no result to judge; the last field of the
// report stays empty.
DesktopConnectionReport blocked(std::string summary, std::string detail, std::string endpoint, std::string provider,
                                std::string model) {
    return {ConnectionReportKind::Error, std::move(summary), std::move(detail), std::move(endpoint),
            std::move(provider),         std::move(model),   std::nullopt};
}

std::optional<std::string> key_from_environment(const config::ProviderCatalogEntry* entry) {
    if (!entry) return std::nullopt;
    // Names are tried in catalog order and a blank variable counts as unset, so an empty first one
    // does not hide a later one.
    for (auto name : entry->auth_env_keys) {
        auto value = platform::env_unicode(std::string(name).c_str());
        if (value && !desktop::is_blank(*value)) return std::string(desktop::trim(*value));
    }
    return std::nullopt;
}

// The checks before curl runs, in their order; the first failure is the report.
std::expected<Route, DesktopConnectionReport> resolve_route(const DesktopDrafts& drafts,
                                                            const std::filesystem::path& auth_path) {
    const ProviderId provider(drafts.provider_draft);
    Route route{provider.name(), std::string(desktop::trim(drafts.model_draft)), {}, {}};
    const auto hint = preset_key_of(provider, drafts.provider_preset_draft);
    const std::string typed_url(desktop::trim(drafts.base_url_draft));
    if (route.provider.empty())
        return std::unexpected(blocked("Provider is required before testing the connection",
                                       "Select a provider first. For most third-party gateways, choose openai.",
                                       "Not configured", "", route.model));
    if (route.model.empty())
        return std::unexpected(blocked("Model is required before testing the connection",
                                       "Fill the exact model id exposed by your provider or gateway before testing.",
                                       "Not configured", route.provider, ""));
    auto url = settings::validate_api_url(drafts.base_url_draft);
    // There are two levels here: no outer value is an invalid URL and stops the test, while an
    // empty inner one means no URL was given and lets the provider's own be used.
    if (!url)
        return std::unexpected(blocked("Connection test blocked by an invalid API URL", url.error(), typed_url,
                                       route.provider, route.model));
    const auto* preset = settings::setup_preset_for_provider(provider, hint);
    // Must come before the fallback below: a preset that needs an operator URL would otherwise be
    // tested against whatever provider_api_base_url returns.
    if (preset && preset->requires_base_url && !*url)
        return std::unexpected(blocked("Gateway URL is required before testing the connection",
                                       "Fill the operator URL for the selected gateway preset before testing.",
                                       typed_url, route.provider, route.model));
    auto base = *url ? *url : settings::provider_api_base_url(provider, preset);
    if (!base)
        return std::unexpected(
            blocked("Could not resolve an API URL for the selected provider",
                    "Either choose a provider with built-in routing metadata or fill a custom API URL.", typed_url,
                    route.provider, route.model));
    route.base_url = *base;
    // Looked up after the URL, so that key failures can report the resolved base URL instead of
    // the typed text.
    auto key = resolve_test_api_key(drafts, auth_path);
    if (!key)
        return std::unexpected(blocked("No usable API key found",
                                       "Paste a key into the panel or save one for this provider before testing.",
                                       route.base_url, route.provider, route.model));
    // The key travels as one header line; a line break would smuggle in another header.
    if (key->find_first_of("\r\n") != std::string::npos)
        return std::unexpected(blocked("The API key contains a line break",
                                       "Remove the line break from the API key before testing.", route.base_url,
                                       route.provider, route.model));
    route.api_key = std::move(*key);
    // Canonical only from here on: the reports above use the drafted name, while the probe URL and
    // auth are chosen by the canonical one.
    route.provider = provider.canonical();
    return route;
}

DesktopConnectionReport run_curl(const Route& route) {
    const auto endpoint = probe_url(route.base_url, route.provider);
    const auto start_failed = [&](std::string reason) {
        return blocked("Failed to start the connection test",
                       fmt::format("Failed to run curl for connection test: {}", reason), endpoint, route.provider,
                       route.model);
    };
    const auto curl = find_curl_on_path();
    if (!curl) return start_failed("curl was not found in any PATH directory");
    const auto auth = probe_auth(route.provider, route.api_key);
    auto spec = platform::command(*curl, curl_arguments(auth, endpoint));
    std::string input;
    // The secret goes through stdin because command-line arguments can be visible to other
    // processes. The newline ends the header line; without a secret the input stays empty and no
    // pipe is asked for.
    if (auth.secret_header) {
        spec.stdin_mode = platform::Stdio::Pipe;
        input = *auth.secret_header + "\n";
    }
    auto ran = platform::run_captured(spec, input, kCurlGuard, kCurlOutputKeep);
    if (!ran) return start_failed(ran.error().message());
    // Checked before the exit code, since a curl that was stopped has no outcome of its own to
    // judge. The 60 in the text repeats kCurlGuard and must change with it.
    if (ran->timed_out)
        return blocked("Connection test failed before receiving an HTTP response",
                       "curl did not finish within 60 seconds and was stopped.", endpoint, route.provider, route.model);
    const std::optional<int> code = ran->status ? ran->status->code : std::nullopt;
    return curl_verdict(curl_result(code, std::move(ran->stdout_bytes), std::move(ran->stderr_bytes)), endpoint,
                        route.provider, route.model);
}

}  // namespace

std::optional<std::filesystem::path> find_curl_on_path() { return find_program_on_path(kCurlName); }

std::optional<std::string> resolve_test_api_key(const DesktopDrafts& drafts,
                                                const std::filesystem::path& auth_path) {
    // A typed key wins over the environment, which wins over the stored one. With " abc " in the
    // draft, "abc" is returned and neither other source is read.
    if (const auto typed = desktop::trim(drafts.api_key_draft); !typed.empty()) return std::string(typed);
    const ProviderId provider(drafts.provider_draft);
    const auto& id = provider.canonical();
    if (auto from_env = key_from_environment(provider.entry())) return from_env;
    auto store = config::AuthStorage::load(auth_path);
    // A store that fails to load counts as no key, so the user sees the missing-key report rather
    // than a file error.
    if (!store) return std::nullopt;
    const auto* credential = store->get(id);
    if (!credential) return std::nullopt;
    auto key = credential->usable_api_key();
    if (!key || desktop::is_blank(*key)) return std::nullopt;
    return key;
}

DesktopConnectionReport run_connection_test(const DesktopDrafts& drafts, const std::filesystem::path& auth_path) {
    auto route = resolve_route(drafts, auth_path);
    // The error is already a finished report, so a failed check and a completed curl run reach the
    // caller in the same form.
    if (!route) return std::move(route.error());
    return run_curl(*route);
}

}  // namespace desktop

namespace desktop {

DesktopMessage run_task(const ConnectionTestTask& task, Services&) {
    return DesktopConnectionTested{run_connection_test(task.drafts, config::agent_dir() / "auth.json")};
}

}  // namespace desktop
