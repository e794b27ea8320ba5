/*
 * Turns a path into a list of commands for the platform and runs them until one succeeds.
 * open_path makes the path absolute, falls back to its folder if it is gone, and sorts it into
 * folder, file or program; opener_commands then builds the forms and the runner passed in tries
 * them in order. The runner returns true for failure, so the loop stops at the first false.
 * Platform and runner are parameters, which lets the order be exercised without starting a
 * process.
 */
#include "desktop/app/opener.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "desktop/app/program_search.hpp"
#include "desktop/common/workspace_paths.hpp"
#include "platform/process.hpp"
#include "platform/environment.hpp"
#include "text/ascii_case.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// Upper limit on waiting for an opener that is not done when started.
constexpr std::chrono::seconds kOpenerLimit{15};

// Entries are lower case without the dot, to match lower_extension. The size must equal the list:
// spare slots would be empty strings and match a file that has no extension.
constexpr std::array<std::string_view, 21> kWindowsProgramExtensions = {
    "exe", "com", "bat", "cmd", "ps1", "vbs", "vbe", "js",  "jse", "wsf", "wsh",
    "msi", "msc", "scr", "pif", "lnk", "url", "hta", "cpl", "jar", "reg"};

// Report.EXE gives exe, and a name without an extension gives an empty string.
std::string lower_extension(const fs::path& file) {
    std::string ext = platform::path_to_utf8(file.extension());
    if (!ext.empty()) ext.erase(0, 1);
    return text::ascii_lower(ext);
}

OpenerCommand form(OpenerPlatform platform, std::vector<std::string> args, bool editor = false) {
    if (platform == OpenerPlatform::Linux) return OpenerCommand{"xdg-open", std::move(args), false};
    return OpenerCommand{editor ? "notepad.exe" : "explorer.exe", std::move(args), true};
}

std::vector<OpenerCommand> file_forms(OpenerPlatform platform, const fs::path& file, bool executable) {
    const std::string text = platform::path_to_utf8(file);
    std::vector<OpenerCommand> forms;
    // For /tmp/a.txt Linux opens /tmp, while Windows is asked to mark the file itself.
    if (platform == OpenerPlatform::Linux)
        forms.push_back(form(platform, {platform::path_to_utf8(file.parent_path())}));
    else
        forms.push_back(form(platform, {"/select," + text}));
    if (!executable) forms.push_back(form(platform, {text}));
    // Kept for programs too: Notepad shows a script's text and does not run it.
    if (platform == OpenerPlatform::Windows) forms.push_back(form(platform, {text}, true));
    return forms;
}

bool path_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

}  // namespace

OpenerPlatform current_opener_platform() {
#ifdef _WIN32
    return OpenerPlatform::Windows;
#else
    return OpenerPlatform::Linux;
#endif
}

std::vector<OpenerCommand> opener_commands(OpenerPlatform platform, const fs::path& target, OpenTargetKind kind,
                                           bool executable) {
    if (kind == OpenTargetKind::Folder) return {form(platform, {platform::path_to_utf8(target)})};
    return file_forms(platform, target, executable);
}

bool opens_as_program(OpenerPlatform platform, const fs::path& file) {
    const std::string ext = lower_extension(file);
    if (platform == OpenerPlatform::Windows) return std::ranges::find(kWindowsProgramExtensions, ext) != kWindowsProgramExtensions.end();
    // Matched by name, since a desktop entry can launch a command without carrying an execute bit.
    if (ext == "desktop") return true;
    std::error_code ec;
    const auto perms = fs::status(file, ec).permissions();
    if (ec) return false;
    return (perms & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) != fs::perms::none;
}

bool open_with_system(const OpenerCommand& command) {
    fs::path program = platform::path_from_utf8(command.program);
#ifndef _WIN32
    // Never an opener from the working directory (an empty or "." PATH entry).
    if (!program.has_parent_path()) {
        // A missing opener counts as a failed form, so open_path moves on to the next.
        auto found = find_program_on_path(command.program);
        if (!found) return true;
        program = std::move(*found);
    }
#endif
    platform::ProcessSpec spec = platform::command(program, command.args);
    spec.stdin_mode = platform::Stdio::Null;
    spec.stdout_mode = platform::Stdio::Inherit;
    spec.stderr_mode = platform::Stdio::Inherit;
    if (command.done_when_started) {
        auto child = platform::Process::spawn(spec);
        if (!child) return true;
        // Lets the child outlive this handle; from here on its exit code is not looked at.
        child->detach();
        return false;
    }
    auto run = platform::run_captured(spec, {}, kOpenerLimit);
    return !run || !run->status || !run->status->success();
}

std::expected<void, std::string> open_path(std::string_view path, OpenerPlatform platform, const OpenerRun& run) {
    std::error_code ec;
    const fs::path given = platform::path_from_utf8(path);
    fs::path target = fs::absolute(given, ec);
    if (ec) target = given;
    if (!path_exists(target)) {
        // Goes up one level only: with /a/b/c.txt gone, /a/b is opened if it exists, and /a is not
        // tried.
        target = target.parent_path();
        if (target.empty() || !path_exists(target))
            return std::unexpected(fmt::format("{} is no longer available.", path_label(given)));
    }
    const bool folder = fs::is_directory(target, ec);
    const auto kind = folder ? OpenTargetKind::Folder : OpenTargetKind::File;
    // A folder is ruled out first, because directories normally carry execute bits on Linux.
    const bool executable = !folder && opens_as_program(platform, target);
    for (const OpenerCommand& command : opener_commands(platform, target, kind, executable))
        if (!run(command)) return {};
    return std::unexpected(fmt::format("Finder could not open {}.", path_label(target)));
}

std::expected<void, std::string> open_path(std::string_view path) {
    return open_path(path, current_opener_platform(), open_with_system);
}

}  // namespace desktop
