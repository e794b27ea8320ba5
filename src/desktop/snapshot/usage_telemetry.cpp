/*
 * Adds up messages, tool use, tokens and cost over the first index rows. collect_usage_telemetry
 * picks a reader by file extension: JSONL files are streamed entry by entry, other sessions are
 * opened and reduced to the path that leads to their leaf. Both readers feed count_message, so a
 * message weighs the same in either, but streaming covers all branches while the other reader
 * covers only the kept part of one. A reader that returns nothing turns its row into a skipped
 * session, and whatever it had counted is dropped.
 */
#include "desktop/snapshot/usage_telemetry.hpp"

#include <algorithm>

#include <boost/unordered/unordered_flat_set.hpp>

#include "desktop/common/text.hpp"
#include "desktop/snapshot/parallel_for.hpp"
#include "desktop/snapshot/saturating.hpp"
#include "json/document.hpp"
#include "text/utf8.hpp"
#include "platform/environment.hpp"
#include "platform/file.hpp"
#include "session_access/preview.hpp"
#include "session/line_reader.hpp"

namespace desktop {
namespace {

// Removes "\n" or "\r\n". A "\r" with no "\n" after it stays, as does the end of a last line that
// has no line break.
std::string_view without_line_end(std::string_view line) {
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
        if (line.ends_with('\r')) line.remove_suffix(1);
    }
    return line;
}

// The entries on the path from the root to the leaf, root first; empty without a leaf.
std::vector<const session::SessionEntry*> context_path(const session::Session& session) {
    std::vector<const session::SessionEntry*> path;
    if (!session.last_entry_id) return path;
    // In a single chain the stored order already is the path from root to leaf, so no parent links
    // need to be followed.
    if (session.single_chain) {
        path.reserve(session.entries.size());
        for (const auto& e : session.entries) path.push_back(&e);
        return path;
    }
    // Guards against parent links that form a loop: with C pointing to B and B back to C, the
    // second insert of C fails and the walk ends with C and B. The set holds views of ids owned by
    // the session, which stays unchanged meanwhile.
    boost::unordered_flat_set<std::string_view> visited;
    visited.reserve(std::min<std::size_t>(session.entries.size(), 128));
    std::optional<std::string_view> id = *session.last_entry_id;
    std::string key;
    while (id && visited.insert(*id).second) {
        key.assign(*id);
        const auto found = session.entry_positions.find(key);
        // A parent that is not in the index, or whose position lies past the entries, ends the
        // walk; the entries found up to then are still used.
        if (found == session.entry_positions.end() || found->second >= session.entries.size()) break;
        const auto& entry = session.entries[found->second];
        path.push_back(&entry);
        const auto& parent = entry.base().parent_id;
        id = parent ? std::optional<std::string_view>(*parent) : std::nullopt;
    }
    // The walk went from leaf to root. kept_range_start and the counting after it depend on the
    // order root first.
    std::reverse(path.begin(), path.end());
    return path;
}

// Where the entries that reach the model start: after the last compaction, from its
// first kept entry when that entry is on the path.
std::size_t kept_range_start(const std::vector<const session::SessionEntry*>& path) {
    // Searching from the back finds the latest compaction, so earlier ones have no influence on
    // the range.
    const auto last = std::find_if(path.rbegin(), path.rend(),
                                   [](const session::SessionEntry* e) { return std::holds_alternative<session::CompactionEntry>(e->variant()); });
    if (last == path.rend()) return 0;
    const auto& compaction = std::get<session::CompactionEntry>((*last)->variant());
    // The first kept entry may come before the compaction, so the whole path is searched from the
    // root. The compaction then lies inside the range, which is harmless to the figures because
    // only message entries are counted.
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i]->base().id == compaction.first_kept_entry_id) return i;
    }
    // With five entries and the compaction at index 2, the distance to rend is 3, the index just
    // after it. A compaction at the very end gives path.size(), and the caller's loop then counts
    // nothing.
    return static_cast<std::size_t>(path.rend() - last);  // the entry after the compaction
}

}  // namespace

void count_message(UsageTally& tally, const session::SessionMessage& message) {
    if (const auto* a = std::get_if<session::AssistantMessage>(&message.variant())) {
        const auto calls = static_cast<std::uint64_t>(std::count_if(
            a->content.begin(), a->content.end(), [](const session::ContentBlock& b) { return std::holds_alternative<session::ToolCall>(b.variant()); }));
        tally.assistant_messages = saturating_add(tally.assistant_messages, 1);
        tally.tool_calls = saturating_add(tally.tool_calls, calls);
        tally.input_tokens = saturating_add(tally.input_tokens, a->usage.input);
        tally.output_tokens = saturating_add(tally.output_tokens, a->usage.output);
        tally.cache_read_tokens = saturating_add(tally.cache_read_tokens, a->usage.cache_read);
        tally.cache_write_tokens = saturating_add(tally.cache_write_tokens, a->usage.cache_write);
        tally.total_cost += a->usage.cost.total;
    } else if (std::holds_alternative<session::ToolResultMessage>(message.variant())) {
        tally.tool_results = saturating_add(tally.tool_results, 1);
    }
}

