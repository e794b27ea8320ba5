/*
 * Runs the workspace's helper program and turns its output into a recommendation or one error
 * text. A trust task scans the workspace and can store trust in it. A recommendation task hashes
 * the program again and, only if the digest matches the one it was given, calls
 * verify_recommendation, which hands the captured output to the parser. Failures travel as the
 * unexpected side of the result message, so the update handlers get a message either way.
 */
#include "desktop/app/verify_task.hpp"

#include <fmt/format.h>

#include <cstdint>

#include "desktop/app/desktop_task.hpp"
#include "config/paths.hpp"
#include "desktop/common/text.hpp"
#include "desktop/common/workspace_trust.hpp"
#include "json/codec.hpp"
#include "json/record.hpp"
#include "text/utf8.hpp"
#include "platform/environment.hpp"
#include "platform/process.hpp"

// Must stand before the first from_json_str call for this type, since a template may not be
// specialized after it has been instantiated.
template <>
struct json::Record<desktop::VerifyProfileRecommendation> {
    using R = desktop::VerifyProfileRecommendation;
    static constexpr std::string_view name = "VerifyProfileRecommendation";
    static constexpr auto fields =
        std::make_tuple(json::field("schema", &R::schema), json::field("profile", &R::profile),
                        json::field("trigger_files", &R::trigger_files), json::field("reason", &R::reason));
};

namespace desktop {
namespace {

// Reads `run.status` unchecked, so call it only once a status is known to exist. With blank
// standard error, exit code 2 gives "exit status exit code: 2".
std::string failure_detail(const platform::CapturedRun& run) {
    const std::string errors = text::lossy_utf8(run.stderr_bytes);
    if (const std::string_view trimmed = desktop::trim(errors); !trimmed.empty()) return std::string(trimmed);
    return fmt::format("exit status {}", exit_status_text(run.status->code, run.status->signal));
}

// Where the first invalid sequence starts, in the words of a UTF-8 decoder.
std::optional<std::string> utf8_problem(std::string_view bytes) {
    const char* bad = text::first_invalid_utf8(bytes.data(), bytes.data() + bytes.size());
    if (bad == nullptr) return std::nullopt;
    // The index counts bytes from zero: two valid ASCII bytes followed by 0xFF give index 2.
    return fmt::format("invalid utf-8 sequence from index {}", bad - bytes.data());
}

}  // namespace

std::string exit_status_text(std::optional<int> code, int signal) {
    if (!code) return fmt::format("signal: {}", signal);
    // The cast keeps the 32 bits and drops the sign, so -1073741819 prints as 0xc0000005.
    if (*code < 0) return fmt::format("exit code: {:#x}", static_cast<std::uint32_t>(*code));
    return fmt::format("exit code: {}", *code);
}

std::expected<VerifyProfileRecommendation, std::string> parse_verify_recommendation(std::string_view output) {
    // Checked before parsing, so that bad bytes are reported with their position and not as a JSON
    // error.
    if (auto problem = utf8_problem(output))
        return std::unexpected(fmt::format("Verification recommendation was not valid UTF-8: {}", *problem));
    auto parsed = json::from_json_str<VerifyProfileRecommendation>(output);
    if (!parsed)
        return std::unexpected(
            fmt::format("Failed to parse verification recommendation JSON: {}", parsed.error().to_string()));
    if (parsed->schema != VERIFY_SCHEMA)
        return std::unexpected(fmt::format("Unsupported verification recommendation schema: {}", parsed->schema));
    return std::move(*parsed);
}

std::expected<VerifyProfileRecommendation, std::string> verify_recommendation(const std::filesystem::path& workspace,
                                                                              const std::filesystem::path& program,
                                                                              std::chrono::milliseconds limit) {
    platform::ProcessSpec spec = platform::command(program, {"--recommend-profile", "--json"});
    spec.cwd = workspace;
    spec.env = reduced_environment();
    auto run = platform::run_captured(spec, {}, limit);
    if (!run) {
        // A program that disappears between the digest check and the start gives the same text as
        // one that was never there.
        if (run.error().kind() == error::IoError::Kind::NotFound)
            return std::unexpected(std::string(VERIFY_MISSING));
        return std::unexpected(
            fmt::format("Failed to run ./verify --recommend-profile --json: {}", run.error().message()));
    }
    const std::string where = platform::path_to_utf8(workspace);
    // The cast to whole seconds drops the rest, so a limit of 1500 ms is reported as "1 s".
    if (run->timed_out)
        return std::unexpected(fmt::format("Verification recommendation failed in {}: timed out after {} s", where,
                                           std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
    // This check must come before the two uses of `run->status` below, which dereference it.
    if (!run->status) return std::unexpected(fmt::format("Verification recommendation failed in {}: no exit status", where));
    if (!run->status->success())
        return std::unexpected(fmt::format("Verification recommendation failed in {}: {}", where, failure_detail(*run)));
    return parse_verify_recommendation(run->stdout_bytes);
}

DesktopMessage run_task(const VerifyRecommendationTask& task, Services& services) {
    // The helper may have been replaced since the user trusted it.
    const auto program = platform::path_from_utf8(task.cwd) / services.verify_program;
    const auto digest = file_sha256(program);
    // No digest means the file could not be hashed, which is reported as a missing helper.
    if (!digest) return VerificationRecommendationLoaded{std::unexpected(std::string(VERIFY_MISSING))};
    if (*digest != task.program_sha256)
        return VerificationRecommendationLoaded{std::unexpected(std::string(VERIFY_CHANGED))};
    // The limit is left out, so the default of 60 seconds applies.
    return VerificationRecommendationLoaded{verify_recommendation(task.cwd, services.verify_program)};
}

DesktopMessage run_task(const WorkspaceTrustTask& task, Services& services) {
    // A store path set in the services takes precedence over the one under the agent directory.
    const auto store = services.trust_store ? *services.trust_store : trust_store_path(config::agent_dir());
    auto scan = scan_workspace(platform::path_from_utf8(task.cwd), store);
    // Trust is given to the scan just made, so it covers the programs as they are now, not as they
    // were when the question opened. A failed scan skips this and is passed on as the error.
    if (scan && task.trust) scan = trust_workspace(std::move(*scan), store);
    return WorkspaceTrustLoaded{std::move(scan)};
}

}  // namespace desktop
