/*
 * Finds, shortens and sets aside the segment files of a store, and sorts errors into damaged data
 * and other failures. list_segment_files gives the segments in number order, and
 * quarantine_segments takes such entries and renames the files within their directory. A renamed
 * file no longer ends in ".seg", so the next listing passes over it. Missing or non-regular files
 * are skipped by the changing functions, not reported.
 */
#include <algorithm>
#include <charconv>
#include <system_error>

#include <fmt/format.h>

#include "platform/environment.hpp"
#include "text/utf8.hpp"
#include "session/unsigned_text.hpp"
#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/store_layout.hpp"
#include "platform/file_status.hpp"

namespace session_store_v2 {

namespace {

// The sequence number of a segment file name "<number>.seg", if it is one.
std::optional<std::uint64_t> segment_number(const std::string& name) {
    // Splits at the last dot: "12.seg" gives 12, while "12.seg.bak" has the extension "bak" and
    // ".seg" has no stem, so both are refused.
    if (name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    const std::string_view stem(name.data(), dot);
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    if (extension != "seg" || !text::is_valid_utf8(stem)) return std::nullopt;
    return session::parse_unsigned_decimal(stem);
}

}  // namespace

error::Result<std::vector<SegmentFile>> list_segment_files(const std::filesystem::path& root) {
    const auto dir = root / kSegmentsDir;
    std::vector<SegmentFile> segments;
    // A store without a segments directory has no segments; that is an empty list, not an error.
    if (!exists_with_metadata(dir)) return segments;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) return error::fail(error::from_error_code(ec, dir));
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return error::fail(error::from_error_code(ec, dir));
        if (auto seq = segment_number(platform::path_to_utf8(it->path().filename()))) segments.push_back({*seq, it->path()});
    }
    // A failed increment turns the iterator into the end iterator, which stops the loop before the
    // check inside it runs. Without this check a partial listing would pass as complete.
    if (ec) return error::fail(error::from_error_code(ec, dir));
    // Ordered by number, not by name, so 10.seg comes after 9.seg. Files with equal numbers keep
    // the order in which the directory gave them.
    std::stable_sort(segments.begin(), segments.end(),
                     [](const SegmentFile& a, const SegmentFile& b) { return a.seq < b.seq; });
    return segments;
}

error::Result<void> truncate_segment(const std::filesystem::path& path, std::uint64_t length) {
    if (!is_plain_regular_file(path)) return {};
    auto file = platform::File::open(path, platform::OpenMode::ReadWrite);
    if (!file) return error::fail(error::Error::io(file.error()));
    if (auto r = file->truncate(length); !r) return error::fail(error::Error::io(r.error()));
    // The new length is synced before success is returned, and close is checked too, so a late
    // write error still reaches the caller.
    if (auto r = file->sync(); !r) return error::fail(error::Error::io(r.error()));
    if (auto r = file->close(); !r) return error::fail(error::Error::io(r.error()));
    return {};
}

// Works through the list in order and stops at the first failure; segments renamed before that
// stay renamed.
error::Result<void> quarantine_segments(std::span<const SegmentFile> segments) {
    for (const auto& segment : segments) {
        const auto& path = segment.path;
        if (!path.has_parent_path()) return error::fail(error::Error::session(fmt::format("segment has no parent: {}", platform::path_to_utf8(path))));
        if (!path.has_filename())
            return error::fail(error::Error::session(fmt::format("segment has no filename: {}", platform::path_to_utf8(path))));
        if (!is_plain_regular_file(path)) continue;
        const auto dir = path.parent_path();
        const auto name = text::lossy_utf8(platform::path_to_utf8(path.filename()));
        // Anything already under a backup name, a dangling link included, is kept.
        auto taken = [](const std::filesystem::path& p) { return platform::exists_or_is_link(p); };
        auto backup = dir / platform::path_from_utf8(name + ".bak");
        // For "3.seg" the names tried are "3.seg.bak", then "3.seg.bak.1" up to "3.seg.bak.9999";
        // only when that last one is taken too does the search give up.
        for (int n = 1; taken(backup); ++n) {
            if (n > 9999)
                return error::fail(error::Error::session(
                    fmt::format("failed to quarantine segment {}: exhausted backup suffixes", platform::path_to_utf8(path))));
            backup = dir / platform::path_from_utf8(fmt::format("{}.bak.{}", name, n));
        }
        // This rename can replace its target, which is why a free name is looked for first.
        if (auto r = platform::rename_replace(path, backup); !r)
            return error::fail(error::Error::session(fmt::format("failed to quarantine segment {} -> {}: {}", platform::path_to_utf8(path),
                                                   platform::path_to_utf8(backup), r.error().message())));
    }
    return {};
}

// Tells damaged content from trouble in reaching it. A JSON error counts as damage, and so do the
// two I/O kinds that the line reader itself produces: invalid data (bad UTF-8 or a line over the
// limit) and an early end of the file. Other I/O errors do not.
bool is_integrity_error(const error::Error& error) {
    switch (error.kind()) {
        case error::Error::Kind::Json: return true;
        case error::Error::Kind::Io: {
            const auto kind = error.io_error()->kind();
            return kind == error::IoError::Kind::InvalidData || kind == error::IoError::Kind::UnexpectedEof;
        }
        default: return error.is_damaged_data();
    }
}

// The result is a session error, no longer an I/O one, so is_integrity_error judges it by its
// default branch.
error::Error segment_open_error(const std::filesystem::path& path, const error::IoError& error) {
    return error::Error::session(fmt::format("failed to open segment {}: {}", platform::path_to_utf8(path), error.message()));
}

error::Error frame_seq_overflow_rebuild_error() { return error::Error::session("frame sequence overflow during rebuild"); }

}  // namespace session_store_v2
