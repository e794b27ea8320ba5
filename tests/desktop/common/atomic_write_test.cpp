/*
 * Checks that write_file_atomically swaps in a file's whole content, makes missing folders, and on
 * failure keeps the old target and leaves no temporary file behind. The fixture tests write under
 * a temporary tree, then read the target back and count the entries in its folder, since a
 * forgotten temporary file would show up as one entry too many. One test passes a callback as
 * third argument to make a chosen step fail, which reaches errors that are hard to cause on a real
 * disk. The POSIX test at the end looks at permission bits instead of content.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>

#include "desktop/common/atomic_write.hpp"
#include "desktop/common/path_text.hpp"
#include "support/kivo_tree.hpp"

namespace desktop::settings {
namespace {

using test_support::read_file;
using test_support::write_file;
namespace fs = std::filesystem;

class AtomicWrite : public test_support::KivoTree {
protected:
    // Counts files and folders directly inside the folder, hidden names included, without
    // descending. The iterator throws if the folder does not exist, so a missing folder fails the
    // test instead of counting as zero.
    std::size_t entries_in(const fs::path& folder) const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++n;
        return n;
    }
};

TEST_F(AtomicWrite, ReplacesTheTargetAndCreatesItsFolders) {
    const auto target = tmp / "a" / "b" / "settings.json";
    ASSERT_TRUE(write_file_atomically(target, "{\"x\":1}"));
    EXPECT_EQ(read_file(target), "{\"x\":1}");
    ASSERT_TRUE(write_file_atomically(target, "{}"));
    EXPECT_EQ(read_file(target), "{}");
    // The second write went over an existing file, so a single entry here shows that neither the
    // first write nor the replacement left its temporary file.
    EXPECT_EQ(entries_in(target.parent_path()), 1u);
}

TEST_F(AtomicWrite, AFailedRenameRemovesItsTemporaryFile) {
    const auto target = tmp / "conf" / "settings.json";
    write_file(target / "occupied", "x");  // a non-empty folder cannot be replaced by a file
    auto result = write_file_atomically(target, "{}");
    ASSERT_FALSE(result);
    // The temporary file sits beside its target, named ".tmp_" plus the target's name. An error
    // that begins with "rename" also shows that the steps before it succeeded. What follows the
    // last colon comes from the system, so only the fixed parts are compared.
    EXPECT_TRUE(result.error().starts_with("rename " + path_text(tmp / "conf" / ".tmp_settings.json")))
        << result.error();
    EXPECT_NE(result.error().find(" to " + path_text(target) + ": "), std::string::npos) << result.error();
    // The one entry is the settings.json folder itself.
    EXPECT_EQ(entries_in(tmp / "conf"), 1u);
    EXPECT_EQ(read_file(target / "occupied"), "x");
}

TEST_F(AtomicWrite, EveryFailedStepLeavesTheTargetAndNoTemporaryFile) {
    const auto target = tmp / "conf" / "settings.json";
    write_file(target, "old");
    const auto temp = path_text(tmp / "conf" / ".tmp_settings.json");
    struct Case {
        platform::AtomicStep step;
        std::string prefix;
    };
    // The first four steps report the same "write" prefix with the temporary path; Replace alone
    // names both paths.
    const Case cases[] = {
        {platform::AtomicStep::Create, "write " + temp + ": "},
        {platform::AtomicStep::Write, "write " + temp + ": "},
        {platform::AtomicStep::Sync, "write " + temp + ": "},
        {platform::AtomicStep::Close, "write " + temp + ": "},
        {platform::AtomicStep::Replace, "rename " + temp + " to " + path_text(target) + ": "},
    };
    for (const auto& c : cases) {
        // An error returned for the case's step must end the write there, while an empty result
        // lets the other steps go on. The lambda refers to the current case, so it is built anew
        // in each round.
        auto seam = [&](platform::AtomicStep step) -> std::expected<void, error::IoError> {
            if (step == c.step) return std::unexpected(error::IoError::described("disk full"));
            return {};
        };
        auto result = write_file_atomically(target, "new", seam);
        ASSERT_FALSE(result) << static_cast<int>(c.step);
        EXPECT_EQ(result.error(), c.prefix + "disk full");
        // The target is written once before the loop, so a case that damaged it would also fail
        // the cases after it.
        EXPECT_EQ(read_file(target), "old");
        EXPECT_EQ(entries_in(tmp / "conf"), 1u) << result.error();
    }
}

TEST_F(AtomicWrite, ALeftoverTemporaryFileIsReplaced) {
    const auto target = tmp / "conf" / "settings.json";
    // Puts a file at the exact name the writer will use, as an interrupted write would. It must
    // neither block the new write nor leak its text into the target.
    write_file(tmp / "conf" / ".tmp_settings.json", "stale leftover");
    ASSERT_TRUE(write_file_atomically(target, "{}"));
    EXPECT_EQ(read_file(target), "{}");
    EXPECT_EQ(entries_in(tmp / "conf"), 1u);
}

TEST_F(AtomicWrite, ReportsAMissingParentAndAFolderThatCannotBeMade) {
    auto root = write_file_atomically("/", "{}");
    ASSERT_FALSE(root);
    EXPECT_EQ(root.error(), "/ has no parent directory");

    write_file(tmp / "plain", "file");
    // "plain" is a regular file, so no folder can be made below it. The error names the folder
    // that could not be made, not the file to be written.
    auto blocked = write_file_atomically(tmp / "plain" / "sub" / "x.json", "{}");
    ASSERT_FALSE(blocked);
    EXPECT_TRUE(blocked.error().starts_with("create " + path_text(tmp / "plain" / "sub") + ": ")) << blocked.error();
}

TEST_F(AtomicWrite, ABareNameIsWrittenInTheWorkingDirectory) {
    // A bare name has an empty parent path, which must mean the working directory and not a
    // missing parent. The next line finds the file under tmp, so this relies on the fixture
    // working from there.
    ASSERT_TRUE(write_file_atomically("bare.json", "[]"));
    EXPECT_EQ(read_file(tmp / "bare.json"), "[]");
}

}  // namespace
#ifndef _WIN32
TEST(WriteFileAtomically, NewFilesArePrivateAndAReplacedFileKeepsItsMode) {
    using P = std::filesystem::perms;
    // With this mask an ordinary file would come out as 0644 and a folder as 0755, so the 0600 and
    // 0700 expected below must come from the writer itself. The mask belongs to the whole process,
    // so the old one is kept to be put back.
    const mode_t previous = ::umask(022);
    test_support::TempDir dir;
    const auto fresh = dir / "agent" / "models.json";
    ASSERT_TRUE(write_file_atomically(fresh, "{}"));
    EXPECT_EQ(std::filesystem::status(fresh).permissions() & P::mask, P::owner_read | P::owner_write);
    EXPECT_EQ(std::filesystem::status(dir / "agent").permissions() & P::mask, P::owner_all);
    // A file the user keeps private stays so, and one they opened up stays open.
    for (auto mode : {P::owner_read | P::owner_write, P::owner_read | P::owner_write | P::group_read | P::others_read}) {
        // The rename puts a different file at this path, so the mode survives only if the writer
        // carries it over from the old one. The two rounds use 0600 and 0644.
        std::filesystem::permissions(fresh, mode);
        ASSERT_TRUE(write_file_atomically(fresh, "{\"apiKey\":\"k\"}"));
        EXPECT_EQ(std::filesystem::status(fresh).permissions() & P::mask, mode);
    }
    ::umask(previous);
}
#endif

}  // namespace desktop::settings
