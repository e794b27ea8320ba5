/*
 * Checks that opening and reading accept regular files, directly or through a link, and refuse
 * FIFOs, directories and devices with a "not a regular file" error. Opens that could block run in
 * a child process with a time limit, so a hang becomes a failed assertion. The last case checks
 * that an open handle can tell whether a path still leads to the same file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/file.hpp"
#include "support/temp_dir.hpp"
#include "support/links.hpp"
#include "support/rename_over_open.hpp"
#ifndef _WIN32
#include "support/child_process.hpp"
#endif

namespace {

using namespace std::chrono_literals;

// Gives 0 for a refusal with the expected message, 1 if the file opened and 2 for another error.
// Plain integers let the result serve as the child's result below.
int refused(const std::expected<platform::File, error::IoError>& r) {
    if (r) return 1;
    return r.error().message().find("not a regular file") != std::string::npos ? 0 : 2;
}

#ifndef _WIN32  // FIFOs are POSIX only
TEST(SpecialFiles, EveryOpenModeRefusesAFifoWithoutBlocking) {
    test_support::TempDir dir;
    const auto fifo = dir / "pipe";
    test_support::make_fifo(fifo);
    for (auto mode : {platform::OpenMode::Read, platform::OpenMode::ReadWrite, platform::OpenMode::Append,
                      platform::OpenMode::CreateOrOpen, platform::OpenMode::Truncate}) {
        const auto code = test_support::run_in_child([&] { return refused(platform::File::open(fifo, mode)); }, 3s);
        // No value means the child did not finish within 3 s. Opening a FIFO for reading or for
        // writing alone normally waits for the other end.
        ASSERT_TRUE(code.has_value()) << "open blocked, mode " << static_cast<int>(mode);
        EXPECT_EQ(*code, 0) << "mode " << static_cast<int>(mode);
    }
    const auto whole = test_support::run_in_child(
        [&] {
            auto r = platform::read_file(fifo);
            return !r && r.error().message() == "not a regular file: " + fifo.string() ? 0 : 1;
        },
        3s);
    ASSERT_TRUE(whole.has_value()) << "read_file blocked";
    EXPECT_EQ(*whole, 0);
}

#endif

TEST(SpecialFiles, DirectoriesAndDevicesAreRefusedRegularFilesAndLinksToThemOpen) {
    test_support::TempDir dir;
    test_support::write_file(dir / "plain", "x");
    EXPECT_EQ(refused(platform::File::open(dir.path(), platform::OpenMode::Read)), 0);
#ifdef _WIN32
    EXPECT_EQ(refused(platform::File::open("NUL", platform::OpenMode::Read)), 0);
#else
    // The OS opens /dev/null without complaint, so the refusal has to come from the type check.
    EXPECT_EQ(refused(platform::File::open("/dev/null", platform::OpenMode::Read)), 0);
#endif
    EXPECT_EQ(refused(platform::File::open(dir / "plain", platform::OpenMode::Read)), 1);
    KIVO_LINK_OR_SKIP(dir / "plain", dir / "link");
    auto through_link = platform::read_file(dir / "link");
    ASSERT_TRUE(through_link);
    EXPECT_EQ(*through_link, "x");
}

TEST(SpecialFiles, CheckRegularOrAbsent) {
    test_support::TempDir dir;
    test_support::write_file(dir / "plain", "x");
    EXPECT_TRUE(platform::check_regular_or_absent(dir / "plain"));
    // A missing path passes, so a caller may go on to create the file there.
    EXPECT_TRUE(platform::check_regular_or_absent(dir / "missing"));
    EXPECT_FALSE(platform::check_regular_or_absent(dir.path()));
#ifndef _WIN32  // FIFOs are POSIX only
    test_support::make_fifo(dir / "pipe");
    EXPECT_FALSE(platform::check_regular_or_absent(dir / "pipe"));
#endif
}

TEST(SpecialFiles, IsFileAtTellsAReplacedFileApart) {
    KIVO_SKIP_UNLESS_RENAME_OVER_OPEN_FILES();
    test_support::TempDir dir;
    const auto path = dir / "s.jsonl";
    test_support::write_file(path, "old\n");
    auto held = platform::File::open(path, platform::OpenMode::ReadWrite);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->is_file_at(path), true);
    test_support::write_file(dir / "new", "new\n");
    auto renamed = platform::rename_replace(dir / "new", path);
    ASSERT_TRUE(renamed) << renamed.error().message();
    // The handle still refers to the old file, while the path now leads to the one renamed over
    // it. Writes through the handle would no longer reach what readers of the path see.
    EXPECT_EQ(held->is_file_at(path), false);
    std::filesystem::remove(path);
    // With nothing at the path the answer is a plain false, not an error.
    EXPECT_EQ(held->is_file_at(path), false);
}

}  // namespace
