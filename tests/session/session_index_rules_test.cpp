/*
 * Pins down the rules for deriving a session's index from its entry list and for keeping that
 * index current as entries are added. Rebuilding scans the entries for ids, positions, the latest
 * name and parent links, and can also fill in missing ids in the list it is given. The session
 * tests then check that appending updates the same fields step by step, and that changing the
 * agent profile marks the header as needing a write.
 */
#include <gtest/gtest.h>

#include <regex>

#include "session/session.hpp"

using namespace session;

namespace {

// Builds the smallest entry with a given id and parent; an empty parent makes it a root, and an
// empty id leaves one for the rebuild to fill.
SessionEntry label(std::optional<std::string> id, std::optional<std::string> parent) {
    LabelEntry e;
    e.id = std::move(id);
    e.parent_id = std::move(parent);
    e.timestamp = "t";
    e.target_id = "x";
    return SessionEntry(std::move(e));
}

SessionEntry info(std::string id, std::optional<std::string> parent, std::optional<std::string> name) {
    SessionInfoEntry e;
    e.id = std::move(id);
    e.parent_id = std::move(parent);
    e.timestamp = "t";
    e.name = std::move(name);
    return SessionEntry(std::move(e));
}

TEST(RebuildEntryIndex, EmptyListIsASingleChainWithNothingElse) {
    std::vector<SessionEntry> entries;
    auto index = Session::rebuild_entry_index(entries);
    EXPECT_FALSE(index.last_entry_id);
    EXPECT_FALSE(index.name);
    EXPECT_TRUE(index.entry_ids.empty());
    EXPECT_TRUE(index.entry_positions.empty());
    EXPECT_EQ(index.message_count, 0u);
    EXPECT_TRUE(index.single_chain);
    EXPECT_TRUE(index.orphaned_links.empty());
}

// A single chain has one root, no parent with two children and no unknown parent. Parents are
// looked up among all ids in the list, so a child placed before its parent is not an orphan.
TEST(RebuildEntryIndex, ChainRootsBranchesAndOrphans) {
    struct Case {
        const char* what;
        std::vector<SessionEntry> entries;
        bool single_chain;
        std::size_t orphans;
    };
    std::vector<Case> cases;
    cases.push_back({"chain", {label("a", {}), label("b", "a"), label("c", "b")}, true, 0});
    cases.push_back({"two roots", {label("a", {}), label("b", {})}, false, 0});
    cases.push_back({"parent later in the list", {label("b", "a"), label("a", {})}, true, 0});
    cases.push_back({"branch", {label("a", {}), label("b", "a"), label("c", "a")}, false, 0});
    cases.push_back({"orphan", {label("a", {}), label("b", "zz")}, false, 1});
    for (auto& c : cases) {
        auto index = Session::rebuild_entry_index(c.entries);
        EXPECT_EQ(index.single_chain, c.single_chain) << c.what;
        EXPECT_EQ(index.orphaned_links.size(), c.orphans) << c.what;
    }
    std::vector<SessionEntry> orphan{label("a", {}), label("b", "zz")};
    EXPECT_EQ(Session::rebuild_entry_index(orphan).orphaned_links.front(), (OrphanedLink{"b", "zz"}));
}

TEST(RebuildEntryIndex, RepeatedIdsKeepTheLaterPositionAndNamesKeepTheLastGivenOne) {
    // Id "a" occurs at positions 0 and 2, so the map ends at 2 and only two distinct ids remain.
    // The middle entry has no name, which leaves "first" in place rather than clearing it.
    std::vector<SessionEntry> entries{info("a", {}, "first"), info("b", "a", std::nullopt), label("a", "b")};
    auto index = Session::rebuild_entry_index(entries);
    EXPECT_EQ(index.entry_positions.at("a"), 2u);
    EXPECT_EQ(index.entry_ids.size(), 2u);
    EXPECT_EQ(index.name, "first");
    EXPECT_EQ(index.last_entry_id, "a");
}

TEST(RebuildEntryIndex, FillsMissingIdsWithFreshShortIdsAndDropsTheirSources) {
    std::vector<SessionEntry> entries{label("deadbeef", {}), label({}, "deadbeef"), label({}, {})};
    // Sources run parallel to the entries, one text per position. An entry that gains an id no
    // longer matches its stored text, so that text is emptied, while the entry that already had an
    // id keeps its own.
    std::vector<std::string> sources{"{\"kept\":1}", "{\"old\":2}", ""};
    auto index = Session::rebuild_entry_index(entries, &sources);
    const std::regex hex8("[0-9a-f]{8}");
    // The new ids are written into the caller's entries, not just into the returned index.
    const auto& b = *entries[1].base().id;
    const auto& c = *entries[2].base().id;
    EXPECT_TRUE(std::regex_match(b, hex8));
    EXPECT_TRUE(std::regex_match(c, hex8));
    EXPECT_NE(b, c);
    EXPECT_NE(b, "deadbeef");
    EXPECT_EQ(sources[0], "{\"kept\":1}");
    EXPECT_EQ(sources[1], "");
    EXPECT_EQ(index.entry_ids.size(), 3u);
}

TEST(Session, AppendSessionInfoHangsFromTheLastEntry) {
    Session s;
    // The optional clock returns milliseconds since the Unix epoch; the last three digits, 123,
    // become the fraction in the timestamp.
    s.append_session_info("first", [] { return std::int64_t{1765742192123}; });
    ASSERT_EQ(s.entries.size(), 1u);
    // This is a copy because the next append may reallocate the entry vector and invalidate a
    // reference.
    const auto first = std::get<SessionInfoEntry>(s.entries[0]);
    EXPECT_FALSE(first.parent_id);
    EXPECT_EQ(first.timestamp, "2025-12-14T19:56:32.123Z");
    s.append_session_info("second");
    const auto& e2 = std::get<SessionInfoEntry>(s.entries[1]);
    EXPECT_EQ(e2.parent_id, first.id);
    EXPECT_EQ(s.name, "second");
    EXPECT_EQ(s.last_entry_id, e2.id);
    EXPECT_EQ(s.entry_positions.at(*e2.id), 1u);
    // Session info entries do not count as messages.
    EXPECT_EQ(s.message_count, 0u);
}

// Setting the value already present leaves the dirty flag alone, which avoids marking the header
// for no change.
TEST(Session, SetAgentProfileMarksTheHeaderOnlyWhenItChanges) {
    Session s;
    s.header.agent_profile = "coder";
    s.set_agent_profile("coder");
    EXPECT_FALSE(s.header_dirty);
    s.set_agent_profile("reviewer");
    EXPECT_TRUE(s.header_dirty);
    EXPECT_EQ(s.header.agent_profile, "reviewer");
}

}  // namespace
