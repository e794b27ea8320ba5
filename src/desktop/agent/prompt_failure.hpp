#pragma once

// The bookkeeping of an agent's automatic retries while a prompt waits for its answer,
// and the text a failed prompt shows. English only.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace desktop::agent {

struct AutoRetryState {
    std::uint64_t attempt = 0;
    std::optional<std::uint64_t> max_attempts;

    bool operator==(const AutoRetryState&) const = default;
};

// "auto_retry_start": the event's "attempt" (a non-negative integer), else one more
// (saturating); "maxAttempts" when it is such a number.
void note_auto_retry_start(AutoRetryState& state, const nlohmann::json& event);
// "auto_retry_end": the event's "attempt" when it is a non-negative integer.
void note_auto_retry_end(AutoRetryState& state, const nlohmann::json& event);

// The "error" member of a failed prompt response when it is a string, else
// "RPC prompt failed".
std::string prompt_failed_error(const nlohmann::json& response);

// An error mentioning "http 504", "gateway timeout" or "upstream timeout" (ASCII case
// ignored) gives the time-out description with the retry count and the shortened error;
// any other error the text of `describe_command_failure`.
std::string describe_prompt_failure(std::string_view error, const std::optional<nlohmann::json>& hints,
                                    const AutoRetryState& retries);

}  // namespace desktop::agent
