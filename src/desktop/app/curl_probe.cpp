/*
 * Builds the pieces of a curl probe and judges what came back. probe_url and probe_auth feed
 * curl_arguments, which makes curl print a status marker on standard error. After the run,
 * curl_result moves that marker behind the kept body, and curl_verdict splits it off again, reads
 * the number and maps it to a report. The text shown from curl's output is trimmed and shortened
 * on the way.
 */
#include "text/utf8.hpp"
#include "desktop/app/curl_probe.hpp"

#include <array>

#include <fmt/format.h>

#include "config/provider_catalog.hpp"
#include "desktop/common/text.hpp"

namespace desktop {

namespace {

constexpr std::size_t kDetailChars = 160;
constexpr std::size_t kExcerptChars = 180;

// The bytes are made valid UTF-8 before they are trimmed and shortened, as a server may send
// anything.
std::string clipped(std::string_view bytes, std::size_t max) {
    return desktop::truncate_middle(desktop::trim(text::lossy_utf8(bytes)), max);
}

// Returns 0 for whatever is not a plain number up to 65535, and callers read 0 as no status. "
// 200" and "+200" give 200; "20x" and an empty text give 0.
std::uint16_t read_status(std::string_view typed) {
    auto digits = desktop::trim(typed);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return 0;
    std::uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + std::uint32_t(c - '0');
        // Checked after each digit, so value is at most 65535 before the next one and 65535 * 10 +
        // 9 fits easily in 32 bits; a long run of digits cannot wrap round.
        if (value > 65535) return 0;
    }
    return std::uint16_t(value);
}

// Endpoint, provider and model are left empty here; curl_verdict fills them in for every outcome.
DesktopConnectionReport report(ConnectionReportKind kind, std::string summary, std::string detail,
                               std::optional<std::uint16_t> status) {
    return {kind, std::move(summary), std::move(detail), {}, {}, {}, status};
}

// The order of the tests matters: 401, 403, 404 and 405 must come before the general 4xx range,
// which would otherwise swallow them.
DesktopConnectionReport status_verdict(std::uint16_t status, const std::string& excerpt, std::string_view provider,
                                       std::string_view model) {
    using enum ConnectionReportKind;
    if (status >= 200 && status <= 299)
        return report(Success, fmt::format("Connection succeeded for {} / {}", provider, model),
                      fmt::format("HTTP {}. The configured route accepted the request.", status), status);
    if (status == 401 || status == 403)
        return report(Error, "Authentication was rejected",
                      fmt::format("HTTP {}. The route is reachable, but the API key/provider combination was "
                                  "rejected. Response: {}",
                                  status, excerpt),
                      status);
    if (status == 404)
        return report(
            Error, "The API URL is likely wrong",
            fmt::format("HTTP 404. The server responded, but this endpoint does not exist. Response: {}", excerpt),
            status);
    // Redirects are not followed: the key headers must not travel to wherever the answer points.
    if (status >= 300 && status <= 399)
        return report(Error, std::string(REDIRECT_SUMMARY),
                      fmt::format("HTTP {}. The connection test does not follow redirects, so the key was sent "
                                  "nowhere else. Set the API URL to the final endpoint. Response: {}",
                                  status, excerpt),
                      status);
    // Counted as a success although it lies in the 4xx range, because a refused method still shows
    // that something answers at the URL.
    if (status == 405)
        return report(Success, fmt::format("Endpoint is reachable for {} / {}", provider, model),
                      "HTTP 405 means the route is alive but rejected the probe method. The API URL itself is "
                      "likely correct.",
                      status);
    // What is left of 4xx, such as 400 or 429.
    if (status >= 400 && status <= 499)
        return report(Error, "The request was rejected by the provider",
                      fmt::format("HTTP {}. Response: {}", status, excerpt), status);
    if (status >= 500 && status <= 599)
        return report(Error, "The provider returned a server error",
                      fmt::format("HTTP {}. Response: {}", status, excerpt), status);
    // Reached by 0, 1xx and anything from 600 up. A 0 is stored as no status at all, while 101 is
    // kept as 101.
    return report(Error, "The connection test did not get a usable HTTP response",
                  fmt::format("Response excerpt: {}", excerpt),
                  status == 0 ? std::nullopt : std::optional<std::uint16_t>(status));
}

}  // namespace

// With an OpenAI-style provider "host/v1/" becomes "host/v1/models", while "host/v1/messages/"
// only loses its slash. For a provider outside the catalogue, other than google, "host/v1/"
// becomes "host/v1".
std::string probe_url(std::string_view base_url, std::string_view canonical_id) {
    auto rest = base_url;
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    // A base that is empty or only slashes is returned untouched, so no "/models" is built on
    // nothing.
    if (rest.empty()) return std::string(base_url);
    constexpr std::array<std::string_view, 4> endpoints{"/models", "/messages", "/chat/completions", "/responses"};
    for (auto endpoint : endpoints)
        if (rest.ends_with(endpoint)) return std::string(rest);
    const auto* entry = config::lookup(canonical_id);
    // The entry and its route can each be absent, so both are tested before the protocol is read.
    const bool openai_style = entry && entry->route && entry->route->api_protocol.starts_with("openai");
    if (openai_style || canonical_id == "google") return fmt::format("{}/models", rest);
    return std::string(rest);
}

