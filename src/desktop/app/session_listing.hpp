#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/model/snapshot.hpp"

// What the session library, the Sessions page and its header list, derived from the state and
// kept until what it reads changes: the rows the library's filters keep and the profile groups.
// Each row's lower-cased texts are made once per snapshot, by the load that made the snapshot
// (fold_session_rows, on the loading thread) or else on first use, so a keystroke in the search
// box costs at most one pass of substring searches over them; a query typed before (erased back
// to, or typed again) reuses its rows. The listing itself is main thread only.

namespace desktop {

struct DesktopApp;

struct SessionLaneGroup {
    std::string id;  // "__all_agents__", a profile id or "__unassigned_agent__"
    std::string label;
    std::optional<std::string> latest_title;  // title of the group's first row in snapshot order
    std::size_t session_count = 0;
    bool operator==(const SessionLaneGroup&) const = default;
};

// The per-snapshot part: each row's folded title, cwd, path and id in one buffer, the indexes of
// its profile and of its cwd, and the rows counted per profile group. Independent of the language.
struct SessionRowFolds {
    // Ends every folded field, so a needle without this byte never matches across two fields.
    static constexpr char SEPARATOR = '\0';
    enum Field : std::size_t { TITLE, CWD, PATH, ID };
    struct Row {
        std::size_t begin = 0;         // of the row's title in `text`
        std::uint32_t fields[3] = {};  // starts of cwd, path and id, from `begin`
        std::int32_t profile = -1;     // into the snapshot's agent profiles; -1: none known
        std::uint32_t workspace = 0;   // into `workspaces`
    };
    // A group's row count and its first row (an index into the snapshot's rows).
    struct Count {
        std::size_t rows = 0;
        std::size_t first = 0;
    };
    std::string text;  // per row: title, cwd, path and id, each followed by SEPARATOR
    std::vector<Row> rows;
    std::vector<std::string> workspaces;     // each row's cwd as stored, each once
    std::vector<std::string> profile_names;  // folded display names, one per agent profile
    Count all;
    std::vector<Count> by_profile;  // one per agent profile entry
    Count unknown_profile;          // rows with no known profile
    std::weak_ptr<const DesktopSnapshot> source;  // the snapshot folded

    // Row `r`'s texts, separators included.
    std::string_view row_text(std::size_t r) const {
        const std::size_t end = r + 1 < rows.size() ? rows[r + 1].begin : text.size();
        return std::string_view(text).substr(rows[r].begin, end - rows[r].begin);
    }
    // One folded field of row `r`, without its separator.
    std::string_view field(std::size_t r, Field f) const {
        const std::string_view all = row_text(r);
        const std::size_t from = f == TITLE ? 0 : rows[r].fields[f - 1];
        const std::size_t to = f == ID ? all.size() : rows[r].fields[f];
        return all.substr(from, to - from - 1);
    }
};

// Folds every row of `snapshot` (not null); safe on any thread.
SessionRowFolds fold_session_rows(const std::shared_ptr<const DesktopSnapshot>& snapshot);

class SessionListing {
public:
    SessionListing() = default;
    // A listing that starts on `snapshot` with its rows already folded; folds of another
    // snapshot are ignored.
    SessionListing(std::shared_ptr<const DesktopSnapshot> snapshot, std::shared_ptr<const SessionRowFolds> folds);

    // The rows that pass the workspace focus, the profile lane and the search text, borrowed
    // from the snapshot, in snapshot order.
    const std::vector<const SessionRow*>& kept(const DesktopApp& app);
    // All sessions first, then one group per agent profile (empty ones included), then, only
    // when some row has no known profile, the legacy group. Counts ignore the filters.
    const std::vector<SessionLaneGroup>& groups(const DesktopApp& app);

    // Whether the current snapshot's rows had to be folded here rather than arriving folded.
    bool folded_here() const { return folded_here_; }

private:
    void index_snapshot(const DesktopApp& app);
    void index_language(const DesktopApp& app);

    std::shared_ptr<const DesktopSnapshot> snapshot_;  // held: its address is the key
    std::shared_ptr<const SessionRowFolds> folds_;
    bool folded_here_ = false;

    std::optional<bool> chinese_;
    std::string folded_unassigned_;
    std::vector<SessionLaneGroup> groups_;

    // The kept rows of the last few queries, the latest at the back; `needle` is the query
    // folded, `workspace` and `lane` trimmed.
    struct KeptQuery {
        std::string query;  // trimmed, as typed
        std::string needle;
        std::string workspace;
        std::string lane;
        std::vector<const SessionRow*> rows;
    };
    std::list<KeptQuery> recent_;
    std::vector<const SessionRow*> search(const KeptQuery& query, const std::vector<const SessionRow*>* within) const;
    void remember(KeptQuery query);
};

// The state's listing, made on first use and shared by copies of the state.
SessionListing& session_listing(const DesktopApp& app);

}  // namespace desktop
