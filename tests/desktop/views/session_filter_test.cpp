/*
 * Checks which session rows survive the search text, workspace focus and agent lane, how rows are
 * counted per profile, and how text is folded for comparison. A test writes values into app.drafts
 * and asks the listing again; the app object carries kept results from one question to the next,
 * so the order of steps is part of what is tested. Small cases name the expected titles, while the
 * longer runs compare against by_the_rule, a plain search that keeps nothing. Rows travel as
 * pointers into the current snapshot, so they must not be read once that snapshot is gone.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "chat_fixture.hpp"
#include "desktop/app/session_listing.hpp"
#include "desktop/common/case_fold.hpp"
#include "desktop/common/text.hpp"
#include "desktop/views/state_kit.hpp"
#include "desktop/views/session_filter.hpp"
#include "desktop/views/session_groups.hpp"

namespace desktop::views {
namespace {

using namespace test_support;

// Copies the strings out of the rows, so a result can still be compared after the snapshot that
// owned the rows has been replaced.
std::vector<std::string> titles(const std::vector<const SessionRow*>& rows) {
    std::vector<std::string> out;
    for (const SessionRow* row : rows) out.push_back(row->title);
    return out;
}

class SessionFilter : public ::testing::Test {
protected:
    // The rows differ in small ways the tests rely on. Row 4's workspace has a trailing slash, row
    // 3 has no lane, and row 4's lane "gone" belongs to no profile, so rows 3 and 4 both count as
    // unassigned.
    DesktopApp app = chat_app(chat_snapshot({
        chat_row("/s/1.jsonl", "Refactor the PARSER", "/home/me/kivo", "main"),
        chat_row("/s/2.jsonl", "修复登录页面的错误", "/home/me/网站", "ops"),
        chat_row("/s/3.jsonl", "Café menu ÉTÉ", "/home/me/kivo", std::nullopt),
        chat_row("/s/4.jsonl", "Ship notes", "/home/me/kivo/", "gone"),
        chat_row("/s/5.jsonl", "ΣΊΣΥΦΟΣ release", "/home/me/other", "main"),
    }));

    // Asks again on each call with whatever the drafts hold at that moment; a test changes a draft
    // and calls this without any refresh step.
    std::vector<std::string> kept() { return titles(group_sessions_by_lane(app)); }
};

TEST_F(SessionFilter, NoFiltersKeepEveryRowInSnapshotOrder) {
    EXPECT_EQ(kept().size(), 5u);
    // The blank query stays set for the rest of the test, so the last check covers a blank query
    // and a blank lane together.
    app.drafts.session_filter = "   ";
    EXPECT_EQ(kept().size(), 5u) << "spaces alone are no query";
    app.drafts.selected_agent_lane = "";
    EXPECT_EQ(kept().size(), 5u);
}

TEST_F(SessionFilter, QueryLowerCasesBothSidesWithUnicodeRules) {
    // Each query is chosen to hit one field. "operator" finds row 2 because its lane "ops" is
    // displayed as Operator, and "UNASSIGNED" finds both the row without a lane and the row whose
    // lane has no profile.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"parser", {"Refactor the PARSER"}},
        {"  PARSER ", {"Refactor the PARSER"}},
        {"登录", {"修复登录页面的错误"}},
        {"网站", {"修复登录页面的错误"}},             // the workspace
        {"CAFÉ", {"Café menu ÉTÉ"}},                  // accented capitals
        {"été", {"Café menu ÉTÉ"}},
        {"σίσυ", {"ΣΊΣΥΦΟΣ release"}},               // Greek capitals
        {"operator", {"修复登录页面的错误"}},          // only the agent's display name matches
        {"UNASSIGNED", {"Café menu ÉTÉ", "Ship notes"}},
        {"/s/4", {"Ship notes"}},                     // the path
        {"5.jsonl-id", {"ΣΊΣΥΦΟΣ release"}},         // the id
        {"nothing like this", {}},
    };
    for (const auto& [query, expected] : cases) {
        app.drafts.session_filter = query;
        EXPECT_EQ(kept(), expected) << query;
    }
}

TEST_F(SessionFilter, ChineseInterfaceSearchesTheChineseAgentFallback) {
    // The fallback agent name depends on the interface language, so the searchable text of a row
    // can change while the snapshot stays the same.
    app.drafts.language_draft = "zh";
    app.drafts.session_filter = "未归档";
    EXPECT_EQ(kept(), (std::vector<std::string>{"Café menu ÉTÉ", "Ship notes"}));
}

TEST_F(SessionFilter, WorkspaceMatchesTheTrimmedPathExactly) {
    // Spaces around the focus are dropped but the path itself is compared as it stands, so row 4
    // with "/home/me/kivo/" is left out.
    app.drafts.workspace_focus = "  /home/me/kivo ";
    EXPECT_EQ(kept(), (std::vector<std::string>{"Refactor the PARSER", "Café menu ÉTÉ"}))
        << "a trailing separator is another workspace";
    // Unlike the query, the workspace is case-sensitive.
    app.drafts.workspace_focus = "/home/me/KIVO";
    EXPECT_TRUE(kept().empty());
    // Focus and query must both hold: the focus leaves row 2, and the query then has to match
    // within it.
    app.drafts.workspace_focus = "/home/me/网站";
    app.drafts.session_filter = "错误";
    EXPECT_EQ(kept(), (std::vector<std::string>{"修复登录页面的错误"}));
}

TEST_F(SessionFilter, LanesKeepTheirRows) {
    // A lane is trimmed before it is compared. A row with an unknown lane such as "gone" falls
    // under "__unassigned_agent__", whereas selecting an unknown lane such as "nobody" gives no
    // rows.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"main", {"Refactor the PARSER", "ΣΊΣΥΦΟΣ release"}},
        {" ops ", {"修复登录页面的错误"}},
        {"__unassigned_agent__", {"Café menu ÉTÉ", "Ship notes"}},
        {"__all_agents__", {"Refactor the PARSER", "修复登录页面的错误", "Café menu ÉTÉ", "Ship notes", "ΣΊΣΥΦΟΣ release"}},
        {"nobody", {}},
    };
    for (const auto& [lane, expected] : cases) {
        app.drafts.selected_agent_lane = lane;
        EXPECT_EQ(kept(), expected) << lane;
    }
    app.drafts.selected_agent_lane = "main";
    app.drafts.session_filter = "release";
    EXPECT_EQ(kept(), (std::vector<std::string>{"ΣΊΣΥΦΟΣ release"}));
}

TEST_F(SessionFilter, UnassignedLaneKeepsEveryRowWithoutProfiles) {
    DesktopSnapshot s = chat_snapshot({chat_row("/s/1", "one", "/w", "main"), chat_row("/s/2", "two", "/w")});
    // With no profiles left, even the row in lane "main" has nothing to belong to, so the
    // unassigned lane must return both rows.
    s.context.agent_profiles.clear();
    app = chat_app(std::move(s));
    app.drafts.selected_agent_lane = "__unassigned_agent__";
    EXPECT_EQ(kept().size(), 2u);
}

TEST(CaseFold, FullMappingsAndIllFormedBytes) {
    EXPECT_EQ(fold_case("ÀÉÎÕÜ ẞ"), "àéîõü ß");
    EXPECT_EQ(fold_case("中文ABC"), "中文abc");
    // A byte that is not valid UTF-8 becomes U+FFFD, whose encoding is EF BF BD, so folding can
    // make a string longer than its input.
    EXPECT_EQ(fold_case("a\xff"), "a\xEF\xBF\xBD");
    // The text is the first argument and the needle the second; an empty needle is found even in
    // an empty text.
    EXPECT_TRUE(contains_folded("Hello WORLD", "o w"));
    EXPECT_TRUE(contains_folded("", ""));
    EXPECT_FALSE(contains_folded("abc", "abcd"));
}

TEST(SessionProfileGroups, CountsEveryRowPerProfileAndLegacy) {
    // Rows 1 and 3 belong to "ops"; rows 2 and 4 go to the legacy group, one for a lane without a
    // profile and one for an empty lane.
    DesktopSnapshot s = chat_snapshot({chat_row("/s/1", "first", "/w", "ops"), chat_row("/s/2", "second", "/w", "gone"),
                                       chat_row("/s/3", "third", "/w", "ops"), chat_row("/s/4", "fourth", "/w", "")});
    // A second profile with the same id gets its own group over the same rows. The group counts
    // therefore add up to 0 + 2 + 2 + 2 = 6 although there are 4 rows, and must not be summed for
    // a total.
    s.context.agent_profiles.push_back(agent_profile("ops", "Twin"));
    DesktopApp app = chat_app(std::move(s));
    app.drafts.session_filter = "third";  // filters do not change the counts
    // The title in a group is that of its first row in snapshot order. A profile without rows is
    // still listed, with no title and a count of zero.
    const std::vector<SessionLaneGroup> expected = {
        {"__all_agents__", "All profiles", "first", 4},
        {"main", "Main", std::nullopt, 0},
        {"ops", "Operator", "first", 2},
        {"ops", "Twin", "first", 2},
        {"__unassigned_agent__", "Legacy", "second", 2},
    };
    EXPECT_EQ(session_profile_groups(app), expected);
}

TEST(SessionProfileGroups, EmptyAndProfileless) {
    DesktopApp app = chat_app(chat_snapshot());
    app.drafts.language_draft = "zh";
    // The language changes the label of the group for all rows, while profile names stay as the
    // profiles give them.
    const std::vector<SessionLaneGroup> empty = {
        {"__all_agents__", "全部角色", std::nullopt, 0}, {"main", "Main", std::nullopt, 0}, {"ops", "Operator", std::nullopt, 0}};
    EXPECT_EQ(session_profile_groups(app), empty) << "no legacy group without rows";

    DesktopSnapshot s = chat_snapshot({chat_row("/s/1", "one", "/w", "main"), chat_row("/s/2", "two", "/w")});
    s.context.agent_profiles.clear();
    // Assigning a new app also drops the Chinese language draft, which is why the labels expected
    // next are English.
    app = chat_app(std::move(s));
    const std::vector<SessionLaneGroup> legacy = {{"__all_agents__", "All profiles", "one", 2},
                                                  {"__unassigned_agent__", "Legacy", "one", 2}};
    EXPECT_EQ(session_profile_groups(app), legacy);
}

// The library's rule written out plainly: scope tests, then the lower-cased query in the title,
// cwd, path, id or agent name, in snapshot order.
std::vector<const SessionRow*> by_the_rule(const DesktopApp& app) {
    // Both views point into the drafts, so the drafts must not change while this function runs.
    const std::string_view workspace = desktop::trim(app.drafts.workspace_focus);
    const std::string_view query = desktop::trim(app.drafts.session_filter);
    std::vector<const SessionRow*> out;
    // The result holds addresses of rows in the snapshot. Comparing it with the listing's result
    // therefore checks that the same row objects come back in the same order, not merely rows with
    // equal text.
    for (const SessionRow& row : app.snapshot->sessions) {
        if (!workspace.empty() && row.cwd != workspace) continue;
        // The lane test is the library's own function, so this reference does not check the lane
        // rule independently; LanesKeepTheirRows does that with fixed titles.
        if (!agent_lane_matches(app.snapshot->context.agent_profiles, row, app.drafts.selected_agent_lane)) continue;
        if (!query.empty()) {
            const std::string q = fold_case(query);
            // Fields are searched one at a time and never joined, so a match cannot straddle two
            // of them. The agent name is looked up on the spot because it follows the language.
            const bool hit = fold_case(row.title).find(q) != std::string::npos ||
                             fold_case(row.cwd).find(q) != std::string::npos ||
                             fold_case(row.path).find(q) != std::string::npos || fold_case(row.id).find(q) != std::string::npos ||
                             fold_case(session_agent_name(app, row)).find(q) != std::string::npos;
            if (!hit) continue;
        }
        out.push_back(&row);
    }
    return out;
}

// The listing is kept between passes: every change of what it reads (search text, focus, lane,
// language, a new snapshot) must give the rule's rows again, and an unchanged state the same rows.
TEST_F(SessionFilter, KeptRowsFollowTheRuleAcrossEveryChange) {
    struct Step {
        const char* filter;
        const char* focus;
        const char* lane;
        const char* language;
    };
    // The order matters because each step starts from what earlier steps left behind. For example
    // "er" matches rows 1, 2 and 5 (PARSER, Operator, /home/me/other), "ERA" narrows that to row
    // 2, "eraxq" to none, and going back to "er" must bring all three rows back.
    const Step steps[] = {
        {"", "", "__all_agents__", ""},      {"p", "", "__all_agents__", ""},
        {"pa", "", "__all_agents__", ""},    {"PAR", "", "__all_agents__", ""},
        {"par", " /home/me/kivo", "", ""},   {"", "/home/me/kivo", "main", ""},
        {"é", "", "", ""},                   {"É", "", "__unassigned_agent__", ""},
        {"未归档", "", "", ""},              {"未归档", "", "", "zh"},
        {"unassigned", "", "", "zh"},        {"unassigned", "", "", "en"},
        {"operator", "", " ops", ""},        {"operator", "", "gone", ""},
        {"s/", "", "nobody", ""},            {"s/", "", "", ""},
        {"  ", "/home/me/other", "", ""},    {"ς", "", "", ""},
        // Typed forward (only the last rows are searched), past every match, and back.
        {"e", "", "", ""},                   {"er", "", "", ""},
        {"ERA", "", "", ""},                 {"eraxq", "", "", ""},
        {"er", "", "", ""},                  {"r", "", "", ""},
        // Erased, replaced and emptied; the focus and lane change under a standing filter.
        {"re", "", "", ""},                  {"ref", "", "", ""},
        {"re", "", "", ""},                  {"café", "", "", ""},
        {"", "", "", ""},                    {"re", "/home/me/kivo", "", ""},
        {"re", "/home/me/kivo", "main", ""}, {"r", "/home/me/kivo", "main", ""},
        {"re", "", "main", ""},              {"re", "", "", ""},
        {"", "", "__unassigned_agent__", ""}, {"é", "", "__unassigned_agent__", ""},
    };
    // One app serves the whole run; a fresh app for each step would never exercise rows kept from
    // a previous state.
    for (const Step& step : steps) {
        app.drafts.session_filter = step.filter;
        app.drafts.workspace_focus = step.focus;
        app.drafts.selected_agent_lane = step.lane;
        app.drafts.language_draft = step.language;
        const std::string where = std::string(step.filter) + "|" + step.focus + "|" + step.lane + "|" + step.language;
        EXPECT_EQ(filtered_sessions(app), by_the_rule(app)) << where;
        // The second question comes through the other entry point with nothing changed, so both
        // functions must agree on the kept rows.
        EXPECT_EQ(group_sessions_by_lane(app), by_the_rule(app)) << where << " (asked again)";
    }
    // A new snapshot with other rows and profiles under an unchanged filter.
    app.drafts = DesktopDrafts{};
    app.drafts.session_filter = "kivo";
    // Titles are kept here rather than row pointers, since the snapshot holding those rows is
    // about to be replaced.
    const auto before = titles(filtered_sessions(app));
    DesktopSnapshot s = chat_snapshot({chat_row("/s/9.jsonl", "kivo again", "/x", "ops"), chat_row("/s/8.jsonl", "other", "/x")});
    s.context.agent_profiles.push_back(agent_profile("ops", "Kivo team"));
    // The snapshot is swapped directly, without an update message, so the listing has to notice by
    // itself that its rows belong to another snapshot.
    app.snapshot = std::make_shared<const DesktopSnapshot>(std::move(s));
    EXPECT_NE(titles(filtered_sessions(app)), before);
    EXPECT_EQ(filtered_sessions(app), by_the_rule(app));
    EXPECT_EQ(titles(filtered_sessions(app)), (std::vector<std::string>{"kivo again"}));
}

// Many rows and a long run of keys, so that queries are answered from scratch, from the rows of
// an earlier query (few or most of the rows) and again after older queries were let go.
TEST(SessionFilterKeys, EveryKeyKeepsTheRulesRows) {
    const char* const titles[] = {"Refactor the PARSER", "修复登录页面", "Café ÉTÉ", "ΣΊΣΥΦΟΣ release", "parse notes"};
    const char* const folders[] = {"/home/me/kivo", "/home/me/网站", "/srv/Parser"};
    const std::optional<std::string> lanes[] = {"main", "ops", std::nullopt, "gone"};
    std::vector<SessionRow> rows;
    // The cycles of 5 titles, 3 folders and 4 lanes have no common factor, so 60 rows contain each
    // combination exactly once. Row 10, for instance, is "Refactor the PARSER 10" in the second
    // folder with no lane.
    for (int i = 0; i < 60; ++i) {
        rows.push_back(chat_row("/s/" + std::to_string(i) + ".jsonl", std::string(titles[i % 5]) + " " + std::to_string(i),
                                folders[i % 3], lanes[i % 4]));
    }
    DesktopApp app = chat_app(chat_snapshot(std::move(rows)));
    struct Step {
        const char* filter;
        const char* focus;
        const char* lane;
    };
    // Result sizes vary widely on purpose of the comparison: "parser" matches 12 titles and 20
    // folders, 4 of them in the same row, so 28 rows; "parser 1" leaves rows 10 and 15, and
    // "parser 10" leaves one. Stepping back must widen the result again.
    const Step steps[] = {
        {"p", "", ""},           {"pa", "", ""},           {"par", "", ""},        {"pars", "", ""},
        {"parse", "", ""},       {"parser", "", ""},       {"parser 1", "", ""},   {"parser 10", "", ""},
        {"parser 1", "", ""},    {"parser", "", ""},       {"pars", "", ""},       {"p", "", ""},
        {"PARSE NOTES", "", ""}, {"notes 4", "", ""},      {"notes 44", "", ""},   {"notes 4", "", ""},
        {"", "", ""},            {"1", "", ""},            {"12", "", ""},         {"/s/12.", "", ""},
        {"/s/1", "", ""},        {"kivo", "", ""},         {"kivo", "/srv/Parser", ""},
        {"parser", "/srv/Parser", ""},                     {"parser", "/srv/Parser", "ops"},
        {"par", "/srv/Parser", "ops"},                     {"par", "", "ops"},     {"par", "", "gone"},
        {"operator", "", ""},    {"operator 5", "", ""},   {"unassigned", "", ""}, {"unassigned", "", "__unassigned_agent__"},
        {"ΣΊΣ", "", ""},         {"σίσυφος release 3", "", ""},                    {"été", "", ""},
        {"网站", "/home/me/网站", ""},                     {"", "/home/me/网站", ""},
        {"x", "", ""},           {"p", "", ""},
    };
    for (const Step& step : steps) {
        app.drafts.session_filter = step.filter;
        app.drafts.workspace_focus = step.focus;
        app.drafts.selected_agent_lane = step.lane;
        EXPECT_EQ(filtered_sessions(app), by_the_rule(app)) << step.filter << "|" << step.focus << "|" << step.lane;
    }
}

// A query typed before (erased back to, or its text typed again with other spaces or case) gives
// back the rows computed then, not a new search.
TEST_F(SessionFilter, QueryTypedAgainReusesItsRows) {
    app.drafts.session_filter = "re";
    // Takes the address of the returned vector, which the listing keeps; it has to stay valid
    // while the other queries are answered.
    const std::vector<const SessionRow*>* first = &filtered_sessions(app);
    // The last entry trims and folds to "re", so it must land on the result of the very first
    // query.
    for (const char* typed : {"ref", "refa", "ref", "  RE "}) {
        app.drafts.session_filter = typed;
        EXPECT_EQ(filtered_sessions(app), by_the_rule(app)) << typed;
    }
    // Compares addresses, not contents: equal rows computed into a new vector would fail.
    EXPECT_EQ(&filtered_sessions(app), first);
}

// Each field is searched alone: a needle never matches across the end of one field and the start
// of the next, even one holding a zero byte (which a field may hold too).
TEST(SessionFilterKeys, NoMatchAcrossFields) {
    // The explicit length is needed because a string built from a plain literal would stop at the
    // zero byte and hold just "tab".
    DesktopApp app = chat_app(chat_snapshot({
        chat_row("/s/1.jsonl", std::string("tab\0le", 6), "/w", "main"),
        chat_row("/s/2.jsonl", "title", "/w", "main"),
    }));
    // The first needle would match if title and workspace were joined directly, the next two if a
    // zero byte separated them. The fourth lies inside one title and must be found.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"title/w", {}},
        {std::string("title\0", 6), {}},
        {std::string("e\0/w", 4), {}},
        {std::string("b\0l", 3), {std::string("tab\0le", 6)}},
        {"s/2", {"title"}},
    };
    for (const auto& [query, expected] : cases) {
        app.drafts.session_filter = query;
        EXPECT_EQ(titles(filtered_sessions(app)), expected) << query;
        EXPECT_EQ(filtered_sessions(app), by_the_rule(app)) << query;
    }
}

// A reload brings the rows folded by the load; folds of any other snapshot are never used, even
// with as many rows, so a stale fold cannot hide or show the wrong rows.
TEST_F(SessionFilter, ReloadedSnapshotBringsItsFoldedRowsAndStaleFoldsAreRefused) {
    app.drafts.session_filter = "parser";
    // Besides checking the start state, this makes the app build a listing for the old snapshot
    // before the reload.
    ASSERT_EQ(kept(), (std::vector<std::string>{"Refactor the PARSER"}));
    // Holding this pointer keeps the old rows alive, so both rounds below can start from them.
    const auto old_snapshot = app.snapshot;
    const auto old_folds = std::make_shared<const SessionRowFolds>(fold_session_rows(old_snapshot));

    // The row count and the paths equal the old ones, so neither can reveal stale folds. "PARSER"
    // moves from the first row to the second; old folds would show "Write the manual" and hide the
    // right row.
    auto fresh = std::make_shared<const DesktopSnapshot>(chat_snapshot({
        chat_row("/s/1.jsonl", "Write the manual", "/home/me/kivo", "main"),
        chat_row("/s/2.jsonl", "PARSER errors again", "/home/me/kivo", "ops"),
        chat_row("/s/3.jsonl", "Café", "/home/me/kivo", std::nullopt),
        chat_row("/s/4.jsonl", "Ship", "/home/me/kivo", "gone"),
        chat_row("/s/5.jsonl", "Release", "/home/me/other", "main"),
    }));
    for (const bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "folds of the old snapshot" : "folds of the new snapshot");
        // Each round returns to the old snapshot and drops the listing, so the second round cannot
        // profit from folds accepted in the first.
        app.snapshot = old_snapshot;
        app.session_listing = nullptr;
        const auto folds = stale ? old_folds : std::make_shared<const SessionRowFolds>(fold_session_rows(fresh));
        app.update(SnapshotLoaded{fresh, nullptr, false, {}, folds, {}});
        ASSERT_EQ(app.snapshot, fresh);
        for (const char* query : {"parser", "manual", "unassigned", "operator", ""}) {
            app.drafts.session_filter = query;
            EXPECT_EQ(filtered_sessions(app), by_the_rule(app)) << query;
        }
        EXPECT_EQ(session_profile_groups(app)[0].latest_title, "Write the manual");
        // The rows are right in both rounds, so this flag is what tells whether the delivered
        // folds were used or the listing had to fold the rows itself.
        EXPECT_EQ(session_listing(app).folded_here(), stale) << "fresh folds are used, stale ones refolded";
    }
}

TEST(CaseFold, AsciiTextFoldsAsTheFullRulesDo) {
    // The last text holds the neighbours of the letter ranges: @ and [ surround A to Z, ` and {
    // surround a to z. A range check that is off by one would change them.
    for (const char* text : {"", "ABC xyz 09 /_-~", "MiXeD/Path\\To.JSONL", "\t\x7f@[`{"}) {
        std::string expected(text);
        // The cast is required because std::tolower is undefined for negative values other than
        // EOF, and char may be signed.
        for (char& c : expected) c = char(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(fold_case(text), expected) << text;
    }
    EXPECT_EQ(fold_case("ABC É"), "abc é") << "one non-ASCII character takes the full rules";
}

}  // namespace
}  // namespace desktop::views
