/*
 * Works out which session rows pass the workspace, lane and search filters, and how many rows each
 * profile group has. The texts of all rows are folded once into a single buffer; a query then goes
 * from the trimmed drafts to a folded needle, then to a recent result that fits, or else to a
 * search over the snapshot or a wider kept result. The snapshot must be indexed before the
 * language, because a new snapshot discards what the language step built. Kept rows point into the
 * snapshot the listing holds.
 */
#include "desktop/app/session_listing.hpp"

#include <algorithm>
#include <unordered_map>

#include "desktop/app/desktop_app.hpp"
#include "desktop/common/case_fold.hpp"
#include "desktop/common/substring_finder.hpp"
#include "desktop/common/text.hpp"
#include "text/ascii_case.hpp"

namespace desktop {
namespace {

// Rows must be counted in ascending order, since only the first call stores an index: counting row
// 4 and then row 7 gives two rows with first 4.
void count_folded_row(SessionRowFolds::Count& count, std::size_t row) {
    if (count.rows++ == 0) count.first = row;
}

SessionLaneGroup lane_group(std::string id, std::string label, const SessionRowFolds::Count& count,
                            const std::vector<SessionRow>& rows) {
    SessionLaneGroup group{std::move(id), std::move(label), std::nullopt, count.rows};
    // `first` is 0 for an empty group too, so the count decides whether there is a title;
    // otherwise an empty group would show row 0's.
    if (count.rows > 0) group.latest_title = rows[count.first].title;
    return group;
}

// Appends `text` lower-cased and the separator; ASCII text without a copy.
void append_folded_field(std::string& out, std::string_view text) {
    const bool ascii = std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        for (char c : text) out.push_back(text::ascii_lower(c));
    } else {
        out += fold_case(text);
    }
    // Written after an empty text as well, so each row has four separators and the field offsets
    // hold.
    out.push_back(SessionRowFolds::SEPARATOR);
}

// At most this many queries' rows, and this many rows over all of them, are kept for reuse.
constexpr std::size_t KEPT_QUERIES = 8;
// 524,288 rows, or 4 MiB of pointers at 8 bytes each.
constexpr std::size_t KEPT_ROWS = std::size_t(1) << 19;

// Whether the rows kept for `wide` hold every row `narrow` keeps.
bool kept_rows_cover(const auto& wide, const auto& narrow) {
    // An empty workspace, lane or needle excludes nothing. A text that holds the narrow needle
    // also holds every part of it, so the rows kept for `ab` include those for `cab`.
    const bool every_lane = wide.lane.empty() || wide.lane == ALL_AGENTS_LANE;
    return (wide.workspace.empty() || wide.workspace == narrow.workspace) && (every_lane || wide.lane == narrow.lane) &&
           narrow.needle.find(wide.needle) != std::string::npos;
}

}  // namespace

