/*
 * Turns the frames on disk into a loaded session. The open mode picks one of three readers: the
 * whole index, its last entries, or the parent chain walked back from the store's last entry id.
 * The chosen reader returns frames oldest first in index or chain order, convert decodes their
 * payloads, and the session is built from the result. A failure to read a frame ends the load,
 * while a payload that does not decode is only recorded as corrupted. The message count is settled
 * last, because a tail read has to add what it left out.
 */
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "session/session.hpp"
#include "session_store_v2/manifest.hpp"
#include "session_store_v2/session_store_v2.hpp"

namespace session_store_v2 {

namespace {

using Frames = std::vector<SegmentFrame>;

// Frames come back in index order. An entry whose segment file is absent yields an empty optional
// from read_frame and is passed over without an error; the shared cache keeps one segment open
// across consecutive entries.
error::Result<Frames> read_full(const SessionStoreV2& store) {
    auto index = SessionStoreV2::load_offset_index(store.root);
    if (!index) return error::fail(index.error());
    Frames frames;
    frames.reserve(index->size());
    SegmentHandleCache cache(store);
    for (const auto& entry : *index) {
        // Zero is not a usable sequence number: the index rebuild also demands a value above its
        // starting point of 0.
        if (entry.entry_seq == 0) continue;
        auto frame = store.read_frame(cache, entry);
        if (!frame) return error::fail(frame.error());
        if (*frame) frames.push_back(std::move(**frame));
    }
    return frames;
}

error::Result<Frames> read_tail(const SessionStoreV2& store, std::uint64_t count) {
    auto index = SessionStoreV2::load_offset_index(store.root);
    if (!index) return error::fail(index.error());
    // Clamping keeps the iterator below from stepping before begin(): asking for 50 of 12 entries
    // takes 12. The comparison is done in 64 bits, before the narrowing to size_t.
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(count, index->size()));
    Frames frames;
    frames.reserve(take);
    SegmentHandleCache cache(store);
    for (auto it = index->end() - static_cast<std::ptrdiff_t>(take); it != index->end(); ++it) {
        auto frame = store.read_frame(cache, *it);
        if (!frame) return error::fail(frame.error());
        if (*frame) frames.push_back(std::move(**frame));
    }
    return frames;
}

// Follows parent ids from the newest entry to the one without a parent, so entries on other
// branches are left out. A store with no last entry id gives an empty result without touching the
// index.
error::Result<Frames> read_path(const SessionStoreV2& store) {
    Frames frames;
    if (!store.last_entry_id) return frames;
    auto index = SessionStoreV2::load_offset_index(store.root);
    if (!index) return error::fail(index.error());
    // Keys and pointers both refer into the index vector, so it must stay alive and unchanged
    // while this map is in use.
    std::unordered_map<std::string_view, const OffsetIndexEntry*> by_id;
    by_id.reserve(index->size());
    for (const auto& entry : *index) {
        // With two entries under one id a parent link would be ambiguous, so the read fails
        // instead of choosing one.
        if (!by_id.emplace(entry.entry_id, &entry).second)
            return error::fail(error::Error::session(
                fmt::format("duplicate entry_id detected while reading active path: {}", entry.entry_id)));
    }
    std::unordered_set<std::string> visited;
    SegmentHandleCache cache(store);
    std::string cursor = *store.last_entry_id;
    for (;;) {
        // An id is marked before its frame is read, so an entry that names itself as parent is
        // caught on the second round instead of looping forever.
        if (!visited.insert(cursor).second)
            return error::fail(error::Error::session(
                fmt::format("cyclic parent chain detected while reading active path at entry_id={}", cursor)));
        if (by_id.empty()) break;
        auto found = by_id.find(cursor);
        if (found == by_id.end()) {
            // An unknown id at the start gives an empty path, but one met after a frame was read
            // means a broken chain. If C is last and absent from the index, the result is empty;
            // if C is found and its parent B is not, the read fails.
            if (frames.empty()) break;
            return error::fail(error::Error::session(
                fmt::format("missing parent entry detected while reading active path at entry_id={}", cursor)));
        }
        auto frame = store.read_frame(cache, *found->second);
        if (!frame) return error::fail(frame.error());
        // The other readers skip an absent frame; here its parent link would be lost with it, so
        // the walk cannot go on.
        if (!*frame)
            return error::fail(error::Error::damaged_session(
                fmt::format("index references missing frame while reading active path at entry_id={}", cursor)));
        // Catches an index line whose byte range holds the frame of a different entry.
        if ((*frame)->entry_id != found->second->entry_id)
            return error::fail(error::Error::damaged_session(fmt::format("active path index/frame mismatch for entry_id={} frame={}",
                                                   found->second->entry_id, (*frame)->entry_id)));
        // Copied out first, because the frame is moved into the list on the next line.
        auto parent = (*frame)->parent_entry_id;
        frames.push_back(std::move(**frame));
        if (!parent) break;
        cursor = std::move(*parent);
    }
    // The walk collected child before parent; the session is built from parent to child.
    std::reverse(frames.begin(), frames.end());
    return frames;
}

// The first two vectors run in parallel: sources[i] belongs to entries[i]. A corrupted frame adds
// to neither, so the pairing holds.
struct Converted {
    std::vector<session::SessionEntry> entries;
    std::vector<std::string> sources;
    std::vector<session::CorruptedEntry> corrupted;
};

// Frames whose payload is not an entry of their own id are recorded and left out.
Converted convert(Frames& frames) {
    Converted out;
    out.entries.reserve(frames.size());
    out.sources.reserve(frames.size());
    json::Document doc;
    for (auto& frame : frames) {
        auto decoded = session::SessionEntry::decode(frame.payload, doc);
        if (!decoded) {
            out.corrupted.push_back(
                {error::Error::session(fmt::format("failed to deserialize SessionEntry from frame entry_id={}: {}",
                                            frame.entry_id, decoded.error().to_string()))
                     .display(),
                 frame.entry_seq});
            continue;
        }
        auto& entry = decoded->entry;
        const auto& id = entry.base().id;
        // An entry that carries no id of its own is accepted; only a differing id is refused.
        if (id && *id != frame.entry_id) {
            out.corrupted.push_back(
                {error::Error::session(fmt::format("frame entry_id mismatch: frame={} entry={}", frame.entry_id, *id))
                     .display(),
                 frame.entry_seq});
            continue;
        }
        const bool keep_text = decoded->has_unknown_members;
        out.entries.push_back(std::move(entry));
        // The payload text is kept only when decoding met members it does not know. Otherwise an
        // empty string fills the slot, which keeps both vectors the same length.
        out.sources.push_back(keep_text ? std::move(frame.payload) : std::string());
    }
    return out;
}

}  // namespace