// The sampled and skipped counts are left out on purpose of the sum: collect_usage_telemetry keeps
// them itself, as only it knows whether a session gave a tally.
void add_tally(UsageTelemetry& totals, const UsageTally& tally) {
    totals.assistant_messages = saturating_add(totals.assistant_messages, tally.assistant_messages);
    totals.tool_calls = saturating_add(totals.tool_calls, tally.tool_calls);
    totals.tool_results = saturating_add(totals.tool_results, tally.tool_results);
    totals.input_tokens = saturating_add(totals.input_tokens, tally.input_tokens);
    totals.output_tokens = saturating_add(totals.output_tokens, tally.output_tokens);
    totals.cache_read_tokens = saturating_add(totals.cache_read_tokens, tally.cache_read_tokens);
    totals.cache_write_tokens = saturating_add(totals.cache_write_tokens, tally.cache_write_tokens);
    totals.total_cost += tally.total_cost;
}

std::optional<UsageTally> tally_jsonl_session(const std::filesystem::path& path) {
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return std::nullopt;
    session::LineBuffer lines(*file);
    // One document serves all lines of the file. It is local to the call, so sessions read in
    // parallel do not share it.
    json::Document scratch;
    UsageTally tally;
    (void)lines.next();  // the header, unexamined; a failed read of it is ignored
    for (;;) {
        // The previous line is given up before the next is read. Nothing taken from it is needed
        // any more, since the entry is gone and the tally holds only numbers.
        lines.release();
        auto next = lines.next();
        // Two levels of result: a failed outer one is a read error and discards the session, while
        // an empty inner one is the end of the file, the only place where a tally is returned.
        if (!next) return std::nullopt;
        if (!*next) return tally;
        const auto line = without_line_end(lines.text(**next));
        // Comes before the blank test and the parsing, so both work on valid text.
        if (!text::is_valid_utf8(line)) return std::nullopt;
        if (desktop::is_blank(line)) continue;
        auto entry = session::SessionEntry::from_json_str(line, scratch);
        if (!entry) return std::nullopt;
        // Entries of other kinds must still parse, or the session is dropped, but they add
        // nothing.
        if (const auto* m = std::get_if<session::MessageEntry>(&entry->variant())) count_message(tally, m->message);
    }
}

UsageTally tally_opened_session(const session::Session& session) {
    UsageTally tally;
    const auto path = context_path(session);
    // The summaries the model context would start with are user messages and count
    // nothing; so do branch summaries. Counting the message entries of the kept range
    // gives the figures of the converted context without building it.
    for (std::size_t i = kept_range_start(path); i < path.size(); ++i) {
        if (const auto* m = std::get_if<session::MessageEntry>(&path[i]->variant())) count_message(tally, m->message);
    }
    return tally;
}

std::optional<UsageTally> tally_stored_session(const std::filesystem::path& path) {
    auto session = session_access::open_session_for_preview(path, [](std::string_view) {});
    if (!session) return std::nullopt;
    return tally_opened_session(*session);
}

UsageTelemetry collect_usage_telemetry(std::span<const session_index::SessionIndexRow> rows) {
    const auto sampled = rows.first(std::min(rows.size(), kTelemetrySessions));
    // The sessions are read side by side; their tallies are added in row order, so the
    // cost sum is the same as one after the other.
    std::vector<std::optional<UsageTally>> tallies(sampled.size());
    parallel_for(sampled.size(), load_workers(), [&](std::size_t i) {
        const auto path = platform::path_from_utf8(sampled[i].path);
        tallies[i] = session_access::path_extension(path) == "jsonl" ? tally_jsonl_session(path) : tally_stored_session(path);
    });
    UsageTelemetry totals;
    // Each sampled row ends up in exactly one of the two counts: of 30 rows 24 are taken, and if 2
    // of those cannot be read, the result is 22 sampled and 2 skipped.
    for (const auto& tally : tallies) {
        if (tally) {
            totals.sampled_sessions = saturating_add(totals.sampled_sessions, 1);
            add_tally(totals, *tally);
        } else {
            totals.skipped_sessions = saturating_add(totals.skipped_sessions, 1);
        }
    }
    return totals;
}

}  // namespace desktop
