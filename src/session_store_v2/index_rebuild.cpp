/*
 * Rebuilds the offset index from the segment files, together with the store's chain hash, byte
 * total and last-entry fields. One scanner walks the segments in listed order and hands each good
 * frame to a buffered writer, which fills a temporary file. The first damage ends the walk, and
 * with repair enabled the data behind it is also taken out of the store. The new index replaces
 * the old one only after the walk, so an error before that leaves the old file in place, though
 * the store's fields have already been reset. The write positions are set up again at the end.
 */
#include <system_error>

#include <fmt/format.h>

#include "text/utf8.hpp"
#include "platform/environment.hpp"
#include "json/writer.hpp"
#include "platform/atomic_file.hpp"
#include "session_store_v2/line_reader.hpp"
#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/store_layout.hpp"

namespace session_store_v2 {

namespace {

using session_store_v2::saturating_add;
using session_store_v2::SegmentFile;

// The new index, written through an 8 KiB buffer into its temporary file.
class IndexWriter {
public:
    explicit IndexWriter(platform::AtomicFile file) : file_(std::move(file)) {}

    // The buffer is tested after a line is added, so it may exceed the limit by part of a line.
    // Lines still buffered reach the file only through finish().
    error::Result<void> add(const OffsetIndexEntry& entry) {
        json::Writer w(buffer_);
        entry.serialize(w);
        buffer_ += '\n';
        if (buffer_.size() >= kBufferSize) return flush();
        return {};
    }

    // Writes what is buffered and puts the new index in place of the old one.
    error::Result<void> finish() {
        // Must come before the commit, or the last lines would be absent from the index put in
        // place.
        if (auto r = flush(); !r) return r;
        if (auto r = file_.commit(); !r) return error::fail(error::Error::io(r.error().error));
        return {};
    }

private:
    static constexpr std::size_t kBufferSize = 8192;

    error::Result<void> flush() {
        if (auto r = file_.write(buffer_); !r) return error::fail(error::Error::io(r.error()));
        buffer_.clear();
        return {};
    }

