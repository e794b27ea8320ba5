#include "desktop/app/session_listing.hpp"

#include <algorithm>
#include <unordered_map>

#include "desktop/app/desktop_app.hpp"
#include "desktop/common/case_fold.hpp"
#include "desktop/common/text.hpp"

namespace desktop {
namespace {

void count_folded_row(SessionRowFolds::Count& count, std::size_t row) {
    if (count.rows++ == 0) count.first = row;
}

SessionLaneGroup lane_group(std::string id, std::string label, const SessionRowFolds::Count& count,
                            const std::vector<SessionRow>& rows) {
    SessionLaneGroup group{std::move(id), std::move(label), std::nullopt, count.rows};
    if (count.rows > 0) group.latest_title = rows[count.first].title;
    return group;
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
        first_profile.try_emplace(profiles[i].id, std::int32_t(i));
        entries[profiles[i].id].push_back(i);
    }
    for (const AgentProfileSummary& p : profiles) folds.profile_names.push_back(fold_case(p.display_name));
    folds.by_profile.resize(profiles.size());
    folds.rows.reserve(snapshot.sessions.size());
    for (std::size_t r = 0; r < snapshot.sessions.size(); ++r) {
        const SessionRow& row = snapshot.sessions[r];
        SessionRowFolds::Row folded{fold_case(row.title), fold_case(row.cwd), fold_case(row.path), fold_case(row.id), -1};
        if (row.agent_profile_id) {
            auto it = first_profile.find(*row.agent_profile_id);
            if (it != first_profile.end()) folded.profile = it->second;
        }
        count_folded_row(folds.all, r);
        if (folded.profile < 0) {
            count_folded_row(folds.unknown_profile, r);
        } else {
            for (std::size_t i : entries[profiles[std::size_t(folded.profile)].id]) count_folded_row(folds.by_profile[i], r);
        }
        folds.rows.push_back(std::move(folded));
    }
    return folds;
}

SessionListing::SessionListing(std::shared_ptr<const DesktopSnapshot> snapshot, std::shared_ptr<const SessionRowFolds> folds)
    : snapshot_(std::move(snapshot)), folds_(std::move(folds)) {
    // Folds of another snapshot are dropped; the rows are then folded on first use.
    if (!snapshot_ || (folds_ && folds_->source.lock() != snapshot_)) folds_.reset();
}

void SessionListing::index_snapshot(const DesktopApp& app) {
    if (snapshot_ == app.snapshot && folds_) return;
    snapshot_ = app.snapshot;
    folds_ = std::make_shared<const SessionRowFolds>(fold_session_rows(snapshot_));
    folded_here_ = true;
    chinese_.reset();
    kept_valid_ = false;
}

void SessionListing::index_language(const DesktopApp& app) {
    const bool chinese = app.is_chinese();
    if (chinese_ == chinese) return;
    chinese_ = chinese;
    folded_unassigned_ = fold_case(app.localized("Unassigned", "未归档"));
    kept_valid_ = false;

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

const std::vector<const SessionRow*>& SessionListing::kept(const DesktopApp& app) {
    index_snapshot(app);
    index_language(app);
    const std::string_view query = trim(app.drafts.session_filter);
    const std::string_view workspace = trim(app.drafts.workspace_focus);
    const std::string& lane = app.drafts.selected_agent_lane;
    if (kept_valid_ && query == query_ && workspace == workspace_ && lane == lane_) return kept_;
    std::string needle = query.empty() ? std::string() : fold_case(query);
    // A needle holding the last one keeps a subset of the last rows: search only those.
    const bool narrowing = kept_valid_ && workspace == workspace_ && lane == lane_ && !needle_.empty() &&
                           needle.find(needle_) != std::string::npos;
    query_ = query;
    workspace_ = workspace;
    lane_ = lane;
    needle_ = std::move(needle);
    kept_valid_ = true;
    const std::string& needle_ref = needle_;
    const std::string_view trimmed_lane = trim(lane);
    const bool every_lane = trimmed_lane.empty() || trimmed_lane == ALL_AGENTS_LANE;
    const bool unassigned_lane = trimmed_lane == UNASSIGNED_AGENT_LANE;
    const bool no_profiles = snapshot_->context.agent_profiles.empty();
    const auto& rows = snapshot_->sessions;
    std::vector<std::size_t> candidates;
    if (narrowing) {
        candidates.reserve(kept_.size());
        for (const SessionRow* row : kept_) candidates.push_back(std::size_t(row - rows.data()));
    }
    kept_.clear();
    const std::size_t count = narrowing ? candidates.size() : rows.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t r = narrowing ? candidates[i] : i;
        const SessionRow& row = rows[r];
        const SessionRowFolds::Row& folded = folds_->rows[r];
        if (!workspace.empty() && row.cwd != workspace) continue;
        if (unassigned_lane) {
            if (!no_profiles && folded.profile >= 0) continue;
        } else if (!every_lane && row.agent_profile_id != trimmed_lane) {
            continue;
        }
        if (!needle_ref.empty()) {
            const std::string& agent = folded.profile >= 0 ? folds_->profile_names[std::size_t(folded.profile)] : folded_unassigned_;
            const bool hit = folded.title.find(needle_ref) != std::string::npos ||
                             folded.cwd.find(needle_ref) != std::string::npos ||
                             folded.path.find(needle_ref) != std::string::npos ||
                             folded.id.find(needle_ref) != std::string::npos || agent.find(needle_ref) != std::string::npos;
            if (!hit) continue;
        }
        kept_.push_back(&row);
    }
    return kept_;
}

SessionListing& session_listing(const DesktopApp& app) {
    if (!app.session_listing) app.session_listing = std::make_shared<SessionListing>();
    return *app.session_listing;
}

}  // namespace desktop
