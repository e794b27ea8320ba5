#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "json/document.hpp"
#include "platform/file.hpp"
#include "error/error.hpp"
#include "session/session.hpp"
#include "session/v2_open_mode.hpp"
#include "session_store_v2/checksums.hpp"
#include "session_store_v2/offset_index_entry.hpp"
#include "session_store_v2/segment_frame.hpp"

namespace session_store_v2 {

// How an open may change the files of a store that the agent owns.
struct V2OpenOptions {
    // Off (every snapshot and preview path): segment files are never shortened,
    // extended or renamed; bytes after the last indexed frame are ignored, a frame
    // without its line end counts as not yet written, and a rebuilt index covers the
    // good frames only. On: the active segment is cut back to the last indexed frame,
    // a missing final "\n" is appended and damaged segments are cut and moved aside.
    // Either way only plain regular files are ever changed (never a link).
    bool repair = false;
    // On (the normal case): a sound store is opened with one read of every frame that
    // serves the bootstrap and the validation both. Off: the two read the frames one
    // after the other, as an open does anyway once a fault is found. Same results.
    bool one_pass = true;
    // Threads of the one-pass read of the index and of the frames, the caller's
    // included; 0: chosen from the processors and the size of the store.
    std::size_t pass_workers = 0;
};

class SegmentHandleCache;

// A frame the index listed before this open that a rebuild of the index left out
// because it (or a frame before it) was damaged.
struct DroppedFrame {
    std::uint64_t entry_seq = 0;
    std::string entry_id;
    // What was found wrong with the index or its frames, as displayed.
    std::string reason;
    bool operator==(const DroppedFrame&) const = default;
};

// An opened segmented session store: a plain value that holds no open file and no
// copy of the offset index. Not shared between threads.
struct SessionStoreV2 {
    static constexpr std::uint64_t kFrameByteLimit = 67'108'864;

    std::filesystem::path root;
    std::string chain_hash{session_store_v2::kZeroChainHash};
    std::string last_crc32c{session_store_v2::kZeroCrc};
    std::optional<std::string> last_entry_id;
    std::uint64_t frame_byte_limit = kFrameByteLimit;
    std::uint64_t active_segment_seq = 1;
    std::uint64_t next_frame_seq = 1;
    std::uint64_t next_entry_seq = 1;
    std::uint64_t active_segment_bytes = 0;
    std::uint64_t total_bytes = 0;
    bool repair = false;
    // Set by `open`: the frames that its rebuilds removed from the index, in index order.
    std::vector<DroppedFrame> dropped_frames;

    // Creates the store's subdirectories, bootstraps from index/offsets.jsonl and
    // validates every indexed frame, rebuilding the index from the segments when it
    // is damaged or stale (at most three rebuilds). Two opens of one store in this
    // process run one after the other. Fails with the last error met; a failed open
    // may already have replaced the index (and, with `repair`, changed segments).
    static error::Result<SessionStoreV2> open(const std::filesystem::path& root, V2OpenOptions options = {});

    // Sets the fields from the offset index and the chain hash over every indexed
    // frame. With `repair` it cuts the active segment back to the last indexed frame.
    error::Result<void> bootstrap_index();
    // The bootstrap's steps that read no frame: the fields from the last of `entries`
    // (the offset index) and, with `repair`, the cut of the active segment. An empty
    // index also resets the chain hash and total, which a non-empty one leaves alone.
    error::Result<void> bootstrap_from_last_line(const std::vector<OffsetIndexEntry>& entries);

    // Checks order, bounds, checksums, frame/index agreement, payload digests, unique
    // ids and closed, acyclic parent links of every indexed frame. Changes nothing.
    error::Result<void> validate_integrity() const;

    // Whether the segments hold data (some segment file is not empty); Io errors only.
    static error::Result<bool> index_is_stale(const std::filesystem::path& root);

    // Every line of index/offsets.jsonl in file order; an absent file gives none.
    static error::Result<std::vector<OffsetIndexEntry>> load_offset_index(const std::filesystem::path& root);

    // The frame at `entry`'s byte range, read through `cache`; nullopt when the
    // segment file does not exist. Compares nothing with `entry`.
    error::Result<std::optional<SegmentFrame>> read_frame(SegmentHandleCache& cache, const OffsetIndexEntry& entry) const;

    // Rewrites index/offsets.jsonl from the segment files (atomically, through
    // tmp/offsets.rebuild.tmp) and bootstraps again; gives the number of lines written.
    error::Result<std::uint64_t> rebuild_offset_index();

    // Loads the entries of `mode` (Full: every indexed frame; Tail: the last lines of
    // the index; ActivePath: the chain from `last_entry_id` back to its root, root
    // first) into a session with `header`. Payloads that are not an entry of the
    // frame's id are listed as corrupted entries, numbered by entrySeq. Reads only.
    error::Result<session::LoadedSession> read_active_path(session::SessionHeader header, session::V2OpenMode mode) const;

    // Whether this open may change the file at `path`: repair is on and the path
    // itself is a regular file.
    bool may_modify(const std::filesystem::path& path) const;
};

// The one open segment of a pass over a store. A pass starts with a fresh cache;
// after a read has failed it is not used again.
class SegmentHandleCache {
public:
    explicit SegmentHandleCache(const SessionStoreV2& store) : root_(store.root), limit_(store.frame_byte_limit) {}

private:
    friend struct SessionStoreV2;
    std::filesystem::path root_;
    std::uint64_t limit_;
    std::optional<std::uint64_t> segment_;
    std::optional<platform::File> handle_;
    std::uint64_t length_ = 0;
    std::string buffer_;
    json::Document doc_;
};

// One segment file of a store.
struct SegmentFile {
    std::uint64_t seq = 0;
    std::filesystem::path path;
    bool operator==(const SegmentFile&) const = default;
};

// The "*.seg" files of the segments directory whose stem is an unsigned decimal
// number, sorted by that number; empty when the directory cannot be read at all.
error::Result<std::vector<SegmentFile>> list_segment_files(const std::filesystem::path& root);

// Sets the end of the existing file at `path` to `length` and flushes it. Leaves
// anything that is not a plain regular file alone.
error::Result<void> truncate_segment(const std::filesystem::path& path, std::uint64_t length);

// Moves each file aside to "<name>.bak" or the first free "<name>.bak.N" (N up to
// 9999). Never replaces an existing name; leaves anything that is not a plain regular
// file where it is.
error::Result<void> quarantine_segments(std::span<const SegmentFile> segments);

// Whether the error means a damaged or unreadable index or frame, which a rebuild of
// the index may repair.
bool is_integrity_error(const error::Error& error);

error::Error segment_open_error(const std::filesystem::path& path, const error::IoError& error);
error::Error frame_seq_overflow_rebuild_error();

// A parent map of the validation: entry id to its optional parent id.
using ParentMap = std::unordered_map<std::string, std::optional<std::string>>;
// Fails with the cyclic parent chain text at the first entry found on a cycle.
error::Result<void> detect_parent_cycles(const ParentMap& parents);

// Saturating addition of byte counts.
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace session_store_v2