    platform::AtomicFile file_;
    std::string buffer_;
};

// The temporary index has a fixed name in the store's tmp folder.
error::Result<IndexWriter> create_temp_index(const std::filesystem::path& temp, const std::filesystem::path& index) {
    // The folder has to exist before the temporary file can be created in it.
    if (auto r = session_store_v2::ensure_dir(temp.parent_path()); !r) return error::fail(error::Error::io(r.error()));
    auto file = platform::AtomicFile::create(index, {.temp_path = temp});
    if (!file) return error::fail(error::Error::io(file.error()));
    return IndexWriter(std::move(*file));
}

// Used for parsing only; the indexed length and checksum cover the line with its ending.
std::string_view frame_text(std::string_view line) {
    while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// What scanning one segment ended with.
struct SegmentScan {
    bool damaged = false;
    // Where the first unaccepted line starts, which is also the length of the part worth keeping.
    // It has a meaning only when `damaged` is set.
    std::uint64_t damage_offset = 0;
};

// Scans the frames of one segment, indexing each good one, until its end or the
// first damaged frame.
class SegmentScanner {
public:
    // The last entry number and the count belong to the caller because they run on across
    // segments: entry numbers must keep rising over a segment boundary, while frame numbers start
    // at 1 again in each.
    SegmentScanner(SessionStoreV2& store, IndexWriter& writer, std::uint64_t& previous, std::uint64_t& count)
        : store_(store), writer_(writer), previous_(previous), count_(count) {}

    // Ends in one of three ways: the segment is read through, damage is reported with its offset,
    // or an error stops the whole rebuild.
    error::Result<SegmentScan> scan(const SegmentFile& segment) {
        auto file = platform::File::open(segment.path, platform::OpenMode::Read);
        if (!file) return error::fail(error::Error::io(file.error()));
        session_store_v2::BufferedReader reader(*file);
        std::uint64_t offset = 0;
        std::uint64_t expected = 1;
        std::uint64_t line_number = 0;
        std::string line;
        for (;;) {
            line.clear();
            auto read = session_store_v2::read_line_limited(reader, line);
            if (!read) {
                // The failed line has not been counted yet, hence the 1 added in the message.
                if (read.error().kind() == error::IoError::Kind::InvalidData)
                    return error::fail(error::Error::session(
                        fmt::format("failed to read segment frame while rebuilding index: segment={} line={}: {}",
                                    platform::path_to_utf8(segment.path), saturating_add(line_number, 1), read.error().message())));
                return error::fail(error::Error::io(read.error()));
            }
            if (*read == 0) return SegmentScan{};
            std::uint64_t n = *read;
            line_number = saturating_add(line_number, 1);
            if (text::is_blank(line)) {
                // Blank lines take no frame number but do take up bytes. After a 100-byte frame
                // and a lone "\n", the next frame is indexed at offset 101.
                offset = saturating_add(offset, n);
                continue;
            }
            const bool lacks_newline = line.back() != '\n';
            auto frame = SegmentFrame::from_json_str(frame_text(line), doc_);
            if (!frame) {
                // An unparsable line counts as damage only when nothing follows it, as after a
                // write that was cut short. With more bytes behind it, or when that cannot be
                // determined, the rebuild fails, so that repair does not cut away the lines that
                // follow.
                auto left = reader.has_bytes_left();
                if (left && !*left) return SegmentScan{true, offset};
                return error::fail(error::Error::session(
                    fmt::format("failed to parse segment frame while rebuilding index: segment={} line={}: {}",
                                platform::path_to_utf8(segment.path), line_number, frame.error().to_string())));
            }
            if (lacks_newline) {
                // Without repair a final line that lacks its "\n" may still be being
                // written by the agent: it is left out and its bytes are left alone.
                if (!store_.may_modify(segment.path)) return SegmentScan{true, offset};
                // The file is completed first, then the line and its length are brought into step,
                // so the indexed range and checksum include the added byte: 99 bytes become 100.
                if (auto r = append_newline(segment.path); !r) return error::fail(r.error());
                line += '\n';
                n = saturating_add(n, 1);
            }
            // Frame numbers must have no gaps, whereas entry numbers need only rise: after entry
            // 7, a frame with 9 is accepted and one with 7 counts as damage.
            if (frame->segment_seq != segment.seq || frame->frame_seq != expected || frame->entry_seq <= previous_)
                return SegmentScan{true, offset};
            if (auto r = index_frame(*frame, expected, offset, line); !r) return error::fail(r.error());
            // Reaches zero only by wrapping past the largest 64-bit value, after which no valid
            // frame number is left.
            if (++expected == 0) return error::fail(session_store_v2::frame_seq_overflow_rebuild_error());
            count_ = saturating_add(count_, 1);
            offset = saturating_add(offset, n);
            previous_ = frame->entry_seq;
            // A line without "\n" was the last of the file; the reader must not
            // come back for the "\n" just appended.
            if (lacks_newline) return SegmentScan{};
        }
    }

private:
    static error::Result<void> append_newline(const std::filesystem::path& path) {
        auto file = platform::File::open(path, platform::OpenMode::Append);
        if (!file) return error::fail(error::Error::io(file.error()));
        if (auto r = file->write_all("\n"); !r) return error::fail(error::Error::io(r.error()));
        // Closing is checked as well, since a write error may show up only then.
        if (auto r = file->close(); !r) return error::fail(error::Error::io(r.error()));
        return {};
    }

    // Writes the index line first and updates the store's totals afterwards, so a failed write
    // leaves them without this frame.
    error::Result<void> index_frame(const SegmentFrame& frame, std::uint64_t frame_seq, std::uint64_t offset,
                             std::string_view line) {
        OffsetIndexEntry entry{
            .schema = std::string(OffsetIndexEntry::kSchema),
            .entry_seq = frame.entry_seq,
            .entry_id = frame.entry_id,
            .segment_seq = frame.segment_seq,
            .frame_seq = frame_seq,
            .byte_offset = offset,
            .byte_length = line.size(),
            .crc32c = session_store_v2::crc32c_hex(line),
            .state = std::string(OffsetIndexEntry::kActive),
        };
        if (auto r = writer_.add(entry); !r) return r;
        // Each step hashes the previous chain text followed by this frame's payload hash, so the
        // result depends on the order of the frames as well as on their content.
        store_.chain_hash = session_store_v2::chain_hash(store_.chain_hash, frame.payload_sha256);
        store_.total_bytes = saturating_add(store_.total_bytes, entry.byte_length);
        store_.last_entry_id = frame.entry_id;
        // Moved out last, once the entry has been written and its length added to the total.
        store_.last_crc32c = std::move(entry.crc32c);
        return {};
    }

    SessionStoreV2& store_;
    IndexWriter& writer_;
    std::uint64_t& previous_;
    std::uint64_t& count_;
    json::Document doc_;
};

}  // namespace

error::Result<std::uint64_t> SessionStoreV2::rebuild_offset_index() {
    const auto temp = root / session_store_v2::kTmpDir / session_store_v2::kRebuildTmpFile;
    const auto index = session_store_v2::offsets_path(root);
    // Created before the fields below are reset, so a failure here leaves the store object as it
    // was.
    auto writer = create_temp_index(temp, index);
    if (!writer) return error::fail(writer.error());
    // These are the values of an empty store, and they stay if no frame is indexed.
    chain_hash = session_store_v2::kZeroChainHash;
    total_bytes = 0;
    last_entry_id.reset();
    last_crc32c = session_store_v2::kZeroCrc;

    auto segments = session_store_v2::list_segment_files(root);
    if (!segments) return error::fail(segments.error());
    std::uint64_t previous = 0;
    std::uint64_t count = 0;
    // A single scanner serves all segments, carrying the last entry number from one to the next.
    SegmentScanner scanner(*this, *writer, previous, count);
    for (std::size_t i = 0; i < segments->size(); ++i) {
        const auto& segment = (*segments)[i];
        auto scan = scanner.scan(segment);
        if (!scan) return error::fail(scan.error());
        if (!scan->damaged) continue;
        // Repair cuts the damaged frame and everything after it out of the store;
        // without it the index simply ends before the damage.
        if (may_modify(segment.path)) {
            // Cuts the file where the good frames end: after two of 100 bytes each, it is
            // shortened to 200. The segment stays in the store with those two indexed.
            if (auto r = session_store_v2::truncate_segment(segment.path, scan->damage_offset); !r) return error::fail(r.error());
        }
        if (repair) {
            // Takes the segments after the damaged one; the span is empty when the damage is in
            // the last.
            auto later = std::span<const SegmentFile>(*segments).subspan(i + 1);
            if (auto r = session_store_v2::quarantine_segments(later); !r) return error::fail(r.error());
        }
        // Later segments are not scanned even without repair, because indexing them would leave a
        // gap in the sequence.
        break;
    }
    if (auto r = writer->finish(); !r) return error::fail(r.error());

    // The positions go back to those of a fresh store before bootstrap_index runs. That call comes
    // after finish(), when the rebuilt index is already under its final name.
    active_segment_seq = 1;
    next_frame_seq = 1;
    next_entry_seq = 1;
    active_segment_bytes = 0;
    if (auto r = bootstrap_index(); !r) return error::fail(r.error());
    // The number of frames indexed; blank lines and anything from the damage onward are not
    // counted.
    return count;
}

}  // namespace session_store_v2
