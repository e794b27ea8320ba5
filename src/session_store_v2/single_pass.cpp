#include "session_store_v2/single_pass.hpp"

#include <algorithm>
#include <atomic>
#include <span>
#include <string_view>
#include <utility>

#include "platform/thread.hpp"
#include "session_store_v2/line_reader.hpp"
#include "session_store_v2/store_layout.hpp"

namespace session_store_v2 {

namespace {

constexpr std::size_t kMaxWorkers = 4;
// Below this many frame bytes per run a thread costs more than it saves.
constexpr std::uint64_t kMinBytesPerWorker = 8 << 20;
constexpr std::size_t kDigestChars = 64;

// The bytes of one segment file, read in large blocks instead of one read per frame.
class SegmentBlocks {
public:
    static constexpr std::uint64_t kBlockBytes = 4 << 20;

    SegmentBlocks(platform::File file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

    std::uint64_t size() const { return size_; }

    // The bytes [offset, offset + length), which must lie within the size taken at the
    // open; nothing when the file cannot be read.
    std::optional<std::string_view> bytes(std::uint64_t offset, std::uint64_t length) {
        if (offset < start_ || offset + length > start_ + buffer_.size()) {
            const std::uint64_t want = std::max(length, std::min(kBlockBytes, size_ - offset));
            buffer_.resize(static_cast<std::size_t>(want));
            if (!file_.seek(offset) || !read_exact(file_, buffer_.data(), buffer_.size())) return std::nullopt;
            start_ = offset;
        }
        return std::string_view(buffer_).substr(static_cast<std::size_t>(offset - start_),
                                                static_cast<std::size_t>(length));
    }

private:
    platform::File file_;
    std::uint64_t size_;
    std::uint64_t start_ = 0;
    std::string buffer_;
};

// What one run of lines gives: for the first run the chain hash carried over its
// frames, for the others their digest texts one after another for the caller to chain.
struct RunResult {
    bool ok = false;
    std::string chain{kZeroChainHash};
    std::string digests;
    std::uint64_t total = 0;
    ParentMap parents;
    // Parents named before the run holds them: for a later run, ids an earlier run
    // must hold; for the first, a link that does not point back (checked in full).
    std::vector<std::string> pending;
    bool forward_link = false;
};

struct PassState {
    json::Document doc;
    Sha256Hasher sha;
    std::string digest;
    std::string next_chain;
};

// Both steps' checks of one frame; false at the first fault.
bool check_frame(const OffsetIndexEntry& entry, std::string_view bytes, bool first_run, PassState& s,
                 RunResult& r) {
    char crc[8];
    crc32c_hex_digits(crc32c(bytes), crc);
    if (std::string_view(crc, sizeof crc) != entry.crc32c) return false;
    if (!bytes.empty() && bytes.back() == '\n') bytes.remove_suffix(1);
    auto frame = SegmentFrameView::from_json_str(bytes, s.doc);
    if (!frame) return false;
    if (frame->entry_seq != entry.entry_seq || frame->entry_id != entry.entry_id ||
        frame->segment_seq != entry.segment_seq || frame->frame_seq != entry.frame_seq)
        return false;
    s.sha.hex(frame->payload, s.digest);
    if (s.digest != frame->payload_sha256 || frame->payload_bytes != frame->payload.size()) return false;
    if (first_run) {
        s.sha.chain(r.chain, frame->payload_sha256, s.next_chain);
        std::swap(r.chain, s.next_chain);
    } else {
        r.digests.append(frame->payload_sha256);  // equal to the digest: 64 characters
    }
    r.total = saturating_add(r.total, entry.byte_length);
    std::optional<std::string> parent;
    if (frame->parent_entry_id) {
        parent.emplace(*frame->parent_entry_id);
        if (!r.parents.contains(*parent)) {
            if (first_run) r.forward_link = true;
            else r.pending.push_back(*parent);
        }
    }
    return r.parents.try_emplace(std::string(frame->entry_id), std::move(parent)).second;
}

// Checks one run of lines in index order; stops early once `failed` is set elsewhere.
void check_run(const SessionStoreV2& store, std::span<const OffsetIndexEntry> entries, bool first_run,
               const std::atomic<bool>& failed, RunResult& r) {
    const std::uint64_t limit = std::max(kMaxLineBytes, store.frame_byte_limit);
    PassState s;
    r.parents.reserve(entries.size());
    if (!first_run) r.digests.reserve(entries.size() * kDigestChars);
    std::optional<SegmentBlocks> segment;
    std::uint64_t segment_seq = 0;
    for (const auto& entry : entries) {
        if (failed.load(std::memory_order_relaxed)) return;
        if (!segment || segment_seq != entry.segment_seq) {
            segment.reset();
            const auto path = segment_path(store.root, entry.segment_seq);
            if (!exists_with_metadata(path)) return;
            auto file = platform::File::open(path, platform::OpenMode::Read);
            if (!file) return;
            auto size = file->size();
            if (!size) return;
            segment.emplace(std::move(*file), *size);
            segment_seq = entry.segment_seq;
        }
        if (entry.byte_offset > UINT64_MAX - entry.byte_length) return;
        if (entry.byte_offset + entry.byte_length > segment->size() || entry.byte_length > limit) return;
        auto bytes = segment->bytes(entry.byte_offset, entry.byte_length);
        if (!bytes || !check_frame(entry, *bytes, first_run, s, r)) return;
    }
    r.ok = true;
}

// Whether the validation would visit the lines in index order: entry numbers rise
// strictly from above 0 and segment numbers never fall.
bool in_segment_order(const std::vector<OffsetIndexEntry>& entries) {
    std::uint64_t previous_entry = 0;
    std::uint64_t previous_segment = 0;
    for (const auto& entry : entries) {
        if (entry.entry_seq <= previous_entry || entry.segment_seq < previous_segment) return false;
        previous_entry = entry.entry_seq;
        previous_segment = entry.segment_seq;
    }
    return true;
}

// When every parent stands before its child in index order, the links are closed
// and no chain of them can come back round: only other stores need this walk.
bool links_closed_and_acyclic(const ParentMap& parents) {
    for (const auto& [id, parent] : parents)
        if (parent && !parents.contains(*parent)) return false;
    return detect_parent_cycles(parents).has_value();
}

std::size_t choose_workers(const std::vector<OffsetIndexEntry>& entries, std::size_t asked) {
    if (asked > 0) return std::min(asked, std::max<std::size_t>(entries.size(), 1));
    std::uint64_t bytes = 0;
    for (const auto& entry : entries) bytes = saturating_add(bytes, entry.byte_length);
    const std::size_t processors = std::clamp<std::size_t>(platform::logical_processors(), 1, kMaxWorkers);
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(bytes / kMinBytesPerWorker, 1, processors));
}

// Ends of `workers` consecutive runs of lines holding about equal frame bytes.
std::vector<std::size_t> run_ends(const std::vector<OffsetIndexEntry>& entries, std::size_t workers) {
    long double bytes = 0;
    for (const auto& entry : entries) bytes += static_cast<long double>(entry.byte_length);
    std::vector<std::size_t> ends;
    long double seen = 0;
    for (std::size_t i = 0; i < entries.size() && ends.size() + 1 < workers; ++i) {
        seen += static_cast<long double>(entries[i].byte_length);
        if (seen * static_cast<long double>(workers) >= bytes * static_cast<long double>(ends.size() + 1))
            ends.push_back(i + 1);
    }
    while (ends.size() < workers) ends.push_back(entries.size());
    return ends;
}

}  // namespace

std::optional<FramePassResult> bootstrap_and_validate_frames(const SessionStoreV2& store,
                                                             const std::vector<OffsetIndexEntry>& entries,
                                                             std::size_t workers) {
    if (!in_segment_order(entries)) return std::nullopt;
    const auto ends = run_ends(entries, choose_workers(entries, workers));
    std::vector<RunResult> runs(ends.size());
    std::atomic<bool> failed{false};
    const std::span<const OffsetIndexEntry> all(entries);
    auto run = [&](std::size_t i) {
        const std::size_t begin = i == 0 ? 0 : ends[i - 1];
        check_run(store, all.subspan(begin, ends[i] - begin), i == 0, failed, runs[i]);
        if (!runs[i].ok) failed.store(true, std::memory_order_relaxed);
    };
    // The threads are joined on every way out (and told to stop early on a fault).
    std::vector<std::optional<platform::Thread>> threads(runs.size());
    for (std::size_t i = 1; i < runs.size(); ++i) {
        auto thread = platform::Thread::start([&run, i] { run(i); });
        if (thread) threads[i] = std::move(*thread);
        else run(i);  // no thread to be had: the run is checked here instead
    }
    run(0);
    RunResult& first = runs[0];
    Sha256Hasher sha;
    std::string next;
    std::size_t taken = 1;
    // Each later run is taken in as soon as it is done, while the rest still read.
    for (std::size_t i = 1; i < runs.size() && first.ok; ++i, ++taken) {
        if (threads[i] && !threads[i]->join()) break;
        if (!runs[i].ok) break;
        const std::string_view digests = runs[i].digests;
        for (std::size_t at = 0; at < digests.size(); at += kDigestChars) {
            sha.chain(first.chain, digests.substr(at, kDigestChars), next);
            std::swap(first.chain, next);
        }
        first.total = saturating_add(first.total, runs[i].total);
        for (const auto& parent : runs[i].pending) first.forward_link |= !first.parents.contains(parent);
        first.parents.merge(runs[i].parents);
        if (!runs[i].parents.empty()) break;  // an id seen in two runs
    }
    if (!first.ok || taken != runs.size()) {
        failed.store(true, std::memory_order_relaxed);
        return std::nullopt;
    }
    if (first.forward_link && !links_closed_and_acyclic(first.parents)) return std::nullopt;
    return FramePassResult{std::move(first.chain), first.total};
}

}  // namespace session_store_v2
