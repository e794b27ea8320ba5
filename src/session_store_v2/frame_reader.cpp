/*
 * Reads the offset index and, through its entries, single frames out of the segment files. The
 * index loader turns lines into entries in file order and stops at the first one it cannot parse.
 * The frame reader works through a cache supplied by the caller, which carries the open segment,
 * its length, the buffer and the JSON document from call to call, so entries grouped by segment
 * open each file once. An absent file is not an error in either: it gives an empty index or an
 * empty optional.
 */
#include <system_error>

#include <fmt/format.h>

#include "text/utf8.hpp"
#include "platform/environment.hpp"
#include "session_store_v2/line_reader.hpp"
#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/store_layout.hpp"

namespace session_store_v2 {

using session_store_v2::BufferedReader;

namespace {

// A line without its trailing run of "\n" and then its trailing run of "\r".
std::string_view strip_line_end(std::string_view line) {
    while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

error::Result<std::vector<OffsetIndexEntry>> SessionStoreV2::load_offset_index(const std::filesystem::path& root) {
    const auto path = session_store_v2::offsets_path(root);
    std::vector<OffsetIndexEntry> entries;
    if (!session_store_v2::exists_with_metadata(path)) return entries;
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return error::fail(error::Error::io(file.error()));
    BufferedReader reader(*file);
    std::string line;
    json::Document doc;
    for (;;) {
        line.clear();
        auto n = session_store_v2::read_line_limited(reader, line);
        if (!n) return error::fail(error::Error::io(n.error()));
        // Zero bytes means the end of the file; a blank line still counts its line ending and so
        // does not stop the loop.
        if (*n == 0) break;
        if (text::is_blank(line)) continue;
        auto entry = OffsetIndexEntry::from_json_str(strip_line_end(line), doc);
        if (!entry) return error::fail(error::Error::json(entry.error()));
        entries.push_back(std::move(*entry));
    }
    return entries;
}

error::Result<std::optional<SegmentFrame>> SessionStoreV2::read_frame(SegmentHandleCache& cache,
                                                                const OffsetIndexEntry& entry) const {
    const auto path = session_store_v2::segment_path(cache.root_, entry.segment_seq);
    if (cache.segment_ != entry.segment_seq) {
        // Noted before the file is looked for, so that an absent segment is remembered too and
        // further entries of it return empty at once.
        cache.segment_ = entry.segment_seq;
        if (!session_store_v2::exists_with_metadata(path)) {
            // Drops the handle of the previous segment, which would otherwise be read in place of
            // the absent one.
            cache.handle_.reset();
        } else {
            auto file = platform::File::open(path, platform::OpenMode::Read);
            auto length = file ? file->size() : std::unexpected(file.error());
            if (!length) {
                // Forgets the segment after a failed open, so the next call tries again instead of
                // using the handle still held from an earlier segment.
                cache.segment_.reset();
                return error::fail(error::Error::io(length.error()));
            }
            cache.handle_ = std::move(*file);
            cache.length_ = *length;
        }
    }
    if (!cache.handle_) return std::optional<SegmentFrame>{};
    // Without this test a huge offset plus length could wrap to a small end and pass the bounds
    // check below.
    if (entry.byte_offset > UINT64_MAX - entry.byte_length) return error::fail(error::Error::damaged_session("index byte range overflow"));
    const std::uint64_t end = entry.byte_offset + entry.byte_length;
    // The length is the one measured when the segment was opened. An end equal to it is valid:
    // that is the last frame of the file.
    if (end > cache.length_)
        return error::fail(error::Error::damaged_session(
            fmt::format("index out of bounds for segment {}: end={} len={}", platform::path_to_utf8(path), end, cache.length_)));
    if (auto r = cache.handle_->seek(entry.byte_offset); !r) return error::fail(error::Error::io(r.error()));
    const std::uint64_t limit = std::max(session_store_v2::kMaxLineBytes, cache.limit_);
    // Tested before the buffer is sized, so the length in an index line cannot demand more memory
    // than the larger of the two limits.
    if (entry.byte_length > limit)
        return error::fail(error::Error::session(fmt::format("frame byte length {} exceeds limit", entry.byte_length)));
    cache.buffer_.assign(static_cast<std::size_t>(entry.byte_length), '\0');
    if (auto r = session_store_v2::read_exact(*cache.handle_, cache.buffer_.data(), cache.buffer_.size()); !r)
        return error::fail(error::Error::io(r.error()));
    std::string_view bytes = cache.buffer_;
    // The indexed length includes the frame's line ending, which is not part of the JSON.
    if (!bytes.empty() && bytes.back() == '\n') bytes.remove_suffix(1);
    auto frame = SegmentFrame::from_json_str(bytes, cache.doc_);
    if (!frame) return error::fail(error::Error::json(frame.error()));
    return std::optional<SegmentFrame>(std::move(*frame));
}

}  // namespace session_store_v2
