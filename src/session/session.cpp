/*
 * Builds a Session from loaded entries and keeps its derived lookup fields in step with the entry
 * list. Both loaders move their input into a new Session, derive an index from the entries and
 * move that index in. Appending a session_info entry updates the same fields one by one instead of
 * deriving them again. The rewrite checks compare the entry list with the persisted counter, which
 * is shared with save jobs.
 */
#include "session/session.hpp"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "text/utf8.hpp"
#include "session/unsigned_text.hpp"
#include <fmt/format.h>

namespace session {

EntryIndex Session::rebuild_entry_index(std::vector<SessionEntry>& entries, std::vector<std::string>* sources) {
    EntryIndex index;
    auto& ids = index.entry_ids;
    ids.reserve(entries.size());
    // Ids already present are gathered before any new one is made, so the generator is given those
    // that stand later in the list too.
    for (const auto& e : entries)
        if (const auto& id = e.base().id) ids.insert(*id);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto& base = entries[i].base();
        if (base.id) continue;
        base.id = session::new_entry_id(ids);
        ids.insert(*base.id);
        // The text lacks the id just given. The list of texts may be shorter than the entries,
        // hence the bound.
        if (sources && i < sources->size()) (*sources)[i].clear();
    }

    index.entry_positions.reserve(entries.size());
    for (std::size_t p = 0; p < entries.size(); ++p) {
        const auto& entry = entries[p];
        // The loop above left no entry without an id, so the dereference holds. If an id occurs
        // twice, the later position wins.
        index.entry_positions[*entry.base().id] = p;
        if (std::holds_alternative<MessageEntry>(entry)) ++index.message_count;
        // The last entry that carries a name decides; one without a name leaves the earlier name
        // standing.
        if (const auto* info = std::get_if<SessionInfoEntry>(&entry); info && info->name) index.name = info->name;
    }
    if (!entries.empty()) index.last_entry_id = entries.back().base().id;

    // Parents are looked up once every position is known, since a parent may come
    // after its child. A parent with two children rules out a single chain.
    std::uint64_t roots = 0;
    bool branched = false;
    // A byte is enough: the first count of 2 sets `branched`, which then stops further counting.
    std::vector<std::uint8_t> children(entries.size());
    for (const auto& entry : entries) {
        const auto& base = entry.base();
        if (!base.parent_id) {
            ++roots;
            continue;
        }
        const auto parent = index.entry_positions.find(*base.parent_id);
        if (parent == index.entry_positions.end()) {
            index.orphaned_links.push_back(OrphanedLink{*base.id, *base.parent_id});
        } else if (!branched && ++children[parent->second] >= 2) {
            branched = true;
        }
    }
    // With a as root and both b and c hung from a, the count for a reaches 2 and the result is
    // false. An empty list has 0 roots and passes as a chain.
    index.single_chain = roots < 2 && !branched && index.orphaned_links.empty();
    return index;
}

// The orphaned links are not taken over, so a caller who wants them must fetch them before the
// index is moved in here.
void Session::apply_index(EntryIndex index) {
    last_entry_id = std::move(index.last_entry_id);
    name = std::move(index.name);
    entry_ids = std::move(index.entry_ids);
    entry_positions = std::move(index.entry_positions);
    message_count = index.message_count;
    single_chain = index.single_chain;
}

namespace {

Session start_loaded(SessionHeader header, std::vector<SessionEntry> entries, std::vector<std::string> sources) {
    Session s;
    s.header = std::move(header);
    s.entries = std::move(entries);
    s.entry_sources = std::move(sources);
    // Pads missing texts with empty ones and drops surplus ones, so both lists share their
    // positions.
    s.entry_sources.resize(s.entries.size());
    return s;
}

}  // namespace

Session Session::from_loaded(SessionHeader header, std::vector<SessionEntry> entries, std::vector<std::string> sources,
                             EntryIndex* index_out) {
    Session s = start_loaded(std::move(header), std::move(entries), std::move(sources));
    auto index = rebuild_entry_index(s.entries, &s.entry_sources);
    // Copied before the move below empties the index; the maps are duplicated only when a caller
    // asks.
    if (index_out) *index_out = index;
    s.apply_index(std::move(index));
    s.persisted_count->store(s.entries.size());
    return s;
}

Session Session::from_loaded(SessionHeader header, std::vector<SessionEntry> entries, std::vector<std::string> sources,
                             std::vector<OrphanedLink>& orphaned_out) {
    Session s = start_loaded(std::move(header), std::move(entries), std::move(sources));
    auto index = rebuild_entry_index(s.entries, &s.entry_sources);
    orphaned_out = std::move(index.orphaned_links);
    s.apply_index(std::move(index));
    s.persisted_count->store(s.entries.size());
    return s;
}

bool Session::needs_full_rewrite(std::uint64_t interval) const {
    // Read once, so both tests see the same value even if a save job changes the counter in
    // between.
    const auto persisted_entries = persisted();
    if (persisted_entries == 0 || header_dirty) return true;
    if (appends_since_rewrite >= interval) return true;
    // An append cannot take entries away: with 10 on disk and 8 in memory, only a whole write
    // matches.
    return persisted_entries > entries.size();
}

bool Session::needs_full_rewrite() const {
    return needs_full_rewrite(session::compaction_interval(std::getenv("KIVO_SESSION_COMPACTION_INTERVAL")));
}

void Session::set_agent_profile(std::string value) {
    // An unchanged value must not mark the header, since a dirty header forces a full rewrite.
    if (header.agent_profile == value) return;
    header.agent_profile = std::move(value);
    header_dirty = true;
}

void Session::append_session_info(std::string new_name, const session::WallClock& clock) {
    std::string id;
    if (session::entry_id_cache_enabled()) {
        id = session::new_entry_id(entry_ids);
    } else {
        session::EntryIdSet in_use;
        for (const auto& e : entries)
            if (e.base().id) in_use.insert(*e.base().id);
        id = session::new_entry_id(in_use);
    }
    SessionInfoEntry info;
    info.id = id;
    // Read before `last_entry_id` moves on to the new entry; in an empty session the entry has no
    // parent and becomes a root.
    info.parent_id = last_entry_id;
    info.timestamp = session::rfc3339_millis(clock());
    info.name = new_name;
    name = std::move(new_name);
    last_entry_id = id;
    entries.emplace_back(std::move(info));
    entry_sources.resize(entries.size());
    // The entry is already in the list, so its position is size minus one. The id is moved away
    // only in the next line, after its last use as a key.
    entry_positions[id] = entries.size() - 1;
    entry_ids.insert(std::move(id));
}

std::uint64_t compaction_interval(const char* text) {
    constexpr std::uint64_t kDefault = 50;
    if (text == nullptr || !text::is_valid_utf8(text)) return kDefault;
    const auto value = parse_unsigned_decimal(text);
    // An interval of 0 would make every save a full rewrite, as any append count reaches it. So
    // "200" gives 200 and "0" gives 50.
    return value && *value != 0 ? *value : kDefault;
}

std::string rfc3339_millis(std::int64_t unix_ms) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds(unix_ms)};
    // Rounds down, also before 1970, so the time of day is not negative: -1 gives
    // 1969-12-31T23:59:59.999Z.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hms.hours().count(),
                       hms.minutes().count(), hms.seconds().count(), hms.subseconds().count());
}

}  // namespace session
