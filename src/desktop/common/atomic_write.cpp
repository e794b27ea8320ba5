/*
 * Swaps a file's whole content in one step: the bytes go to a temporary file beside the target,
 * and the commit then renames it into place. The path check and folder creation come first, so a
 * failure there happens before any temporary file exists. Each error comes back as text naming the
 * step and the path.
 */
#include "platform/file.hpp"
#include "desktop/common/atomic_write.hpp"

#include <fmt/format.h>

#include "desktop/common/path_text.hpp"

namespace desktop::settings {

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                       platform::AtomicSeam seam) {
    // Turns away "", "/" and paths ending in a separator, which name no file to replace.
    if (!target.has_relative_path() || !target.has_filename())
        return std::unexpected(fmt::format("{} has no parent directory", path_text(target)));
    // A bare file name lives in the current directory.
    const auto parent = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    if (auto made = platform::create_private_directories(parent); !made)
        return std::unexpected(fmt::format("create {}: {}", path_text(parent), made.error().message()));

    // Staying in the target's folder keeps both names on one file system, which a replacing rename
    // needs; "a.json" gives ".tmp_a.json".
    const auto temp = parent / (".tmp_" + path_text(target.filename()));
    platform::AtomicFileOptions options;
    options.temp_path = temp;
    // New files are the user's alone; a replaced file keeps the mode it had.
    options.mode_bits = 0600;
    options.keep_target_permissions = true;
    options.seam = std::move(seam);
    auto write_failed = [&](const error::IoError& e) {
        return std::unexpected(fmt::format("write {}: {}", path_text(temp), e.message()));
    };
    auto file = platform::AtomicFile::create(target, std::move(options));
    if (!file) return write_failed(file.error());
    if (auto written = file->write(bytes); !written) return write_failed(written.error());
    auto committed = file->commit();
    if (!committed) {
        // A commit can fail before its Replace step, while only the temporary file is concerned,
        // so that case reads as a write failure.
        if (committed.error().step != platform::AtomicStep::Replace) return write_failed(committed.error().error);
        return std::unexpected(fmt::format("rename {} to {}: {}", path_text(temp), path_text(target),
                                           committed.error().error.message()));
    }
    return {};
}

}  // namespace desktop::settings
