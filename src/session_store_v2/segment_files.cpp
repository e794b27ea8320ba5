#include <algorithm>
#include <charconv>
#include <system_error>

#include <fmt/format.h>

#include "platform/environment.hpp"
#include "json/utf8.hpp"
#include "session/unsigned_text.hpp"
#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/store_layout.hpp"

namespace session_store_v2 {

namespace {

Error io_from(const std::error_code& ec) { return Error::io(platform::IoError::from_code(ec.value())); }

// The sequence number of a segment file name "<number>.seg", if it is one.
std::optional<std::uint64_t> segment_number(const std::string& name) {
    if (name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    const std::string_view stem(name.data(), dot);
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    if (extension != "seg" || !json::is_valid_utf8(stem)) return std::nullopt;
    return session::parse_unsigned_decimal(stem);
}

}  // namespace

Result<std::vector<SegmentFile>> list_segment_files(const std::filesystem::path& root) {
    const auto dir = root / kSegmentsDir;
    std::vector<SegmentFile> segments;
    if (!exists_with_metadata(dir)) return segments;
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec);
    if (ec) return fail(io_from(ec));
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return fail(io_from(ec));
        if (auto seq = segment_number(it->path().filename().string())) segments.push_back({*seq, it->path()});
    }
    if (ec) return fail(io_from(ec));
    std::stable_sort(segments.begin(), segments.end(),
                     [](const SegmentFile& a, const SegmentFile& b) { return a.seq < b.seq; });
    return segments;
}

Result<void> truncate_segment(const std::filesystem::path& path, std::uint64_t length) {
    if (!is_plain_regular_file(path)) return {};
    auto file = platform::File::open(path, platform::OpenMode::ReadWrite);
    if (!file) return fail(Error::io(file.error()));
    if (auto r = file->truncate(length); !r) return fail(Error::io(r.error()));
    if (auto r = file->sync(); !r) return fail(Error::io(r.error()));
    if (auto r = file->close(); !r) return fail(Error::io(r.error()));
    return {};
}

Result<void> quarantine_segments(std::span<const SegmentFile> segments) {
    for (const auto& segment : segments) {
        const auto& path = segment.path;
        if (!path.has_parent_path()) return fail(Error::session(fmt::format("segment has no parent: {}", path.string())));
        if (!path.has_filename())
            return fail(Error::session(fmt::format("segment has no filename: {}", path.string())));
        if (!is_plain_regular_file(path)) continue;
        const auto dir = path.parent_path();
        const auto name = lossy_utf8(path.filename().string());
        // Anything already under a backup name, a dangling link included, is kept.
        auto taken = [](const std::filesystem::path& p) {
            std::error_code ec;
            return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
        };
        auto backup = dir / platform::path_from_utf8(name + ".bak");
        for (int n = 1; taken(backup); ++n) {
            if (n > 9999)
                return fail(Error::session(
                    fmt::format("failed to quarantine segment {}: exhausted backup suffixes", path.string())));
            backup = dir / platform::path_from_utf8(fmt::format("{}.bak.{}", name, n));
        }
        if (auto r = platform::rename_replace(path, backup); !r)
            return fail(Error::session(fmt::format("failed to quarantine segment {} -> {}: {}", path.string(),
                                                   backup.string(), r.error().message())));
    }
    return {};
}

bool is_integrity_error(const Error& error) {
    switch (error.kind()) {
        case Error::Kind::Json: return true;
        case Error::Kind::Io: {
            const auto kind = error.io_error()->kind();
            return kind == platform::IoError::Kind::InvalidData || kind == platform::IoError::Kind::UnexpectedEof;
        }
        case Error::Kind::Session: {
            std::string text = error.text();
            for (auto& c : text)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            for (std::string_view marker : {"checksum mismatch", "index out of bounds", "index/frame mismatch",
                                            "index references missing frame", "payload integrity mismatch",
                                            "entry sequence is not strictly increasing", "index byte range overflow"})
                if (text.find(marker) != std::string::npos) return true;
            return false;
        }
        default: return false;
    }
}

Error segment_open_error(const std::filesystem::path& path, const platform::IoError& error) {
    return Error::session(fmt::format("failed to open segment {}: {}", path.string(), error.message()));
}

Error frame_seq_overflow_rebuild_error() { return Error::session("frame sequence overflow during rebuild"); }

}  // namespace session_store_v2
