/*
 * Verifies a stored session by reading back the frames its index names and then testing the links
 * between them. validate_integrity loads the index, groups its entries by segment, and
 * check_segment opens each segment once and hands the bytes of each frame to check_frame. That
 * step adds the frame's id and parent to one shared ParentMap. Missing parents and cycles are
 * looked for only when the map is complete, since a frame may name a parent that is read later.
 * The first failure ends the run and is returned.
 */
#include <map>

#include <fmt/format.h>

#include "session_store_v2/line_reader.hpp"
#include "platform/environment.hpp"
#include "session_store_v2/session_store_v2.hpp"
#include "session_store_v2/store_layout.hpp"

namespace session_store_v2 {

namespace {

using Group = std::vector<const OffsetIndexEntry*>;

// Checks one frame's bytes against its index line and records its parent link.
error::Result<void> check_frame(const OffsetIndexEntry& entry, std::string_view bytes, json::Document& doc,
                         session_store_v2::ParentMap& parents) {
    // The checksum covers the bytes as they lie in the segment, a closing newline included, so it
    // has to be taken before that newline is stripped below.
    const auto actual = session_store_v2::crc32c_hex(bytes);
    if (actual != entry.crc32c)
        return error::fail(error::Error::damaged_session(fmt::format("checksum mismatch for entry_seq={} expected={} actual={}",
                                               entry.entry_seq, entry.crc32c, actual)));
    if (!bytes.empty() && bytes.back() == '\n') bytes.remove_suffix(1);
    auto frame = SegmentFrame::from_json_str(bytes, doc);
    if (!frame) return error::fail(error::Error::json(frame.error()));
    // A matching checksum shows only that the index and the bytes agree. Comparing the four
    // identifiers also catches a line that points at a different intact frame.
    if (frame->entry_seq != entry.entry_seq || frame->entry_id != entry.entry_id ||
        frame->segment_seq != entry.segment_seq || frame->frame_seq != entry.frame_seq)
        return error::fail(error::Error::damaged_session(fmt::format("index/frame mismatch at entry_seq={}", entry.entry_seq)));
    if (session_store_v2::sha256_hex(frame->payload) != frame->payload_sha256 ||
        frame->payload_bytes != frame->payload.size())
        return error::fail(error::Error::damaged_session(fmt::format("payload integrity mismatch at entry_seq={}", entry.entry_seq)));
    // try_emplace leaves its arguments unmoved when the key exists, and the message takes the id
    // from the entry already in the map. The frame's ids must not be used after this line.
    auto [it, inserted] = parents.try_emplace(std::move(frame->entry_id), std::move(frame->parent_entry_id));
    if (!inserted)
        return error::fail(error::Error::session(fmt::format("duplicate entry_id detected in session store: {}", it->first)));
    return {};
}

// The document and buffer are passed in so that their storage can be reused from frame to frame;
// the buffer's content lasts only until the next entry is read.
error::Result<void> check_segment(const std::filesystem::path& root, std::uint64_t segment_seq, const Group& group,
                           json::Document& doc, std::string& buffer, session_store_v2::ParentMap& parents) {
    const auto path = session_store_v2::segment_path(root, segment_seq);
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return error::fail(session_store_v2::segment_open_error(path, file.error()));
    auto size = file->size();
    if (!size) return error::fail(error::Error::io(size.error()));
    for (const auto* entry : group) {
        // Tested before adding, because a wrapped sum would look small: an offset of UINT64_MAX -
        // 5 with length 10 would give end = 4 and pass the size test.
        if (entry->byte_offset > UINT64_MAX - entry->byte_length) return error::fail(error::Error::damaged_session("index byte range overflow"));
        const std::uint64_t end = entry->byte_offset + entry->byte_length;
        if (end > *size)
            return error::fail(error::Error::damaged_session(
                fmt::format("index out of bounds for segment {}: end={} len={}", platform::path_to_utf8(path), end, *size)));
        if (auto r = file->seek(entry->byte_offset); !r) return error::fail(error::Error::io(r.error()));
        // The range test above has already bounded the length by the file size, so a damaged index
        // line cannot ask for a buffer larger than the segment.
        buffer.assign(static_cast<std::size_t>(entry->byte_length), '\0');
        if (auto r = session_store_v2::read_exact(*file, buffer.data(), buffer.size()); !r)
            return error::fail(error::Error::io(r.error()));
        if (auto r = check_frame(*entry, buffer, doc, parents); !r) return r;
    }
    return {};
}

}  // namespace

error::Result<void> SessionStoreV2::validate_integrity() const {
    auto entries = load_offset_index(root);
    if (!entries) return error::fail(entries.error());
    std::map<std::uint64_t, Group> groups;
    // Starting from 0 means that an entry_seq of 0 is refused as well as a repeated or falling
    // one.
    std::uint64_t previous = 0;
    for (const auto& entry : *entries) {
        if (entry.entry_seq <= previous)
            return error::fail(error::Error::damaged_session(
                fmt::format("entry sequence is not strictly increasing at entry_seq={}", entry.entry_seq)));
        previous = entry.entry_seq;
        // The groups point into `entries`, which must stay alive and unchanged until the segments
        // have been checked.
        groups[entry.segment_seq].push_back(&entry);
    }
    session_store_v2::ParentMap parents;
    parents.reserve(entries->size());
    json::Document doc;
    std::string buffer;
    for (const auto& [segment_seq, group] : groups) {
        if (auto r = check_segment(root, segment_seq, group, doc, buffer, parents); !r) return r;
    }
    for (const auto& [id, parent] : parents) {
        // An entry without a parent is a root and passes; one that names a parent must find it
        // among the recorded ids.
        if (parent && !parents.contains(*parent))
            return error::fail(error::Error::session(
                fmt::format("missing parent entry detected in session store: entry_id={} parent_id={}", id, *parent)));
    }
    return session_store_v2::detect_parent_cycles(parents);
}

// Walks each parent chain depth first with its own stack, so a long chain does not deepen the call
// stack. Meeting an id that is still Visiting means the chain has come back to itself: with A -> B
// -> A, A and B are marked, A is pushed again and the error names A. An id already Done is not
// walked twice.
error::Result<void> detect_parent_cycles(const ParentMap& parents) {
    enum class State { Visiting, Done };
    // Keyed by the address of the id inside `parents`, which stays put.
    std::unordered_map<const std::string*, State> states;
    states.reserve(parents.size());
    // The flag is false when a node is still to be entered and true once its parent has been
    // pushed above it.
    std::vector<std::pair<ParentMap::const_iterator, bool>> stack;
    for (auto start = parents.begin(); start != parents.end(); ++start) {
        if (auto it = states.find(&start->first); it != states.end() && it->second == State::Done) continue;
        stack.emplace_back(start, false);
        while (!stack.empty()) {
            const auto node = stack.back().first;
            if (stack.back().second) {
                states[&node->first] = State::Done;
                stack.pop_back();
                continue;
            }
            auto state = states.find(&node->first);
            if (state != states.end() && state->second == State::Visiting)
                return error::fail(error::Error::session(
                    fmt::format("cyclic parent chain detected in session store at entry_id={}", node->first)));
            if (state != states.end()) {
                stack.pop_back();
                continue;
            }
            states.emplace(&node->first, State::Visiting);
            // Set before the parent is pushed, because afterwards back() is the parent's element.
            stack.back().second = true;
            if (node->second) {
                // A parent absent from the map simply ends the chain here; validate_integrity
                // reports such parents before it calls this.
                if (auto parent = parents.find(*node->second); parent != parents.end()) stack.emplace_back(parent, false);
            }
        }
    }
    return {};
}

}  // namespace session_store_v2
