/*
 * Checks how a desktop snapshot is loaded, using session files and an index database in a
 * temporary tree: when the index counts as fresh, which sessions are created for agent profiles
 * that have none, and what a load gives when the index cannot be listed. The fixture's helpers set
 * the stored sync time, and fixed_sources gives a load known inputs in place of the real context
 * and sections. State lives on disk, so a second load in the same test sees what the first one
 * left. Changes to files or to the sync time must therefore come before the load that should
 * notice them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "config/paths.hpp"
#include "desktop/app/desktop_app.hpp"
#include "desktop/app/snapshot_load.hpp"
#include "desktop/common/text.hpp"
#include "platform/file_status.hpp"
#include "session_access/preview.hpp"
#include "session_index/rebuild.hpp"
#include "session_index/session_index.hpp"
#include "sql/sql_connection.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;

class SnapshotLoad : public test_support::KivoTree {
protected:
    // Base classes are constructed before members, so the tree is set up before sessions_dir() is
    // asked for its path. GoogleTest builds a new fixture object for each test.
    session_index::SessionIndex index = session_index::SessionIndex::in_dir(config::sessions_dir());

    // An index file with the schema; `last_sync` is stored as given (or left out).
    void make_index(std::optional<std::string> last_sync) {
        // Listing creates the database and its schema if they are not there yet. An ASSERT in this
        // helper leaves only the helper; the calling test goes on.
        ASSERT_TRUE(session_index::list_sessions(index));
        auto db = sql::SqlConnection::open({.path = index.db_path.string()});
        ASSERT_TRUE(db);
        // Emptying the table first lets one test call this repeatedly with other values, and gives
        // std::nullopt its meaning: no sync row at all.
        ASSERT_TRUE(db->execute("DELETE FROM meta"));
        if (last_sync) {
            ASSERT_TRUE(db->execute("INSERT INTO meta (key, value) VALUES ('last_sync_epoch_ms', '" + *last_sync + "')"));
        }
    }

    // Sets the stored last sync to `age_ms` before now, keeping the rows.
    void make_index_sync_age(std::int64_t age_ms) {
        auto db = sql::SqlConnection::open({.path = index.db_path.string()});
        ASSERT_TRUE(db);
        // Uses the real clock, because load_snapshot takes no time argument. An age of 60'000
        // lands one minute back, twice the 30,000 ms for which a sync counts as fresh.
        const auto t = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count() - age_ms;
        // An UPDATE changes only a row that exists, so a sync must already have been stored, for
        // instance by an earlier load. Without that row nothing is aged.
        ASSERT_TRUE(db->execute("UPDATE meta SET value = '" + std::to_string(t) + "' WHERE key = 'last_sync_epoch_ms'"));
    }

    // The index file's modification time as milliseconds since the epoch.
    // Through the platform: std::filesystem keeps whole seconds only on some systems.
    std::int64_t index_mtime_ms() const {
        // ASSERT macros need a function returning void, so a failure is recorded with EXPECT and 0
        // is returned instead of reading an empty status.
        const auto status = platform::file_status(index.db_path);
        EXPECT_TRUE(status);
        return status ? platform::epoch_ms(status->modified) : 0;
    }

    static DesktopContext context_with(std::vector<AgentProfileSummary> profiles) {
        DesktopContext context;
        context.agent_profiles = std::move(profiles);
        // The padding is deliberate input: the follow_main test expects this provider as "openai"
        // in the session header, which shows that the route is trimmed.
        context.defaults.default_provider = " openai ";
        context.defaults.default_model = "gpt-5";
        return context;
    }

    // Sources with a fixed context; the sections keep only the rows' paths.
    static SnapshotSources fixed_sources(DesktopContext context) {
        // The context is captured by value, so the sources stay usable after this function returns
        // and hand the same context to every load made with them.
        return {[context] { return context; },
                [](std::vector<session_index::SessionIndexRow> rows, DesktopContext ctx,
                   const std::shared_ptr<CredentialLookup>&, std::span<const std::string>) {
                    DesktopSnapshot snapshot;
                    for (auto& row : rows) {
                        SessionRow session;
                        session.path = row.path;
                        // A row without a name gets an empty title, so a comparison of titles also
                        // tells named sessions from unnamed ones.
                        session.title = row.name.value_or("");
                        snapshot.sessions.push_back(std::move(session));
                    }
                    snapshot.context = std::move(ctx);
                    return snapshot;
                },
                [] { return std::make_shared<CredentialLookup>(LoadEnvironment::real()); }};
    }

    std::vector<fs::path> session_files() const {
        std::vector<fs::path> files;
        // Recursive, so sessions in subdirectories count too. The iterator throws if the sessions
        // directory does not exist, and its order is unspecified; callers that take front() first
        // assert that there is exactly one file.
        for (const auto& entry : fs::recursive_directory_iterator(tmp / "sessions"))
            if (entry.path().extension() == ".jsonl") files.push_back(entry.path());
        return files;
    }
};

AgentProfileSummary profile(std::string id, std::string name, std::string mode = "follow_main") {
    AgentProfileSummary p;
    p.id = std::move(id);
    p.display_name = std::move(name);
    p.mode_id = std::move(mode);
    return p;
}

TEST_F(SnapshotLoad, MissingIndexIsNeverFresh) {
    EXPECT_FALSE(session_index_is_fresh(index, 1'000'000));
}

// Fresh means an age from 0 to 30,000 ms, both ends included: now - 30000 passes, now - 30001 does
// not, and now + 1 has age -1 and is refused. The index file itself is written at the real time,
// later than this fixed now. The file-time rule would accept that, so the false cases also show
// that a readable sync time takes precedence.
TEST_F(SnapshotLoad, LastSyncDecidesAtTheThirtySecondBoundaryAndRefusesAFutureTime) {
    const std::int64_t now = 1'700'000'000'000;
    struct Case {
        std::int64_t last_sync;
        bool fresh;
    };
    const Case cases[] = {{now, true},          {now - 30000, true}, {now - 30001, false},
                          {now + 1, false},     {now - 5, true},     {0, false}};
    for (const Case& c : cases) {
        make_index(std::to_string(c.last_sync));
        EXPECT_EQ(session_index_is_fresh(index, now), c.fresh) << "last sync " << now - c.last_sync << " ms ago";
    }
}

TEST_F(SnapshotLoad, WithoutAReadableSyncTimeTheFileTimeDecides) {
    // Two ways to have no usable sync time: no row at all, and text that is not a number.
    for (std::optional<std::string> stored : {std::optional<std::string>{}, std::optional<std::string>{"soon"}}) {
        make_index(stored);
        // Read after make_index, since writing to the database moves the file's modification time.
        const std::int64_t modified = index_mtime_ms();
        EXPECT_TRUE(session_index_is_fresh(index, modified + 30000)) << stored.value_or("<none>");
        EXPECT_FALSE(session_index_is_fresh(index, modified + 30500)) << stored.value_or("<none>");
        // Unlike a stored sync time in the future, a file time in the future still counts as
        // fresh; here the age is -60,000 ms.
        EXPECT_TRUE(session_index_is_fresh(index, modified - 60000)) << "a modification time in the future";
    }
}

// The first load already lists the two sessions it creates. The second finds both profile ids
// named in their headers and adds nothing.
TEST_F(SnapshotLoad, BootstrapsOneSessionPerProfileExactlyOnceAcrossLoads) {
    auto sources = fixed_sources(context_with({profile("main", "Main"), profile("review", "Reviewer")}));
    DesktopSnapshot first = load_snapshot(sources);
    ASSERT_EQ(session_files().size(), 2u);
    EXPECT_EQ(first.sessions.size(), 2u);
    DesktopSnapshot second = load_snapshot(sources);
    EXPECT_EQ(session_files().size(), 2u);
    EXPECT_EQ(second.sessions.size(), 2u);
}

TEST_F(SnapshotLoad, BootstrapHeaderCarriesTheTrimmedRouteAndProfile) {
    AgentProfileSummary spaced = profile("  review  ", "Reviewer", "override");
    // In override mode a blank provider does not fall back to the default " openai "; the key is
    // left out of the header.
    spaced.provider = "  ";  // blank override provider: no provider at all
    spaced.model = " claude-x ";
    auto sources = fixed_sources(context_with({spaced, profile("   ", "Blank")}));
    load_snapshot(sources);
    // The saved header holds "review" while the profile id is still "  review  ". The second load
    // has to compare trimmed ids, or it would create another session.
    load_snapshot(sources);
    auto files = session_files();
    ASSERT_EQ(files.size(), 1u) << "one session for the spaced id, none for the blank one, on both loads";
    std::ifstream in(files.front());
    // The first line of a session file is its header, the second the session_info entry that
    // carries the display name.
    std::string header, info;
    std::getline(in, header);
    std::getline(in, info);
    EXPECT_NE(header.find(R"("agentProfile":"review")"), std::string::npos) << header;
    EXPECT_NE(header.find(R"("modelId":"claude-x")"), std::string::npos) << header;
    // Searches for the key with both quotes, so a provider written with an empty value would fail
    // as well.
    EXPECT_EQ(header.find(R"("provider")"), std::string::npos) << header;
    EXPECT_NE(header.find(R"("version":3)"), std::string::npos) << header;
    EXPECT_NE(info.find(R"("type":"session_info")"), std::string::npos) << info;
    EXPECT_NE(info.find(R"("name":"Reviewer")"), std::string::npos) << info;
}

// The rule itself: every header of every listed row read, the trimmed profile ids collected,
// and each trimmed non-blank profile id of the context that none names.
std::set<std::string> profiles_without_session(const std::vector<session_index::SessionIndexRow>& rows,
                                               const DesktopContext& context) {
    std::set<std::string> named;
    for (const auto& row : rows) {
        // An unreadable header, or one without an agentProfile, names no profile, so a session
        // that is listed can still leave its profile without one.
        auto header = session_access::read_session_header(row.path);
        if (header && header->agent_profile) named.insert(std::string(trim(*header->agent_profile)));
    }
    std::set<std::string> missing;
    for (const auto& p : context.agent_profiles) {
        // Both sides are trimmed: "  review " in a header covers the profile id " review". Blank
        // ids are dropped and never reported as missing.
        std::string id(trim(p.id));
        if (!id.empty() && !named.contains(id)) missing.insert(id);
    }
    return missing;
}

TEST_F(SnapshotLoad, BootstrapFollowsTheHeaderRuleWhereverTheNamingSessionIsListed) {
    // Rows newest first: `named` maps a row position to the agentProfile text of its header
    // ("!" writes a line that is no header); every other row names "filler".
    struct Case {
        const char* name;
        std::size_t rows;
        std::map<std::size_t, std::string> named;
        std::set<std::string> expected_new;
    };
    // The long lists put the naming session at the far end: with 1100 rows, position 1099 is the
    // oldest. A search that stopped after the newest rows would create a second "review" session
    // there.
    const Case cases[] = {
        {"all named by the newest rows", 40, {{0, "main"}, {1, "review"}}, {}},
        {"one named only by the oldest of many rows", 1100, {{0, "main"}, {1099, "review"}}, {}},
        {"padded id in the header", 40, {{0, "main"}, {39, "  review "}}, {}},
        {"named only by an unreadable header", 1100, {{0, "main"}, {5, "!"}}, {"review"}},
        {"named by nothing", 1100, {{0, "main"}}, {"review"}},
        {"nothing named at all", 3, {}, {"main", "review"}},
    };
    const DesktopContext context = context_with({profile("main", "Main"), profile(" review", "Reviewer"),
                                                 profile("  ", "Blank")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the sessions created in the previous case, which would otherwise name the
        // profiles in this one.
        fs::remove_all(tmp / "sessions");
        const auto now = fs::file_time_type::clock::now();
        for (std::size_t i = 0; i < c.rows; ++i) {
            const auto it = c.named.find(i);
            const std::string id = it == c.named.end() ? "filler" : it->second;
            const std::string header =
                id == "!" ? "not a header"
                          : R"({"type":"session","version":3,"id":"s)" + std::to_string(i) +
                                R"(","timestamp":"2026-01-01T00:00:00Z","cwd":"/w","agentProfile":")" + id + R"("})";
            const fs::path path = tmp / "sessions" / ("s" + std::to_string(i) + ".jsonl");
            test_support::write_file(path, header + "\n");
            // Each file is one second older than the one before, from 10 s for s0 to 1109 s for
            // s1099, so that position i in a newest-first list is file i.
            fs::last_write_time(path, now - std::chrono::seconds(10 + i));
        }
        ASSERT_TRUE(session_index::reindex_all(index));
        auto rows = session_index::list_sessions(index);
        ASSERT_TRUE(rows);
        const std::set<std::string> rule = profiles_without_session(*rows, context);
        EXPECT_EQ(rule, c.expected_new);

        // The result tells whether a session was created, so it must be true exactly when the rule
        // finds a profile without one.
        EXPECT_EQ(bootstrap_agent_sessions(*rows, context, index), !rule.empty());
        std::set<std::string> saved;
        for (const auto& file : session_files()) {
            // Skips the files written above, which lie directly in sessions and start with "s".
            // What remains was created by the bootstrap, so its files must differ in directory or
            // first letter to be counted.
            if (file.parent_path() == tmp / "sessions" && file.filename().string().starts_with("s")) continue;
            auto header = session_access::read_session_header(file);
            // Taken untrimmed, so the comparison with the trimmed ids of the rule also checks that
            // " review" was saved as "review".
            if (header && header->agent_profile) saved.insert(*header->agent_profile);
        }
        EXPECT_EQ(saved, rule);
    }
}

TEST_F(SnapshotLoad, ColdStartOverAPartlyStaleIndexListsTheRowsOfAFullRebuild) {
    // Gives a header line and a session_info line. The header names "main", the only profile in
    // this test, so no load adds a session and the counts stay exact.
    const auto session_text = [](const std::string& id, const std::string& name) {
        return R"({"type":"session","version":3,"id":")" + id +
               R"(","timestamp":"2026-01-01T00:00:00Z","cwd":"/w","agentProfile":"main"})" "\n" +
               R"({"type":"session_info","id":"i1","parentId":null,"timestamp":"2026-01-01T00:00:01Z","name":")" + name +
               R"("})" "\n";
    };
    for (int i = 0; i < 6; ++i)
        test_support::write_file(tmp / "sessions" / ("s" + std::to_string(i) + ".jsonl"), session_text("s" + std::to_string(i), "First"));
    auto sources = fixed_sources(context_with({profile("main", "Main")}));
    ASSERT_EQ(load_snapshot(sources).sessions.size(), 6u);

    // After the last sync: one renamed, one gone, one new; then the sync time ages.
    test_support::write_file(tmp / "sessions" / "s1.jsonl", session_text("s1", "Second name"));
    fs::remove(tmp / "sessions" / "s2.jsonl");
    test_support::write_file(tmp / "sessions" / "deep" / "s9.jsonl", session_text("s9", "New"));
    // The sync made by the load above is still within 30 s and would count as fresh. Ageing it
    // makes the next load bring the index up to date.
    make_index_sync_age(60'000);

    // A set of path and title pairs compares content without regard to row order.
    const auto shown = [](const DesktopSnapshot& snapshot) {
        std::set<std::pair<std::string, std::string>> out;
        for (const auto& row : snapshot.sessions) out.emplace(row.path, row.title);
        return out;
    };
    // Has to run before reindex_all, which would repair the index and leave nothing for the load
    // itself to catch up on.
    const auto cold = shown(load_snapshot(sources));
    ASSERT_TRUE(session_index::reindex_all(index));
    const auto rebuilt = shown(load_snapshot(sources));
    EXPECT_EQ(cold, rebuilt);
    // Six files, minus s2, plus the nested s9. The total equals the earlier one, so the count
    // alone would not show a stale list; the comparison above and the title check below do.
    EXPECT_EQ(cold.size(), 6u);
    EXPECT_TRUE(cold.contains({(tmp / "sessions" / "s1.jsonl").string(), "Second name"}));
}

TEST_F(SnapshotLoad, FollowMainProfileTakesTheDefaultRoute) {
    load_snapshot(fixed_sources(context_with({profile("main", "Main")})));
    auto files = session_files();
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files.front());
    std::string header;
    std::getline(in, header);
    EXPECT_NE(header.find(R"("provider":"openai")"), std::string::npos) << header;
    EXPECT_NE(header.find(R"("modelId":"gpt-5")"), std::string::npos) << header;
}

TEST_F(SnapshotLoad, AnUnlistableIndexGivesTheEmptySnapshotAroundTheContext) {
    // A directory where the index file should be: it can be neither opened nor rebuilt.
    fs::create_directories(index.db_path);
    auto sources = fixed_sources(context_with({profile("main", "Main")}));
    DesktopSnapshot snapshot = load_snapshot(sources);
    EXPECT_TRUE(snapshot.sessions.empty());
    // The context is still delivered when no rows can be listed, with its profiles and defaults.
    ASSERT_EQ(snapshot.context.agent_profiles.size(), 1u);
    EXPECT_EQ(snapshot.context.defaults.default_model, "gpt-5");
    EXPECT_EQ(snapshot.runtime.heartbeat, RuntimeHeartbeat::Idle);
    EXPECT_EQ(snapshot.stats.total_sessions, 0u);
}

TEST(DefaultSnapshot, HoldsTheLoopbackBridgeAndTheDisabledGateway) {
    DesktopSnapshot snapshot = default_snapshot(1234);
    // The time passed in is used twice: as the collection time here and as the gateway's check
    // time below.
    EXPECT_EQ(snapshot.collected_at_ms, 1234);
    EXPECT_EQ(snapshot.context.local_bridge.port, 43115);
    EXPECT_FALSE(snapshot.context.local_bridge.enabled);
    const GatewayAccessState& gateway = snapshot.context.security.gateway;
    EXPECT_EQ(gateway.bind, "loopback");
    EXPECT_EQ(gateway.auth_mode, "token");
    EXPECT_EQ(gateway.tailscale_mode, "serve");
    EXPECT_EQ(gateway.trusted_proxies, std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(gateway.effective_endpoint, "Direct provider access");
    EXPECT_EQ(gateway.diagnostics, std::vector<std::string>{"Gateway is disabled. Provider traffic stays direct."});
    EXPECT_EQ(gateway.checked_at_ms, 1234);
    EXPECT_EQ(snapshot.runtime.network_state, NetworkState::Unknown);
}

TEST_F(SnapshotLoad, TheSectionsAndTheCredentialIndexShareOneReadOfAuthJson) {
    const auto auth = tmp / "agent" / "auth.json";
    test_support::write_file(auth, R"({"custom": {"type": "api_key", "key": "sk-1"}})");
    auto sources = fixed_sources(context_with({profile("main", "Main")}));
    int questions = 0;
    // The init-capture copies the original collector before the assignment replaces it. Calling
    // sources.collect_sections from inside the lambda would call the lambda itself without end.
    sources.collect_sections = [&, collect = sources.collect_sections](std::vector<session_index::SessionIndexRow> rows,
                                                                      DesktopContext ctx,
                                                                      const std::shared_ptr<CredentialLookup>& lookup,
                                                                      std::span<const std::string> also) {
        questions += lookup->has_credential("custom") ? 1 : 0;
        // Removed after the sections' read: the index of this load must not read it again.
        fs::remove(auth);
        // Asked in capitals after the file is gone: a yes shows both that the earlier read is kept
        // and that provider names match regardless of case. The count reaches 2 only if both
        // questions are answered yes.
        questions += lookup->has_credential("CUSTOM") ? 1 : 0;
        return collect(std::move(rows), std::move(ctx), lookup, also);
    };
    const LoadedSnapshot loaded = load_snapshot_and_credentials(sources);
    EXPECT_EQ(questions, 2);
    ASSERT_TRUE(loaded.credentials);
    EXPECT_EQ(loaded.credentials->source("custom"), ProviderCredentialSource::auth_json());
    EXPECT_EQ(loaded.credentials->stored(), (std::vector<CredentialIndex::StoredCredential>{{"custom", true}}));
    EXPECT_EQ(loaded.credentials->key_preview("custom"), "••••sk-1") << "the preview comes from the same read";
    // The next load reads the file as it is then.
    EXPECT_FALSE(load_snapshot_and_credentials(fixed_sources(context_with({}))).credentials->has_credential("custom"));
}

TEST_F(SnapshotLoad, DelayedReloadWaitsItsPauseThenDeliversTheSnapshot) {
    Services services;
    std::chrono::milliseconds slept{0};
    // Records the pause instead of waiting, so the test takes no real time. Durations are added
    // up, which makes 450 ms the total of all pauses.
    services.sleep = [&](std::chrono::milliseconds d) { slept += d; };
    services.snapshot_sources = fixed_sources(context_with({profile("main", "Main")}));
    DesktopMessage message = run(DelayedReloadTask{}, services);
    EXPECT_EQ(slept, std::chrono::milliseconds(450));
    const auto* loaded = std::get_if<SnapshotLoaded>(&message);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->snapshot);
    // The tree starts without sessions; the single row is the one the load created for "main".
    EXPECT_EQ(loaded->snapshot->sessions.size(), 1u);
    EXPECT_TRUE(loaded->credentials);
    // A delayed reload is not marked as a refresh the user asked for.
    EXPECT_FALSE(loaded->explicit_refresh);
}

}  // namespace
}  // namespace desktop