SessionRowFolds fold_session_rows(const std::shared_ptr<const DesktopSnapshot>& from) {
    const DesktopSnapshot& snapshot = *from;
    SessionRowFolds folds;
    folds.source = from;
    const auto& profiles = snapshot.context.agent_profiles;
    std::unordered_map<std::string_view, std::int32_t> first_profile;
    // Rows are counted under every profile entry carrying their id, as a scan per profile would.
    std::unordered_map<std::string_view, std::vector<std::size_t>> entries;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        // For a repeated id the first entry wins, as it does in the lane lookup of search(), so
        // both sides compare the same index.
        first_profile.try_emplace(profiles[i].id, std::int32_t(i));
        entries[profiles[i].id].push_back(i);
    }
    for (const AgentProfileSummary& p : profiles) folds.profile_names.push_back(fold_case(p.display_name));
    folds.by_profile.resize(profiles.size());
    folds.rows.reserve(snapshot.sessions.size());
    std::size_t bytes = 0;
    // The 4 stands for one separator per field. The sum is an estimate, as folding may change
    // lengths.
    for (const SessionRow& row : snapshot.sessions) bytes += row.title.size() + row.cwd.size() + row.path.size() + row.id.size() + 4;
    folds.text.reserve(bytes);
    std::unordered_map<std::string_view, std::uint32_t> workspaces;
    for (std::size_t r = 0; r < snapshot.sessions.size(); ++r) {
        const SessionRow& row = snapshot.sessions[r];
        SessionRowFolds::Row folded;
        folded.begin = folds.text.size();
        append_folded_field(folds.text, row.title);
        // Each offset is the start of the next field. Title `Ab`, cwd `/x` and path `/p` give 3, 6
        // and 9, counting one separator after each.
        folded.fields[0] = std::uint32_t(folds.text.size() - folded.begin);
        append_folded_field(folds.text, row.cwd);
        folded.fields[1] = std::uint32_t(folds.text.size() - folded.begin);
        append_folded_field(folds.text, row.path);
        folded.fields[2] = std::uint32_t(folds.text.size() - folded.begin);
        append_folded_field(folds.text, row.id);
        // A new cwd gets the index it is about to take in `workspaces`, so search() can compare
        // workspaces by number instead of by text.
        auto [workspace, added] = workspaces.try_emplace(row.cwd, std::uint32_t(folds.workspaces.size()));
        if (added) folds.workspaces.push_back(row.cwd);
        folded.workspace = workspace->second;
        if (row.agent_profile_id) {
            auto it = first_profile.find(*row.agent_profile_id);
            if (it != first_profile.end()) folded.profile = it->second;
        }
        count_folded_row(folds.all, r);
        // Rows without a profile id and rows whose id no profile carries both still have -1 here.
        if (folded.profile < 0) {
            count_folded_row(folds.unknown_profile, r);
        } else {
            for (std::size_t i : entries[profiles[std::size_t(folded.profile)].id]) count_folded_row(folds.by_profile[i], r);
        }
        folds.rows.push_back(folded);
    }
    // Folding can change a text's length; keep the buffer near its size.
    if (folds.text.capacity() > folds.text.size() + folds.text.size() / 8) folds.text.shrink_to_fit();
    return folds;
}

// Folds are accepted only if their weak source still locks to this very snapshot. A snapshot that
// is gone locks to null, which cannot equal the non-null one held here.
SessionListing::SessionListing(std::shared_ptr<const DesktopSnapshot> snapshot, std::shared_ptr<const SessionRowFolds> folds)
    : snapshot_(std::move(snapshot)), folds_(std::move(folds)) {
    // Folds of another snapshot are dropped; the rows are then folded on first use.
    if (!snapshot_ || (folds_ && folds_->source.lock() != snapshot_)) folds_.reset();
}

void SessionListing::index_snapshot(const DesktopApp& app) {
    // The same snapshot can still lack folds when the constructor dropped them or got none.
    if (snapshot_ == app.snapshot && folds_) return;
    snapshot_ = app.snapshot;
    folds_ = std::make_shared<const SessionRowFolds>(fold_session_rows(snapshot_));
    folded_here_ = true;
    // The groups and the kept row pointers belong to the old snapshot. Emptying `chinese_` makes
    // index_language rebuild the groups even if the language stays the same.
    chinese_.reset();
    recent_.clear();
}

void SessionListing::index_language(const DesktopApp& app) {
    const bool chinese = app.is_chinese();
    // An empty optional equals neither true nor false, so the first call after a new snapshot
    // always goes on.
    if (chinese_ == chinese) return;
    chinese_ = chinese;
    // This word takes part in the search for rows without a known profile, so results kept under
    // the other language no longer hold and are cleared with it.
    folded_unassigned_ = fold_case(app.localized("Unassigned", "未归档"));
    recent_.clear();

    const auto& rows = snapshot_->sessions;
    const auto& profiles = snapshot_->context.agent_profiles;
    groups_.clear();
    groups_.reserve(profiles.size() + 2);
    groups_.push_back(lane_group(std::string(ALL_AGENTS_LANE), app.localized("All profiles", "全部角色"), folds_->all, rows));
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        groups_.push_back(lane_group(profiles[i].id, profiles[i].display_name, folds_->by_profile[i], rows));
    }
    if (folds_->unknown_profile.rows > 0) {
        groups_.push_back(lane_group(std::string(UNASSIGNED_AGENT_LANE), app.localized("Legacy", "遗留"),
                                     folds_->unknown_profile, rows));
    }
}

