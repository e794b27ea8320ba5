/*
 * Turns the state of the desktop into a list of checks, each with a title, a detail sentence, a
 * state and the tab where the user can act on it. build_readiness calls one helper per check. The
 * helpers share no mutable state and do not depend on each other, so the order of its list alone
 * fixes the order of the result. The safety check condenses the gateway and bridge settings into
 * short words through gateway_health_words and bridge_mode, which other code can call too.
 */
#include "desktop/control_plane/readiness.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "desktop/common/text.hpp"
#include "desktop/common/workspace_paths.hpp"
#include "desktop/control_plane/endpoint_text.hpp"
#include "platform/environment.hpp"

namespace desktop::control_plane {
namespace {

using R = ReadinessState;

ReadinessCheck check(std::string_view title, std::string detail, R state, Tab tab) {
    return ReadinessCheck{std::string(title), std::move(detail), state, tab};
}

ReadinessCheck runtime_route(const DefaultRoute& route, const BuildEnvironment& env) {
    const auto provider = std::string(desktop::trim(route.provider));
    const auto model = desktop::trim(route.model);
    // The route arrives untrimmed, so a provider of two spaces becomes empty here and gives
    // Blocked. The credential is looked up last, once both names are known to be present.
    if (!provider.empty() && !model.empty() && env.has_credential(provider))
        return check("Runtime route", fmt::format("{} / {} is ready for the default profile", provider, model),
                     R::Ready, Tab::Settings);
    return check("Runtime route", "Choose a provider, model, and API key before starting new work", R::Blocked,
                 Tab::Settings);
}

ReadinessCheck gateway_posture(const GatewayAccessState& gateway) {
    R state = R::Ready;
    // Any other health, including "disabled", leaves the state at Ready.
    if (gateway.health == GatewayHealth::NeedsAttention) state = R::Attention;
    if (gateway.health == GatewayHealth::Invalid) state = R::Blocked;
    // The endpoint lands in a project file: no credentials or query parameters.
    return check("Gateway posture", redact_endpoint(gateway.effective_endpoint), state, Tab::Security);
}

ReadinessCheck local_bridge(const LocalBridgeState& bridge, const RuntimeStatus& runtime) {
    // A bridge that is switched off is a valid setup, so it counts as Ready and its port is not
    // looked at.
    if (!bridge.enabled)
        return check("Local bridge", "Disabled until localhost control or web pairing is needed", R::Ready,
                     Tab::Security);
    const auto address = fmt::format("http://127.0.0.1:{}", bridge.port);
    // "paired" depends on the device id alone. bridge_mode also counts a control-plane URL, so the
    // two texts can differ for the same bridge.
    if (runtime.bridge_processes > 0)
        return check("Local bridge",
                     fmt::format("{} · {}", address, bridge.device_id ? "paired" : "local only"), R::Ready,
                     Tab::Security);
    return check("Local bridge", fmt::format("{} is configured but no bridge process is running yet", address),
                 R::Attention, Tab::Security);
}

ReadinessCheck skills_catalog(const SkillTrustCounts& skills, std::size_t diagnostics) {
    std::string detail;
    // The first matching branch supplies the text, so the order ranks the problems. With 5 skills,
    // 1 risky and 2 for review, the detail names just the risky one; diagnostics show up when no
    // skill is risky or waiting for review.
    if (skills.total == 0) detail = "No reusable skills are visible to the desktop";
    else if (skills.risky > 0) detail = fmt::format("{} risky skills need review before operator rollout", skills.risky);
    else if (skills.review > 0)
        detail = fmt::format("{} trusted · {} review-needed skills are loaded", skills.trusted, skills.review);
    else if (diagnostics > 0) detail = fmt::format("{} skills loaded with {} warnings", skills.total, diagnostics);
    else detail = fmt::format("{} reusable skills are trusted and loaded cleanly", skills.trusted);
    // True for exactly the first four branches above and false for the last one. A new branch
    // there needs a matching term here, or text and state drift apart.
    const bool attention = skills.risky > 0 || diagnostics > 0 || skills.total == 0 || skills.review > 0;
    return check("Skills catalog", std::move(detail), attention ? R::Attention : R::Ready, Tab::Skills);
}

ReadinessCheck channel_entry(const std::vector<ChannelBindingSummary>& bindings) {
    const auto enabled = std::ranges::count_if(bindings, &ChannelBindingSummary::enabled);
    // A validation message on a disabled binding is ignored.
    const bool invalid = std::ranges::any_of(
        bindings, [](const ChannelBindingSummary& b) { return b.enabled && b.validation_message.has_value(); });
    std::string detail = enabled > 0 ? fmt::format("{} external channels are enabled", enabled)
                                     : "Desktop-only mode is active; external channels stay optional";
    // Ready means that no channel is enabled; valid enabled channels still ask for attention. Two
    // enabled bindings, one of them with a validation message, give "2 external channels are
    // enabled" and Blocked.
    const R state = invalid ? R::Blocked : enabled > 0 ? R::Attention : R::Ready;
    return check("Channel entry", std::move(detail), state, Tab::Channels);
}

std::string risk_words(posture::SecurityRiskDriver driver) {
    std::string words(posture::driver_id(driver));
    std::ranges::replace(words, '_', ' ');
    return words;
}

ReadinessCheck safety_policy(const DesktopContext& context, const posture::SecurityPostureAssessment& assessment) {
    const auto detail = fmt::format("{} · {} · sandbox={} · gateway={} · bridge={}",
                                    posture::level_id(assessment.level), risk_words(assessment.primary_driver),
                                    context.security.sandbox_mode, gateway_health_words(context.security.gateway.health),
                                    bridge_mode(context.local_bridge));
    // Indexed by the numeric value of the posture level, with both middle levels mapped to
    // Attention. The index is unchecked, so the entries must follow the order and number of the
    // enumerators.
    constexpr std::array<R, 4> by_level{R::Ready, R::Attention, R::Attention, R::Blocked};
    return check("Safety policy", detail, by_level[static_cast<std::size_t>(assessment.level)], Tab::Security);
}

// Looks at metadata without opening the file, so true does not prove that its content can be read.
// A missing file and a failed lookup both give false, and the error_code overload reports file
// system errors without throwing.
bool metadata_readable(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(platform::path_from_utf8(path), ec);
    return !ec && std::filesystem::exists(status);
}

ReadinessCheck file_visibility(const DesktopContext& context, const RuntimeStatus& runtime) {
    const auto detail = fmt::format("{} · {}", path_label(context.global_settings_path),
                                    path_label(context.project_settings_path));
    const bool both = metadata_readable(context.global_settings_path) && metadata_readable(context.project_settings_path);
    R state = R::Attention;
    // Being offline outranks the files. Otherwise Ready needs both settings files and at least one
    // desktop process; two files with no process stay at Attention.
    if (runtime.network_state == NetworkState::Offline) state = R::Blocked;
    else if (both && runtime.desktop_processes > 0) state = R::Ready;
    return check("File visibility", detail, state, Tab::Settings);
}

}  // namespace

std::string_view gateway_health_words(GatewayHealth health) {
    // The position is the numeric value of the enumerator, so a reordered or extended
    // GatewayHealth needs the same change here. The returned view points into a string literal and
    // stays valid.
    constexpr std::array<std::string_view, 5> words{"disabled", "policy ready", "reachable", "needs attention",
                                                    "invalid"};
    return words[static_cast<std::size_t>(health)];
}

std::string_view bridge_mode(const LocalBridgeState& bridge) {
    // Tested first, so a disabled bridge that still has a device id reads "disabled" and not
    // "remote".
    if (!bridge.enabled) return "disabled";
    if (bridge.device_id || !desktop::trim(bridge.control_plane_url).empty()) return "remote";
    return "local";
}

// The inputs hold references, so the objects behind them must live until this call returns.
std::vector<ReadinessCheck> build_readiness(const ReadinessInputs& in, const BuildEnvironment& env) {
    return {
        runtime_route(in.route, env),
        gateway_posture(in.context.security.gateway),
        local_bridge(in.context.local_bridge, in.runtime),
        skills_catalog(in.skills, in.context.skill_diagnostics.size()),
        channel_entry(in.context.channel_bindings),
        safety_policy(in.context, in.posture),
        file_visibility(in.context, in.runtime),
    };
}

}  // namespace desktop::control_plane
