#pragma once

// The pieces of the connection test's one HTTP probe through curl: the probe URL, the
// argument list, the header line that carries the key, and the verdict on curl's output.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/task_results.hpp"

namespace desktop {

// The marker curl prints after the body, followed by the HTTP status code.
inline constexpr std::string_view kStatusMarker = "\n__VARNOCK_HTTP_STATUS__:";
// The summary of a redirect answer (the view shows it in the interface language).
inline constexpr std::string_view REDIRECT_SUMMARY = "The API URL answered with a redirect";
// How much of curl's output is kept; the excerpt shown is far shorter.
inline constexpr std::size_t kCurlOutputKeep = 64 * 1024;


// The URL probed for a base URL: trailing "/" removed; kept when it ends in a known
// endpoint; else "/models" appended for OpenAI-style catalogue providers and google.
std::string probe_url(std::string_view base_url, std::string_view canonical_id);

// The authentication of a provider: the header line holding the key (sent on curl's
// standard input, never as an argument) and headers without secrets for the command line.
struct ProbeAuth {
    std::optional<std::string> secret_header;  // e.g. "x-api-key: …"
    std::vector<std::string> plain_headers;    // e.g. "anthropic-version: 2023-06-01"
};
ProbeAuth probe_auth(std::string_view canonical_id, std::string_view api_key);

// curl's arguments; "--header @-" stands for the secret header when there is one.
std::vector<std::string> curl_arguments(const ProbeAuth& auth, std::string_view url);

// curl's output split at the last status marker: the body and the status text.
struct StatusSplit {
    std::string body;
    std::string status;
};
std::optional<StatusSplit> split_status_marker(std::string_view output);

// What curl gave back.
struct CurlResult {
    std::optional<int> exit_code;  // none when it was ended by a signal or a time limit
    std::string stdout_bytes;
    std::string stderr_bytes;
};

// curl's run as the verdict reads it: the status marker, which curl writes at the end of
// standard error, moved to the end of the kept standard output.
CurlResult curl_result(std::optional<int> exit_code, std::string stdout_bytes, std::string stderr_bytes);

// The report on a finished curl run for `endpoint`, `provider` and `model`.
DesktopConnectionReport curl_verdict(const CurlResult& result, std::string_view endpoint, std::string_view provider,
                                     std::string_view model);

}  // namespace desktop
