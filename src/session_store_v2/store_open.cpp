/*
 * Opens a store by bringing its fields, its offset index and its segment files into agreement. The
 * quick way reads each frame once; if that gives no result, the bootstrap and the validation run
 * as separate steps, and an integrity error in either leads to a rebuild of the index followed by
 * another bootstrap. The index lines read at the start are kept through all of this, because the
 * frames lost in a rebuild are found by comparing them with the new index. The store's lock is
 * held from before that first read until the open returns.
 */
#include <algorithm>
#include <system_error>
#include <unordered_map>

#include <fmt/format.h>

#include "session_store_v2/index_load.hpp"
#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/single_pass.hpp"
#include "session_store_v2/store_layout.hpp"
#include "session_store_v2/store_lock.hpp"

namespace session_store_v2 {

using session_store_v2::is_integrity_error;

namespace {

error::Result<void> create_layout(const std::filesystem::path& root) {
    for (auto dir : {session_store_v2::kSegmentsDir, session_store_v2::kIndexDir, session_store_v2::kCheckpointsDir,
                     session_store_v2::kMigrationsDir, session_store_v2::kTmpDir}) {
        if (auto r = session_store_v2::ensure_dir(root / dir); !r) return error::fail(error::Error::io(r.error()));
    }
    return {};
}

// The index lines as they stood before the open touched them; empty when they
// cannot be read (an index that does not parse names no frame we could report).
std::vector<OffsetIndexEntry> index_before_open(const std::filesystem::path& root, const V2OpenOptions& options) {
    // The load in parts may give nothing; the plain loader then has its turn, so the lines are
    // lost to the later comparison only when both fail.
    if (options.one_pass) {
        if (auto entries = load_offset_index_in_parts(root, options.pass_workers)) return std::move(*entries);
    }
    auto entries = SessionStoreV2::load_offset_index(root);
    if (!entries) return {};
    return std::move(*entries);
}

// The open of a sound store with a non-empty index: the bootstrap's steps from the
// last line, then one read of every frame for the rest of the bootstrap and the
// whole validation. False when anything is amiss; the caller then opens step by step,
// which redoes all of it and meets the fault where it stands.
bool open_in_one_pass(SessionStoreV2& store, const std::vector<OffsetIndexEntry>& entries, std::size_t workers) {
    // An index without a line above entry 0 needs the staleness test between the steps.
    if (entries.empty() || entries.back().entry_seq == 0) return false;
    // This may already have set fields and, with repair, cut the active segment when the frame
    // pass below fails. Doing it again in the step by step open is harmless: the same last line
    // gives the same values and the same cut.
    if (!store.bootstrap_from_last_line(entries)) return false;
    auto frames = bootstrap_and_validate_frames(store, entries, workers);
    if (!frames) return false;
    store.chain_hash = std::move(frames->chain_hash);
    store.total_bytes = frames->total_bytes;
    return true;
}

// Rebuilds after `cause` and records every frame of `before` that the new index no
// longer lists.
error::Result<void> rebuild_then_bootstrap(SessionStoreV2& store, const std::vector<OffsetIndexEntry>& before,
                                           const error::Error& cause) {
    if (auto r = store.rebuild_offset_index(); !r) return error::fail(r.error());
    if (auto r = store.bootstrap_index(); !r) return r;
    auto now = SessionStoreV2::load_offset_index(store.root);
    if (!now) return error::fail(now.error());
    // Points into `now`, which must outlive the map. If two lines share an entry number, the
    // earlier one is kept.
    std::unordered_map<std::uint64_t, const OffsetIndexEntry*> kept;
    for (const auto& entry : *now) kept.emplace(entry.entry_seq, &entry);
    for (const auto& entry : before) {
        auto it = kept.find(entry.entry_seq);
        // Number and id must both match: if entry 3 was "c" and the new index has "d" under 3,
        // then "c" counts as dropped.
        if (it != kept.end() && it->second->entry_id == entry.entry_id) continue;
        const bool known = std::any_of(store.dropped_frames.begin(), store.dropped_frames.end(),
                                       [&](const DroppedFrame& d) { return d.entry_seq == entry.entry_seq; });
        // One open can rebuild more than once against the same `before`, so a frame already
        // recorded is skipped and keeps the reason of the rebuild that first lost it.
        if (!known) store.dropped_frames.push_back(DroppedFrame{entry.entry_seq, entry.entry_id, cause.display()});
    }
    return {};
}

// Opens a store whose process-wide lock the caller holds.
error::Result<SessionStoreV2> open_locked(SessionStoreV2 store, const V2OpenOptions& options) {
    const auto before = index_before_open(store.root, options);
    if (options.one_pass && open_in_one_pass(store, before, options.pass_workers)) return store;
    if (auto boot = store.bootstrap_index(); !boot) {
        // Other errors, such as a failed read, end the open here without the index being replaced.
        if (!is_integrity_error(boot.error())) return error::fail(boot.error());
        if (auto r = rebuild_then_bootstrap(store, before, boot.error()); !r) return error::fail(r.error());
    }
    // Below 2 means that no last line above entry 0 was met: the index is empty, or its last line
    // is entry 0 and gives 0 + 1 = 1. If the segments still hold data, the index has fallen behind
    // them.
    if (store.next_entry_seq < 2) {
        auto stale = SessionStoreV2::index_is_stale(store.root);
        if (!stale) return error::fail(stale.error());
        if (*stale) {
            // An empty `before` is passed, so this rebuild records no dropped frames.
            if (auto r = rebuild_then_bootstrap(store, {}, error::Error::session("stale index")); !r)
                return error::fail(r.error());
        }
    }
    auto valid = store.validate_integrity();
    if (valid) return store;
    if (!is_integrity_error(valid.error())) return error::fail(valid.error());
    if (auto r = rebuild_then_bootstrap(store, before, valid.error()); !r) return error::fail(r.error());
    // A second failed validation is final, whatever its kind, so the open cannot go round in
    // rebuilds.
    if (auto r = store.validate_integrity(); !r) return error::fail(r.error());
    return store;
}

}  // namespace

error::Result<SessionStoreV2> SessionStoreV2::open(const std::filesystem::path& root, V2OpenOptions options) {
    // The directories come before the lock, whose key is the canonical path and needs an existing
    // root. Creating them outside the lock does no harm, as existing ones are left as they are.
    if (auto r = create_layout(root); !r) return error::fail(r.error());
    auto lock = session_store_v2::StoreLock::acquire(root);
    if (!lock) return error::fail(lock.error());
    SessionStoreV2 store;
    store.root = root;
    store.repair = options.repair;
    return open_locked(std::move(store), options);
}

bool SessionStoreV2::may_modify(const std::filesystem::path& path) const {
    return repair && session_store_v2::is_plain_regular_file(path);
}

// Reads the index from disk again rather than taking lines from the caller, so that it sees what a
// rebuild has just written.
error::Result<void> SessionStoreV2::bootstrap_index() {
    auto entries = load_offset_index(root);
    if (!entries) return error::fail(entries.error());
    if (auto r = bootstrap_from_last_line(*entries); !r || entries->empty()) return r;

    // Hash and total are gathered in locals and stored after the last frame, so a failure midway
    // leaves both fields as they were, though those from the last line are already set.
    std::string chain{session_store_v2::kZeroChainHash};
    std::uint64_t total = 0;
    SegmentHandleCache cache(*this);
    for (const auto& entry : *entries) {
        auto frame = read_frame(cache, entry);
        if (!frame) return error::fail(frame.error());
        if (!*frame)
            return error::fail(error::Error::damaged_session(fmt::format("index references missing frame during bootstrap: entry_seq={}, segment={}",
                                                   entry.entry_seq, entry.segment_seq)));
        // Each step hashes the previous result with the next digest, so the order of the lines
        // matters. The digest is the one the frame states; whether it fits the payload is left to
        // the validation.
        chain = session_store_v2::chain_hash(chain, (*frame)->payload_sha256);
        total = session_store_v2::saturating_add(total, entry.byte_length);
    }
    chain_hash = std::move(chain);
    total_bytes = total;
    return {};
}

error::Result<void> SessionStoreV2::bootstrap_from_last_line(const std::vector<OffsetIndexEntry>& entries) {
    if (entries.empty()) {
        chain_hash = session_store_v2::kZeroChainHash;
        total_bytes = 0;
        last_entry_id.reset();
        last_crc32c = session_store_v2::kZeroCrc;
        return {};
    }
    const auto& last = entries.back();
    // Tested before the addition, which would otherwise wrap to 0 and hand out numbers already
    // used.
    if (last.entry_seq == UINT64_MAX) return error::fail(error::Error::session("entry sequence overflow while bootstrapping"));
    next_entry_seq = last.entry_seq + 1;
    active_segment_seq = last.segment_seq;
    if (last.frame_seq == UINT64_MAX) return error::fail(error::Error::session("frame sequence overflow while bootstrapping"));
    next_frame_seq = last.frame_seq + 1;

    // The end of the last indexed frame: offset 900 and length 100 give 1000. A file of 1200 bytes
    // is cut to 1000 with repair and keeps its size without, but `active_segment_bytes` becomes
    // 1000 either way. A file shorter than 1000 passes here; the bounds checks on the frames catch
    // it.
    const std::uint64_t end = session_store_v2::saturating_add(last.byte_offset, last.byte_length);
    const auto active = session_store_v2::segment_path(root, last.segment_seq);
    std::error_code ec;
    const auto size = std::filesystem::file_size(active, ec);
    if (ec)
        return error::fail(error::Error::session(fmt::format("failed to stat active segment {} while bootstrapping: {}",
                                               active.string(),
                                               error::IoError::from_error_code(ec).message())));
    // Without repair the agent may still be appending: bytes past the last indexed
    // frame are left for it rather than cut.
    if (size > end && may_modify(active)) {
        if (auto r = session_store_v2::truncate_segment(active, end); !r) return error::fail(r.error());
    }
    active_segment_bytes = end;
    last_entry_id = last.entry_id;
    last_crc32c = last.crc32c;
    return {};
}

// One non-empty segment settles the answer, and empty files do not count. A size that cannot be
// read is an error rather than "not stale", since data might otherwise go unnoticed.
error::Result<bool> SessionStoreV2::index_is_stale(const std::filesystem::path& root) {
    auto segments = session_store_v2::list_segment_files(root);
    if (!segments) return error::fail(segments.error());
    for (const auto& segment : *segments) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(segment.path, ec);
        if (ec) return error::fail(error::from_error_code(ec, segment.path));
        if (size > 0) return true;
    }
    return false;
}

}  // namespace session_store_v2
