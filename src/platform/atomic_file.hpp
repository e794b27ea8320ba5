#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "error/io_error.hpp"
#include "platform/file.hpp"

namespace platform {

// The steps of an atomic replace, in order.
enum class AtomicStep { Create, Write, Sync, Close, Replace };

// A test seam: asked after each step's own work is done (for Replace: in place of the
// rename); an error it returns fails that step, so every clean-up path can be exercised.
using AtomicSeam = std::function<std::expected<void, error::IoError>(AtomicStep)>;

struct AtomicFileOptions {
    unsigned mode_bits = 0644;  // permissions of the new file (POSIX)
    // The new file takes the permissions of the target it replaces, when there is one.
    bool keep_target_permissions = false;
    // A fixed name for the temporary file (on the target's file system) instead of a
    // unique one beside the target; whatever sits under that name is removed first.
    std::optional<std::filesystem::path> temp_path{};
    AtomicSeam seam{};
};

// Which step failed, and how.
struct AtomicFailure {
    AtomicStep step;
    error::IoError error;
};

// A file that replaces `target` in one step when committed: the bytes go to a temporary
// file, which commit() flushes to stable storage, closes and renames over the target,
// then syncs the folder. Until the rename succeeds the target keeps its old content;
// on every failure, and when the object goes away uncommitted, the temporary file is
// removed. Not thread-safe; one writer per object.
class AtomicFile {
public:
    static std::expected<AtomicFile, error::IoError> create(std::filesystem::path target, AtomicFileOptions options = {});

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&& other) noexcept;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Appends `bytes` to the temporary file. After a failure the object is spent: the
    // temporary file is gone and later calls fail.
    std::expected<void, error::IoError> write(std::string_view bytes);
    // Sync, close, rename over the target, sync the folder (best effort). Once only.
    std::expected<void, AtomicFailure> commit();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temp_path() const { return temp_path_; }

private:
    AtomicFile(std::filesystem::path target, TempFile temp, AtomicSeam seam);
    std::expected<void, error::IoError> check(AtomicStep step) const;
    void abandon();

    std::filesystem::path target_;
    std::filesystem::path temp_path_;
    File file_;
    AtomicSeam seam_;
    bool pending_ = false;  // the temporary file exists and is ours to remove
};

// Replaces `target` with `bytes` through an AtomicFile: on any failure the target keeps
// its old content and no temporary file is left.
std::expected<void, error::IoError> replace_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                            AtomicFileOptions options = {});

}  // namespace platform
