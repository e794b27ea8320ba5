/*
 * Keeps a count of automatic retries from the events seen during a prompt and uses it when the
 * failure is described. The caller owns the state and passes each retry event in the order it
 * arrives, since later events overwrite or build on earlier ones. The count shows up only in the
 * text for gateway time-outs; other errors take the general command description.
 */
#include "desktop/agent/prompt_failure.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "desktop/agent/command_failure.hpp"
#include "desktop/common/text.hpp"
#include "text/ascii_case.hpp"

namespace desktop::agent {
namespace {

// A parsed non-negative integer is stored as unsigned, while one built in code from a signed type
// is stored as signed, so both forms are tested. -1, 2.0 and "3" all give nullopt.
std::optional<std::uint64_t> count_member(const nlohmann::json& event, const char* name) {
    const auto it = event.find(name);
    if (it == event.end()) return std::nullopt;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(it->get<std::int64_t>());
    return std::nullopt;
}

// Matches substrings, so "Upstream timeout after 60s" qualifies but a bare "504" does not.
bool is_gateway_timeout(std::string_view error) {
    const std::string lower = text::ascii_lower(error);
    for (std::string_view marker : {"http 504", "gateway timeout", "upstream timeout"})
        if (lower.find(marker) != std::string::npos) return true;
    return false;
}

std::string retry_count(const AutoRetryState& retries) {
    // A maximum of 0 is treated like an unknown one, which avoids a text such as "2/0". Attempt 2
    // of 3 gives "2/3"; without a maximum it gives "2 retries".
    if (retries.max_attempts && *retries.max_attempts != 0)
        return fmt::format("{}/{}", retries.attempt, *retries.max_attempts);
    if (retries.attempt == 1) return "1 retry";
    return fmt::format("{} retries", retries.attempt);
}

std::string describe_timeout(std::string_view error, const AutoRetryState& retries) {
    std::vector<std::string> parts{"Provider request timed out upstream (HTTP 504)."};
    // A count of 0 means no retry was noted, so the sentence is left out.
    if (retries.attempt != 0) parts.push_back(fmt::format("Automatic retries exhausted ({}).", retry_count(retries)));
    parts.emplace_back("Likely cause: provider latency or a custom gateway/base URL timeout.");
    parts.emplace_back("Try again, use a smaller or faster model, or increase the proxy timeout.");
    const std::string_view trimmed = desktop::trim(error);
    if (!trimmed.empty()) parts.push_back(fmt::format("Details: {}", desktop::truncate_middle(trimmed, 180)));
    return fmt::format("{}", fmt::join(parts, " "));
}

}  // namespace

void note_auto_retry_start(AutoRetryState& state, const nlohmann::json& event) {
    if (auto attempt = count_member(event, "attempt"))
        state.attempt = *attempt;
    else if (state.attempt != std::numeric_limits<std::uint64_t>::max())
        ++state.attempt;
    // An event without a usable maximum keeps the one noted earlier.
    if (auto max = count_member(event, "maxAttempts")) state.max_attempts = *max;
}

void note_auto_retry_end(AutoRetryState& state, const nlohmann::json& event) {
    if (auto attempt = count_member(event, "attempt")) state.attempt = *attempt;
}

std::string prompt_failed_error(const nlohmann::json& response) {
    return response_error_text(response, "prompt");
}

std::string describe_prompt_failure(std::string_view error, const std::optional<nlohmann::json>& hints,
                                    const AutoRetryState& retries) {
    // The time-out test comes first and sees the full error, before any shortening could cut the
    // marker out. The hints are not used on this path.
    if (is_gateway_timeout(error)) return describe_timeout(error, retries);
    return describe_command_failure(error, hints);
}

}  // namespace desktop::agent
