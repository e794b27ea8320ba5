#include "session_store_v2/single_pass.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "session_store_v2/line_reader.hpp"
#include "session_store_v2/store_layout.hpp"

namespace session_store_v2 {

namespace {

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

struct PassState {
    json::Document doc;
    Sha256Hasher sha;
    std::string digest;
    std::string chain{kZeroChainHash};
    std::string next_chain;
    std::uint64_t total = 0;
    ParentMap parents;
};

// Both steps' checks of one frame; false at the first fault.
bool check_frame(const OffsetIndexEntry& entry, std::string_view bytes, PassState& s) {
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
    s.sha.chain(s.chain, frame->payload_sha256, s.next_chain);
    std::swap(s.chain, s.next_chain);
    s.total = saturating_add(s.total, entry.byte_length);
    std::optional<std::string> parent;
    if (frame->parent_entry_id) parent.emplace(*frame->parent_entry_id);
    return s.parents.try_emplace(std::string(frame->entry_id), std::move(parent)).second;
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

bool links_closed_and_acyclic(const ParentMap& parents) {
    for (const auto& [id, parent] : parents)
        if (parent && !parents.contains(*parent)) return false;
    return detect_parent_cycles(parents).has_value();
}

}  // namespace

std::optional<FramePassResult> bootstrap_and_validate_frames(const SessionStoreV2& store,
                                                             const std::vector<OffsetIndexEntry>& entries) {
    if (!in_segment_order(entries)) return std::nullopt;
    const std::uint64_t limit = std::max(kMaxLineBytes, store.frame_byte_limit);
    PassState s;
    s.parents.reserve(entries.size());
    std::optional<SegmentBlocks> segment;
    std::uint64_t segment_seq = 0;
    for (const auto& entry : entries) {
        if (!segment || segment_seq != entry.segment_seq) {
            segment.reset();
            const auto path = segment_path(store.root, entry.segment_seq);
            if (!exists_with_metadata(path)) return std::nullopt;
            auto file = platform::File::open(path, platform::OpenMode::Read);
            if (!file) return std::nullopt;
            auto size = file->size();
            if (!size) return std::nullopt;
            segment.emplace(std::move(*file), *size);
            segment_seq = entry.segment_seq;
        }
        if (entry.byte_offset > UINT64_MAX - entry.byte_length) return std::nullopt;
        if (entry.byte_offset + entry.byte_length > segment->size() || entry.byte_length > limit) return std::nullopt;
        auto bytes = segment->bytes(entry.byte_offset, entry.byte_length);
        if (!bytes || !check_frame(entry, *bytes, s)) return std::nullopt;
    }
    if (!links_closed_and_acyclic(s.parents)) return std::nullopt;
    return FramePassResult{std::move(s.chain), s.total};
}

}  // namespace session_store_v2