const std::vector<SessionLaneGroup>& SessionListing::groups(const DesktopApp& app) {
    index_snapshot(app);
    index_language(app);
    return groups_;
}

// The returned reference points into the newest entry of `recent_`. List nodes do not move, but a
// later call may drop the entry, so use the rows before asking again.
const std::vector<const SessionRow*>& SessionListing::kept(const DesktopApp& app) {
    index_snapshot(app);
    index_language(app);
    const std::string_view query = trim(app.drafts.session_filter);
    const std::string_view workspace = trim(app.drafts.workspace_focus);
    const std::string_view lane = trim(app.drafts.selected_agent_lane);
    if (!recent_.empty()) {
        const KeptQuery& last = recent_.back();
        // Compares the query as typed, so repeated calls with unchanged drafts skip the folding.
        if (last.query == query && last.workspace == workspace && last.lane == lane) return last.rows;
    }
    KeptQuery wanted{std::string(query), query.empty() ? std::string() : fold_case(query), std::string(workspace),
                     std::string(lane), {}};
    // The same rows asked before: reuse them.
    for (auto it = recent_.begin(); it != recent_.end(); ++it) {
        // Typing `AB` after `ab` gives the same needle and lands here. The splice moves the entry
        // to the back without copying its rows and marks it as the latest.
        if (it->needle == wanted.needle && it->workspace == wanted.workspace && it->lane == wanted.lane) {
            it->query = std::move(wanted.query);
            recent_.splice(recent_.end(), recent_, it);
            return recent_.back().rows;
        }
    }
    // Else search the fewest rows known to hold every row kept.
    const std::vector<const SessionRow*>* within = nullptr;
    // If no entry covers the query, `within` stays null and search() walks the whole snapshot.
    for (const KeptQuery& known : recent_) {
        if (kept_rows_cover(known, wanted) && (within == nullptr || known.rows.size() < within->size())) within = &known.rows;
    }
    // The search must end before remember() runs, because `within` points into an entry that
    // remember() may drop.
    wanted.rows = search(wanted, within);
    remember(std::move(wanted));
    return recent_.back().rows;
}

void SessionListing::remember(KeptQuery query) {
    recent_.push_back(std::move(query));
    std::size_t rows = 0;
    for (const KeptQuery& known : recent_) rows += known.rows.size();
    // Drops the oldest entries first but never the last one, even when it alone is over the row
    // limit, since kept() returns a reference to it. Three results of 200,000 rows make 600,000,
    // so one goes and 400,000 remain.
    while (recent_.size() > 1 && (recent_.size() > KEPT_QUERIES || rows > KEPT_ROWS)) {
        rows -= recent_.front().rows.size();
        recent_.pop_front();
    }
}

