#pragma once

// Showing a file or folder in the system's file manager. A folder is opened; for a file three
// forms are tried in order until one works: reveal it in its folder, open it with its
// default application, open it in the text editor. The forms are the platform's:
//   Linux:   xdg-open on the folder; xdg-open on the file's folder, xdg-open on the file,
//            no editor form.
//   Windows: explorer.exe on the folder; explorer.exe "/select,<file>", explorer.exe on the
//            file, notepad.exe on the file.
// An executable file is never opened with its default application (that would run it), and
// the path is always made absolute, so no form can read it as an option.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

enum class OpenerPlatform { Linux, Windows };
enum class OpenTargetKind { Folder, File };

struct OpenerCommand {
    std::string program;
    std::vector<std::string> args;
    // Explorer's exit code says nothing and Notepad stays open: such a form counts as done once
    // it has started, and is not waited for.
    bool done_when_started = false;
    bool operator==(const OpenerCommand&) const = default;
};

OpenerPlatform current_opener_platform();

// The forms tried, in order, for an absolute target.
std::vector<OpenerCommand> opener_commands(OpenerPlatform platform, const std::filesystem::path& target,
                                           OpenTargetKind kind, bool executable);

// Whether the file would run as a program when opened: an executable bit or a .desktop entry
// on Linux, a program or script extension on Windows.
bool opens_as_program(OpenerPlatform platform, const std::filesystem::path& file);

// Runs one form; true when it failed (could not start, could not be waited for, or ended with
// an exit code other than 0).
using OpenerRun = std::function<bool(const OpenerCommand&)>;
bool open_with_system(const OpenerCommand& command);

// Opens `path`, or its folder when the path is gone but the folder is not. Errors: "{} is no
// longer available." (the path's label) and "Finder could not open {}." (the target's label).
std::expected<void, std::string> open_path(std::string_view path, OpenerPlatform platform, const OpenerRun& run);
std::expected<void, std::string> open_path(std::string_view path);

}  // namespace desktop
