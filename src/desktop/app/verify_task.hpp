#pragma once

// The workspace's verification helper: `./verify --recommend-profile --json` run in the
// workspace, its answer read as one VerifyProfileRecommendation.

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/app/task_results.hpp"

namespace desktop {

inline constexpr std::string_view VERIFY_SCHEMA = "kivo.verify.recommendation.v1";
inline constexpr std::chrono::seconds VERIFY_TIME_LIMIT{60};

// Why the helper gave no recommendation without being run.
inline constexpr std::string_view VERIFY_MISSING = "Verification helper ./verify is not available in this workspace.";
inline constexpr std::string_view VERIFY_NOT_TRUSTED =
    "Verification helper ./verify was not run: this workspace is not trusted yet.";
inline constexpr std::string_view VERIFY_CHANGED =
    "Verification helper ./verify was not run: it changed since this workspace was trusted.";
inline constexpr std::string_view VERIFY_TRUST_UNREADABLE =
    "Verification helper ./verify was not run: the workspace trust could not be read: ";

// Reads the helper's standard output: valid UTF-8, one record (an object with the four
// keys, others ignored, none repeated; or an array of the four values), and the known
// schema. Errors: "Verification recommendation was not valid UTF-8: {}", "Failed to parse
// verification recommendation JSON: {}", "Unsupported verification recommendation
// schema: {}".
std::expected<VerifyProfileRecommendation, std::string> parse_verify_recommendation(std::string_view output);

// Runs `program` (normally "./verify") in `workspace` with "--recommend-profile" and
// "--json", in this process's environment without its secrets (reduced_environment), and
// reads its answer. A helper still running after `limit` is ended and gives
// "Verification recommendation failed in {}: timed out after {} s". Other errors: "Verification
// helper ./verify is not available in this workspace.", "Failed to run ./verify
// --recommend-profile --json: {}", "Verification recommendation failed in {}: {}" (trimmed
// standard error, else "exit status exit code: {}"), and those of the parser.
std::expected<VerifyProfileRecommendation, std::string> verify_recommendation(
    const std::filesystem::path& workspace, const std::filesystem::path& program = "./verify",
    std::chrono::milliseconds limit = VERIFY_TIME_LIMIT);

// The exit status as the helper's failure text shows it: "exit code: 2", or a code with its
// top bit set in hexadecimal ("exit code: 0xc0000005"); a signal as "signal: 9".
std::string exit_status_text(std::optional<int> code, int signal);

}  // namespace desktop
