#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "session/disk_mark.hpp"
#include "session/entry_id.hpp"
#include "session/session_entry.hpp"
#include "session/session_header.hpp"
#include "session/v2_open_mode.hpp"
#include "session/wall_clock.hpp"

namespace session {

// An entry whose parentId names no entry of its session.
struct OrphanedLink {
    std::string entry_id;
    std::string missing_parent_id;
    bool operator==(const OrphanedLink&) const = default;
};

// One item a loader skipped: the reason and where (a JSONL line, a store v2 entrySeq).
struct CorruptedEntry {
    std::string message;
    std::uint64_t line = 0;
    bool operator==(const CorruptedEntry&) const = default;
};

// What Session::rebuild_entry_index derives from an entry list.
struct EntryIndex {
    std::vector<OrphanedLink> orphaned_links;
    std::optional<std::string> last_entry_id;
    std::optional<std::string> name;
    session::EntryIdSet entry_ids;
    boost::unordered_flat_map<std::string, std::uint64_t> entry_positions;
    std::uint64_t message_count = 0;
    bool single_chain = true;
};

// Number of leading entries already on disk, shared with save jobs.
using PersistedCount = std::shared_ptr<std::atomic<std::uint64_t>>;

// An open session in memory. Owned by one task at a time.
struct Session {
    std::optional<V2OpenMode> v2_open_mode;
    SessionHeader header;
    std::vector<SessionEntry> entries;
    // The JSON text an entry was read from when it holds members this program does not
    // know, aligned with `entries`; empty for every other entry and for one made or
    // changed here. A rewrite writes a kept text back as it was, so those members
    // survive; the other entries are written from their fields.
    std::vector<std::string> entry_sources;
    std::optional<std::filesystem::path> path;
    std::optional<std::string> last_entry_id;
    std::optional<std::filesystem::path> sessions_dir;
    std::optional<std::string> name;
    std::optional<std::filesystem::path> v2_store_dir;
    // The JSONL file as this program last read or wrote it (none: unknown or new).
    std::optional<DiskMark> disk;
    session::EntryIdSet entry_ids;
    boost::unordered_flat_map<std::string, std::uint64_t> entry_positions;
    PersistedCount persisted_count = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::uint64_t message_count = 0;
    std::uint64_t appends_since_rewrite = 0;
    std::uint64_t omitted_messages = 0;
    bool prefer_sqlite = false;
    bool single_chain = true;
    bool header_dirty = false;
    bool v2_partial = false;

    // A session loaded from `entries` (with their source texts when known): the index
    // fields are derived and `persisted_count` holds the number of entries.
    static Session from_loaded(SessionHeader header, std::vector<SessionEntry> entries,
                               std::vector<std::string> sources, EntryIndex* index_out = nullptr);
    // The same, handing over only the orphaned links of the index (no copy of its maps).
    static Session from_loaded(SessionHeader header, std::vector<SessionEntry> entries,
                               std::vector<std::string> sources, std::vector<OrphanedLink>& orphaned_out);

    // Derives the index of `entries`, giving every entry without an id a new one (its
    // kept source text is dropped, since the entry changed). Never fails.
    static EntryIndex rebuild_entry_index(std::vector<SessionEntry>& entries, std::vector<std::string>* sources = nullptr);

    // Takes the derived fields of `index` (ids, positions, last id, name, chain, count).
    void apply_index(EntryIndex index);

    std::uint64_t persisted() const { return persisted_count->load(); }

    // Whether the next save must write the whole file rather than append: nothing on
    // disk yet, a changed header, `compaction_interval` appends since the last rewrite,
    // or entries removed since the last write.
    bool needs_full_rewrite(std::uint64_t compaction_interval) const;
    // The same with KIVO_SESSION_COMPACTION_INTERVAL read now.
    bool needs_full_rewrite() const;

    void set_agent_profile(std::string value);
    // Appends a session_info entry naming the session, hung from the last entry.
    void append_session_info(std::string name, const session::WallClock& clock = session::system_now_ms);
};

// A session with what its loader skipped or found broken.
struct LoadedSession {
    Session session;
    std::vector<CorruptedEntry> corrupted_entries;
    std::vector<OrphanedLink> orphaned_links;
};

// Appends between full rewrites: the text as KIVO_SESSION_COMPACTION_INTERVAL gives it
// (nullptr when unset), unsigned decimal with an optional "+"; 50 for anything else or 0.
std::uint64_t compaction_interval(const char* text);

// RFC 3339 UTC text with exactly three fraction digits and "Z".
std::string rfc3339_millis(std::int64_t unix_ms);

}  // namespace session