std::vector<const SessionRow*> SessionListing::search(const KeptQuery& query, const std::vector<const SessionRow*>* within) const {
    const SessionRowFolds& folds = *folds_;
    const auto& rows = snapshot_->sessions;
    const auto& profiles = snapshot_->context.agent_profiles;
    const std::string_view workspace = query.workspace;
    const std::string_view lane = query.lane;
    const bool every_lane = lane.empty() || lane == ALL_AGENTS_LANE;
    const bool unassigned_lane = lane == UNASSIGNED_AGENT_LANE;
    const bool no_profiles = profiles.empty();
    // A lane naming a listed profile is that profile's rows; one naming none is matched by id.
    std::int32_t lane_profile = -1;
    if (!every_lane && !unassigned_lane) {
        auto it = std::ranges::find(profiles, lane, &AgentProfileSummary::id);
        if (it != profiles.end()) lane_profile = std::int32_t(it - profiles.begin());
    }
    // The focused workspace is one cwd of the snapshot, or no row is kept.
    std::uint32_t workspace_index = 0;
    if (!workspace.empty()) {
        auto it = std::ranges::find(folds.workspaces, workspace);
        if (it == folds.workspaces.end()) return {};
        workspace_index = std::uint32_t(it - folds.workspaces.begin());
    }
    const auto in_scope = [&](std::size_t r) {
        const SessionRowFolds::Row& folded = folds.rows[r];
        if (!workspace.empty() && folded.workspace != workspace_index) return false;
        if (every_lane) return true;
        if (unassigned_lane) return no_profiles || folded.profile < 0;
        if (lane_profile >= 0) return folded.profile == lane_profile;
        // Reached for a lane that names no listed profile; a row without a profile id never equals
        // it.
        return rows[r].agent_profile_id == lane;
    };

    const std::string& needle = query.needle;
    // The agent name is decided once per profile.
    std::vector<char> name_hits(profiles.size(), 0);
    bool unassigned_hit = false;
    if (!needle.empty()) {
        // A hit in the profile's name keeps all of that profile's rows in scope, whatever their
        // own texts hold.
        for (std::size_t i = 0; i < profiles.size(); ++i) name_hits[i] = folds.profile_names[i].find(needle) != std::string::npos;
        unassigned_hit = folded_unassigned_.find(needle) != std::string::npos;
    }
    const SubstringFinder finder(needle);
    // A needle holding the separator could match across fields: search each field apart then.
    const bool by_field = needle.find(SessionRowFolds::SEPARATOR) != std::string::npos;
    // Over most rows, one search runs on from each hit to the next; over few, each row is searched alone.
    const std::size_t count = within != nullptr ? within->size() : rows.size();
    // With 1,000 rows in the snapshot, 125 candidates still run on (125 * 8 = 1,000), while 124
    // are searched one by one.
    const bool run_on = count * 8 >= rows.size();
    const char* const text_end = folds.text.data() + folds.text.size();
    const char* next_hit = nullptr;
    const auto text_hit = [&](std::size_t r) {
        if (by_field) {
            for (auto f : {SessionRowFolds::TITLE, SessionRowFolds::CWD, SessionRowFolds::PATH, SessionRowFolds::ID}) {
                if (folds.field(r, f).find(needle) != std::string_view::npos) return true;
            }
            return false;
        }
        const std::string_view row = folds.row_text(r);
        const char* const from = row.data();
        const char* const to = row.data() + row.size();
        if (!run_on) return finder.find(from, to) != to;
        // `next_hit` is the first hit at or after an earlier row's start, so a new search is
        // needed only once it falls behind this row. With rows starting at 0, 40 and 90 and a hit
        // at 95, the first row searches, the second sees a hit past its end, and the third matches
        // without searching. This needs rows visited in ascending order, which the snapshot and
        // every kept result give. When nothing is left to find, `next_hit` is the buffer's end,
        // which is below no row's end.
        if (next_hit == nullptr || next_hit < from) next_hit = finder.find(from, text_end);
        return next_hit < to;
    };

    std::vector<const SessionRow*> kept;
    kept.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The pointer difference is the row's index. It holds because index_snapshot clears kept
        // results whenever the snapshot changes, so `within` points into these same rows.
        const std::size_t r = within != nullptr ? std::size_t((*within)[i] - rows.data()) : i;
        if (!in_scope(r)) continue;
        if (!needle.empty()) {
            const std::int32_t profile = folds.rows[r].profile;
            const bool name_hit = profile >= 0 ? name_hits[std::size_t(profile)] != 0 : unassigned_hit;
            if (!name_hit && !text_hit(r)) continue;
        }
        kept.push_back(&rows[r]);
    }
    // Space was reserved for every candidate; a narrow result gives it back, since it may stay in
    // `recent_` for a while.
    if (kept.capacity() > 2 * kept.size()) kept.shrink_to_fit();
    return kept;
}

SessionListing& session_listing(const DesktopApp& app) {
    // The field is set through a const state, so it must stay mutable. The check takes no lock and
    // relies on being called from one thread.
    if (!app.session_listing) app.session_listing = std::make_shared<SessionListing>();
    return *app.session_listing;
}

}  // namespace desktop
