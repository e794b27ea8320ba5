/*
 * Turns an agent's error string and its optional JSON hints into one line of readable text. The
 * error is trimmed and shortened first, and the hint parts are appended to that shortened form
 * afterwards, so the length limit covers the error and not the whole line. The functions keep no
 * state, and JSON members of an unexpected type are passed over, so odd hints only make the text
 * shorter.
 */
#include "desktop/agent/command_failure.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "text/ascii_case.hpp"
#include "desktop/common/text.hpp"

namespace desktop::agent {
namespace {

// The check for a repeated summary runs against `base`, the already shortened error. A summary
// that stood only in the part cut from a long error is therefore still added.
std::optional<std::string> summary_part(const nlohmann::json& hints, std::string_view base) {
    const auto it = hints.find("summary");
    if (it == hints.end() || !it->is_string()) return std::nullopt;
    const std::string_view summary = desktop::trim(it->get_ref<const std::string&>());
    if (summary.empty()) return std::nullopt;
    if (text::ascii_lower(base).find(text::ascii_lower(summary)) != std::string::npos) return std::nullopt;
    return std::string(summary);
}

std::optional<std::string> actions_part(const nlohmann::json& hints) {
    const auto it = hints.find("hints");
    if (it == hints.end() || !it->is_array()) return std::nullopt;
    // These views point into the strings held by `hints`, which must stay unchanged until the join
    // below has copied them.
    std::vector<std::string_view> actions;
    for (const auto& hint : *it) {
        if (!hint.is_string()) continue;
        const std::string_view trimmed = desktop::trim(hint.get_ref<const std::string&>());
        if (!trimmed.empty()) actions.push_back(trimmed);
    }
    if (actions.empty()) return std::nullopt;
    // With hints [" Log in. ", 7, "", "Retry."] the number and the blank are dropped and the
    // result is "Actions: Log in. Retry."
    return fmt::format("Actions: {}", fmt::join(actions, " "));
}

}  // namespace

std::string describe_command_failure(std::string_view error, const std::optional<nlohmann::json>& hints) {
    const std::string_view trimmed = desktop::trim(error);
    std::string result = trimmed.empty() ? std::string("RPC command failed") : desktop::truncate_middle(trimmed, 240);
    if (!hints || !hints->is_object()) return result;
    const std::string base = result;
    // Both parts are built before the loop appends anything, so the summary is compared with the
    // error alone and comes before the actions.
    for (const auto& part : {summary_part(*hints, base), actions_part(*hints)}) {
        if (!part) continue;
        result += ' ';
        result += *part;
    }
    return result;
}

std::string command_failed_text(std::string_view command, std::string_view error,
                                const std::optional<nlohmann::json>& hints) {
    std::string words(command);
    // "set_session_name" reads as "set session name failed: ...", whereas the two texts below keep
    // the underscores.
    std::ranges::replace(words, '_', ' ');
    return fmt::format("{} failed: {}", words, describe_command_failure(error, hints));
}

std::string not_acknowledged_text(std::string_view command, std::string_view stderr_text) {
    const std::string_view trimmed = desktop::trim(stderr_text);
    if (trimmed.empty()) return fmt::format("RPC {} was not acknowledged", command);
    return fmt::format("RPC {} was not acknowledged: {}", command, desktop::truncate_middle(trimmed, 120));
}

std::string response_error_text(const nlohmann::json& response, std::string_view command) {
    const auto it = response.find("error");
    if (it != response.end() && it->is_string()) return it->get<std::string>();
    return fmt::format("RPC {} failed", command);
}

std::optional<nlohmann::json> response_hints(const nlohmann::json& response) {
    const auto it = response.find("errorHints");
    if (it == response.end()) return std::nullopt;
    // A member that is JSON null comes back as a set optional holding null;
    // `describe_command_failure` then ignores it because it is not an object.
    return *it;
}

}  // namespace desktop::agent
