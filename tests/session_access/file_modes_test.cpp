// The files and folders a save creates in the agent's sessions folder are the user's alone,
// whatever the umask.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>

#include <filesystem>

#include "session_access/save.hpp"
#include "session_index/session_index.hpp"
#include "empty_session.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Holds the umask at a chosen value for one scope and puts the old one back, also when an ASSERT
// leaves the test early. The umask belongs to the whole process, so a value left behind would
// change the files of later tests.
class Umask {
public:
    // `umask` sets the new mask and returns the one it replaced, so a single call does both jobs.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    ~Umask() { ::umask(previous_); }
    // A copy would restore the mask a second time, at the end of its own scope.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t previous_;
};

// Keeps the permission bits alone. A path that does not exist has unknown permissions, which mask
// to 07777 and so match none of the expected modes.
fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

using session_access_test::empty_session;

// Under 022 a plain create would leave folders at 0755 and files at 0644, so 0700 and 0600 must
// come from the save itself.
TEST(AgentFileModes, NewSessionFilesTheIndexAndFoldersArePrivate) {
    constexpr auto kFile = fs::perms::owner_read | fs::perms::owner_write;
    for (mode_t mask : {mode_t(022), mode_t(077)}) {
        Umask umask(mask);
        test_support::TempDir dir;
        const fs::path sessions = dir / "agent" / "sessions";
        session_access::SaveOptions options;
        options.clock = [] { return std::int64_t(1765742192123); };
        options.working_dir = fs::path("/home/dev/proj");

        // No path is set here, so the save has to choose one and store it in the session, which is
        // checked below before it is dereferenced.
        auto jsonl = empty_session(sessions, "3f2a9c1e");
        ASSERT_TRUE(session_access::save_session(jsonl, options));
        auto sqlite = empty_session(sessions, "q1");
        // The `.sqlite` path is set by hand, in the same project folder that the first save is
        // expected to use.
        sqlite.path = sessions / "--home-dev-proj--" / "q.sqlite";
        ASSERT_TRUE(session_access::save_session(sqlite, options));

        const auto index = session_index::SessionIndex::in_dir(sessions);
        EXPECT_EQ(mode_of(dir / "agent"), fs::perms::owner_all) << mask;
        EXPECT_EQ(mode_of(sessions), fs::perms::owner_all) << mask;
        EXPECT_EQ(mode_of(sessions / "--home-dev-proj--"), fs::perms::owner_all) << mask;
        ASSERT_TRUE(jsonl.path);
        EXPECT_EQ(mode_of(*jsonl.path), kFile) << mask;
        EXPECT_EQ(mode_of(*sqlite.path), kFile) << mask;
        EXPECT_EQ(mode_of(index.db_path), kFile) << mask;
        EXPECT_EQ(mode_of(index.lock_path), kFile) << mask;
    }
}

// The counterpart of the test above: a folder at 0750 and a lock file at 0640 must not be narrowed
// to the private modes, because the save did not create them.
TEST(AgentFileModes, ExistingFoldersAndFilesKeepTheirModes) {
    Umask umask(022);
    test_support::TempDir dir;
    const fs::path sessions = dir / "sessions";
    fs::create_directories(sessions / "--home-dev-proj--");
    // `permissions` sets exactly these bits; the umask affects only creation.
    fs::permissions(sessions, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const auto index = session_index::SessionIndex::in_dir(sessions);
    test_support::write_file(index.lock_path, "");
    fs::permissions(index.lock_path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    session_access::SaveOptions options;
    options.working_dir = fs::path("/home/dev/proj");
    auto s = empty_session(sessions, "keep");
    ASSERT_TRUE(session_access::save_session(s, options));
    EXPECT_EQ(mode_of(sessions), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(mode_of(index.lock_path), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
#endif
