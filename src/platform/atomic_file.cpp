/*
 * Replaces a file by filling a temporary one and renaming it over the target. create makes the
 * temporary file, write appends to it, and commit syncs, closes and renames it, in that order.
 * While pending_ is true the object owes a clean-up, which abandon carries out once, whether
 * called by a failed step, a move assignment or the destructor. check lets the optional seam turn
 * a step that succeeded into a failed one.
 */
#include "platform/atomic_file.hpp"

#include <system_error>
#include <utility>

#include "platform/file_internal.hpp"
#include "platform/stale_temps.hpp"
#include "platform/file_status.hpp"

namespace platform {

namespace {

std::expected<TempFile, error::IoError> create_fixed_temp(const std::filesystem::path& path, unsigned mode_bits) {
    std::error_code ec;
    // Created anew, never through a link or a file left under the name.
    if (exists_or_is_link(path) && !std::filesystem::remove(path, ec) && ec)
        return std::unexpected(error::IoError::from_error_code(ec).at(path));
    auto file = File::open(path, OpenMode::CreateNew, mode_bits);
    if (!file) return std::unexpected(file.error());
    return TempFile{std::move(*file), path};
}

// Best effort: with no regular file at `from`, or on an error, `to` keeps the mode it was created
// with.
void copy_permissions(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code ec;
    const auto status = std::filesystem::status(from, ec);
    if (!ec && std::filesystem::is_regular_file(status))
        std::filesystem::permissions(to, status.permissions() & std::filesystem::perms::mask, ec);
}

}  // namespace

std::expected<AtomicFile, error::IoError> AtomicFile::create(std::filesystem::path target, AtomicFileOptions options) {
    auto temp = options.temp_path ? create_fixed_temp(*options.temp_path, options.mode_bits)
                                  : create_temp_beside(target, options.mode_bits);
    if (!temp) return std::unexpected(temp.error());
    // Done before target is moved into the AtomicFile, while its path can still be read.
    if (options.keep_target_permissions) copy_permissions(target, temp->path);
    AtomicFile file(std::move(target), std::move(*temp), std::move(options.seam));
    if (auto r = file.check(AtomicStep::Create); !r) {
        file.abandon();
        return std::unexpected(r.error());
    }
    return file;
}

AtomicFile::AtomicFile(std::filesystem::path target, TempFile temp, AtomicSeam seam)
    : target_(std::move(target)),
      temp_path_(std::move(temp.path)),
      file_(std::move(temp.file)),
      seam_(std::move(seam)),
      pending_(true) {}

// The source gives up pending_, or its destructor would remove the temporary file the new object
// now owns.
AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)),
      temp_path_(std::move(other.temp_path_)),
      file_(std::move(other.file_)),
      seam_(std::move(other.seam_)),
      pending_(std::exchange(other.pending_, false)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is dropped uncommitted; the self-assignment test keeps that from
        // destroying the very file being assigned.
        abandon();
        target_ = std::move(other.target_);
        temp_path_ = std::move(other.temp_path_);
        file_ = std::move(other.file_);
        seam_ = std::move(other.seam_);
        pending_ = std::exchange(other.pending_, false);
    }
    return *this;
}

AtomicFile::~AtomicFile() { abandon(); }

std::expected<void, error::IoError> AtomicFile::check(AtomicStep step) const {
    if (seam_) return seam_(step);
    return {};
}

void AtomicFile::abandon() {
    if (!pending_) return;
    // Cleared first so that a second call does nothing. The close precedes the removal because
    // Windows generally refuses to delete an open file.
    pending_ = false;
    (void)file_.close();
    std::error_code ignored;
    std::filesystem::remove(temp_path_, ignored);
}

std::expected<void, error::IoError> AtomicFile::write(std::string_view bytes) {
    if (!pending_) return std::unexpected(error::IoError::described("the temporary file is already closed"));
    auto r = file_.write_all(bytes);
    if (r) r = check(AtomicStep::Write);
    if (!r) abandon();
    return r;
}

std::expected<void, AtomicFailure> AtomicFile::commit() {
    if (!pending_)
        return std::unexpected(
            AtomicFailure{AtomicStep::Write, error::IoError::described("the temporary file is already closed")});
    // The operation has already run when its result arrives as r; the seam is asked only if it
    // succeeded, and either failure removes the temporary file.
    auto step = [&](AtomicStep which, std::expected<void, error::IoError> r) -> std::expected<void, AtomicFailure> {
        if (r) r = check(which);
        if (r) return {};
        abandon();
        return std::unexpected(AtomicFailure{which, std::move(r.error())});
    };
    // Durability: the data reach the disk before the rename makes them the target.
    if (auto r = step(AtomicStep::Sync, file_.sync()); !r) return r;
    if (auto r = step(AtomicStep::Close, file_.close()); !r) return r;
    // Asked before the rename, so a failure injected here leaves the target as it was.
    if (auto r = check(AtomicStep::Replace); !r) {
        abandon();
        return std::unexpected(AtomicFailure{AtomicStep::Replace, std::move(r.error())});
    }
    if (auto r = rename_replace(temp_path_, target_); !r) {
        abandon();
        return std::unexpected(AtomicFailure{AtomicStep::Replace, std::move(r.error())});
    }
    // The temporary name is gone now; with pending_ still set the destructor would remove whatever
    // later took that name.
    pending_ = false;
    sync_directory(target_.parent_path());
    return {};
}

std::expected<void, error::IoError> replace_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                                            AtomicFileOptions options) {
    // Copies that killed replaces left beside the target, once no live one can own them.
    if (!options.temp_path) remove_stale_temps(target, std::chrono::seconds{60});
    auto file = AtomicFile::create(target, std::move(options));
    if (!file) return std::unexpected(file.error());
    if (auto r = file->write(bytes); !r) return r;
    // The caller gets the error alone; which step failed is dropped.
    if (auto r = file->commit(); !r) return std::unexpected(std::move(r.error().error));
    return {};
}

}  // namespace platform
