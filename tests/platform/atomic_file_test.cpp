/*
 * Checks that a file is replaced as a whole or not at all. New content goes to a temporary file
 * and takes the target's place at commit, either through replace_file_atomically in one call or
 * through AtomicFile in pieces. A seam passed in the options is asked before each step and can
 * make a chosen one fail, and the parameterised tests run once for each step. After each outcome
 * the tests look at the target's content and at the names left in its directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.hpp"
#include "support/temp_dir.hpp"
#include "support/links.hpp"

namespace {

namespace fs = std::filesystem;
using platform::AtomicStep;

std::vector<std::string> names_in(const fs::path& dir) {
    // The names are sorted because a directory iterator has no defined order. Subdirectories are
    // listed by name but not entered.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A seam that fails `failing` and lets every other step through.
platform::AtomicSeam fail_at(AtomicStep failing) {
    // Captures the step by value, since the returned function is called after fail_at has ended.
    return [failing](AtomicStep step) -> std::expected<void, error::IoError> {
        if (step != failing) return {};
        return std::unexpected(error::IoError::described("disk full"));
    };
}

class AtomicFileSteps : public ::testing::TestWithParam<AtomicStep> {};

// Whatever step fails, the failure is reported, the target keeps its old content (or
// stays absent) and nothing is left beside it.
TEST_P(AtomicFileSteps, FailureLeavesTheTargetAndNoTemporaryFile) {
    // Starts from an existing and from an absent target, in a new directory each time, so
    // leftovers of the first pass cannot hide in the second.
    for (const bool existed : {true, false}) {
        test_support::TempDir dir;
        const auto target = dir / "state.json";
        if (existed) test_support::write_file(target, "old");
        auto r = platform::replace_file_atomically(target, "new content", {.seam = fail_at(GetParam())});
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message(), "disk full");
        if (existed) {
            EXPECT_EQ(test_support::read_file(target), "old");
            EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"state.json"});
        } else {
            // With no earlier target the directory must be empty, so neither a partial target nor
            // a temporary file may remain.
            EXPECT_TRUE(names_in(dir.path()).empty());
        }
    }
}

// The same through the streaming interface: commit names the step that failed.
TEST_P(AtomicFileSteps, StreamingWriterReportsTheFailedStep) {
    test_support::TempDir dir;
    const auto target = dir / "index.jsonl";
    test_support::write_file(target, "old");
    auto file = platform::AtomicFile::create(target, {.seam = fail_at(GetParam())});
    // A failure in Create shows up in create itself, so there is no file object to go on with.
    if (GetParam() == AtomicStep::Create) {
        ASSERT_FALSE(file);
    } else {
        ASSERT_TRUE(file);
        auto first = file->write("a\n");
        auto second = file->write("b\n");
        // A failed write spends the file, so the test does not go on to commit. Sync, Close and
        // Replace fail later: both writes succeed and the error comes from commit.
        if (GetParam() == AtomicStep::Write) {
            EXPECT_FALSE(first);
            EXPECT_FALSE(second);  // spent after a failure
        } else {
            ASSERT_TRUE(first && second);
            auto committed = file->commit();
            ASSERT_FALSE(committed);
            EXPECT_EQ(committed.error().step, GetParam());
        }
    }
    EXPECT_EQ(test_support::read_file(target), "old");
    // The file object is still alive here, so the temporary file has to be gone by the time the
    // failure is reported and not only when the object is destroyed.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"index.jsonl"});
}

// Five steps with two tests each make ten runs.
INSTANTIATE_TEST_SUITE_P(EachStep, AtomicFileSteps,
                         ::testing::Values(AtomicStep::Create, AtomicStep::Write, AtomicStep::Sync, AtomicStep::Close,
                                           AtomicStep::Replace));

TEST(AtomicFile, StreamedPiecesReplaceTheTargetOnCommit) {
    test_support::TempDir dir;
    const auto target = dir / "index.jsonl";
    test_support::write_file(target, "old");
    auto file = platform::AtomicFile::create(target);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("one\n"));
    ASSERT_TRUE(file->write("two\n"));
    EXPECT_EQ(test_support::read_file(target), "old");  // nothing visible before the commit
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(test_support::read_file(target), "one\ntwo\n");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"index.jsonl"});
    // The first commit has used up the file, so a second one is refused and leaves the target as
    // it is.
    EXPECT_FALSE(file->commit());  // once only
}

TEST(AtomicFile, DroppedUncommittedRemovesTheTemporaryFile) {
    test_support::TempDir dir;
    const auto target = dir / "a.json";
    {
        auto file = platform::AtomicFile::create(target);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write("half"));
        EXPECT_TRUE(fs::exists(file->temp_path()));
        // The moved-from object is destroyed at the end of the block as well, and the file must be
        // removed just once, by its new owner.
        auto moved = std::move(*file);  // ownership moves with the object
        // The one name is the temporary file, which is placed beside the target. The target itself
        // does not exist yet.
        EXPECT_EQ(names_in(dir.path()).size(), 1u);
    }
    EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(AtomicFile, FixedTemporaryNameReplacesLeftoversWithoutFollowingLinks) {
    test_support::TempDir dir;
    fs::create_directories(dir / "tmp");
    fs::create_directories(dir / "index");
    // The temporary path is chosen by the caller and is in another folder than the target.
    const auto temp = dir / "tmp" / "offsets.rebuild.tmp";
    const auto outside = dir / "outside.txt";
    test_support::write_file(outside, "keep");
    // A link now occupies the temporary name. Opening it for writing without removing it first
    // would overwrite outside.txt, which the check for "keep" would show.
    KIVO_LINK_OR_SKIP(outside, temp);
    const auto target = dir / "index" / "offsets.jsonl";
    ASSERT_TRUE(platform::replace_file_atomically(target, "rebuilt", {.temp_path = temp}));
    EXPECT_EQ(test_support::read_file(target), "rebuilt");
    EXPECT_EQ(test_support::read_file(outside), "keep");
    // Also looks for a link itself, since fs::exists follows links and reports one with a missing
    // target as absent.
    EXPECT_FALSE(platform::exists_or_is_link(temp));
}

#ifndef _WIN32  // mode bits are POSIX only
TEST(AtomicFile, KeepsThePermissionsOfTheReplacedTarget) {
    test_support::TempDir dir;
    const auto target = dir / "s.jsonl";
    test_support::write_file(target, "old");
    // Gives the target mode 0600, which differs from the 0644 requested below, so the final mode
    // shows which of the two was used.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(platform::replace_file_atomically(target, "new", {.mode_bits = 0644, .keep_target_permissions = true}));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}
#endif

}  // namespace