error::Result<session::LoadedSession> SessionStoreV2::read_active_path(session::SessionHeader header, session::V2OpenMode mode) const {
    error::Result<Frames> frames = mode.kind == session::V2OpenMode::Kind::Full   ? read_full(*this)
                            : mode.kind == session::V2OpenMode::Kind::Tail ? read_tail(*this, mode.tail_count)
                                                                  : read_path(*this);
    if (!frames) return error::fail(frames.error());
    auto converted = convert(*frames);
    session::LoadedSession loaded;
    loaded.session = session::Session::from_loaded(std::move(header), std::move(converted.entries), std::move(converted.sources),
                                          loaded.orphaned_links);
    loaded.corrupted_entries = std::move(converted.corrupted);
    auto& session = loaded.session;
    // Saved before message_count is overwritten below with the total that includes omitted
    // messages.
    const auto read_messages = session.message_count;
    session.v2_open_mode = mode;
    session.v2_partial = mode.kind != session::V2OpenMode::Kind::Full;
    if (mode.kind == session::V2OpenMode::Kind::Tail) {
        // The comparison guards the unsigned subtraction from wrapping. With 120 messages in the
        // manifest and 50 read, 70 are omitted and the count becomes 120; without a readable
        // manifest the count gets no such correction.
        if (auto manifest = Manifest::read_optional(root); manifest && manifest->counters.messages_total > read_messages)
            session.omitted_messages = manifest->counters.messages_total - read_messages;
    }
    session.message_count = session_store_v2::saturating_add(read_messages, session.omitted_messages);
    return loaded;
}

}  // namespace session_store_v2