// A bearer route in the catalogue takes precedence over the two ids named below. A provider that
// matches none of them gets an empty result, and the probe then carries no key.
ProbeAuth probe_auth(std::string_view canonical_id, std::string_view api_key) {
    const auto* entry = config::lookup(canonical_id);
    if (entry && entry->route && entry->route->bearer_auth)
        return {fmt::format("Authorization: Bearer {}", api_key), {}};
    if (canonical_id == "google") return {fmt::format("x-goog-api-key: {}", api_key), {}};
    if (canonical_id == "anthropic") return {fmt::format("x-api-key: {}", api_key), {"anthropic-version: 2023-06-01"}};
    return {};
}

std::vector<std::string> curl_arguments(const ProbeAuth& auth, std::string_view url) {
    // "-q" first: no ~/.curlrc can add options (say --insecure or --location) to the probe.
    std::vector<std::string> args{"-q",        "--silent", "--show-error", "--max-time", "12",
                                  "--request", "GET",      "--header",     "Accept: application/json"};
    // "@-" tells curl to read header lines from standard input, so whoever starts curl must write
    // secret_header there. Without a secret header, curl is not told to read it.
    if (auth.secret_header) {
        args.emplace_back("--header");
        args.emplace_back("@-");
    }
    for (const auto& header : auth.plain_headers) {
        args.emplace_back("--header");
        args.push_back(header);
    }
    args.emplace_back(url);
    // The status goes to standard error, after anything curl says there: the body on standard
    // output is only kept in part, so it cannot push the status out.
    args.emplace_back("--write-out");
    // The text after %{stderr} must stay equal to kStatusMarker, or the status will not be found.
    // curl prints 000 for http_code when no response arrived.
    args.emplace_back("%{stderr}\n__VARNOCK_HTTP_STATUS__:%{http_code}");
    return args;
}

// For a 200 answer the standard output ends in the marker and "200", and standard error keeps only
// curl's own words. Without a marker both streams pass through unchanged.
CurlResult curl_result(std::optional<int> exit_code, std::string stdout_bytes, std::string stderr_bytes) {
    if (auto split = split_status_marker(stderr_bytes)) {
        stdout_bytes += kStatusMarker;
        stdout_bytes += split->status;
        stderr_bytes = std::move(split->body);
    }
    return {exit_code, std::move(stdout_bytes), std::move(stderr_bytes)};
}

std::optional<StatusSplit> split_status_marker(std::string_view output) {
    // The last marker counts, so a body that happens to contain the same text does not hide the
    // real status appended after it.
    const auto at = output.rfind(kStatusMarker);
    if (at == std::string_view::npos) return std::nullopt;
    return StatusSplit{std::string(output.substr(0, at)), std::string(output.substr(at + kStatusMarker.size()))};
}

DesktopConnectionReport curl_verdict(const CurlResult& result, std::string_view endpoint, std::string_view provider,
                                     std::string_view model) {
    // An empty optional compares unequal to 0, so a run ended by a signal or time limit counts as
    // failed too.
    const bool failed = result.exit_code != 0;
    DesktopConnectionReport verdict;
    // Needs an empty standard output as well: once curl_result has moved a marker there, even a
    // failed run is judged by its status below.
    if (failed && result.stdout_bytes.empty()) {
        verdict = report(ConnectionReportKind::Error, "Connection test failed before receiving an HTTP response",
                         clipped(result.stderr_bytes, kDetailChars), std::nullopt);
    } else if (auto split = split_status_marker(text::lossy_utf8(result.stdout_bytes)); !split) {
        verdict = report(ConnectionReportKind::Error, "Connection test returned an unexpected response format",
                         clipped(result.stdout_bytes, kDetailChars), std::nullopt);
    } else {
        const auto status = read_status(split->status);
        verdict = status_verdict(status, clipped(split->body, kExcerptChars), provider, model);
        // With no status at all, curl's own error is the only explanation there is.
        const auto reason = clipped(result.stderr_bytes, kDetailChars);
        // When a connection is refused, for example, curl exits non-zero and prints 000, and its
        // message is added to the detail.
        if (status == 0 && failed && !reason.empty()) verdict.detail += fmt::format(" (curl: {})", reason);
    }
    // Set after the branches, because each of them assigns a whole new report.
    verdict.endpoint = endpoint;
    verdict.provider = provider;
    verdict.model = model;
    return verdict;
}

}  // namespace desktop
