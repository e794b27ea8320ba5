/*
 * Checks the file layer against real files in temporary directories: open modes, reading and
 * writing at a position, locks, temporary files, renaming and error values. Operations return
 * results that hold either a value or an error, so the tests assert success before using a handle
 * and otherwise look at the error's kind, code and message. Content is read back by a separate
 * helper after the handle is closed. Some error checks differ by platform.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "platform/file.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using platform::File;
using platform::OpenMode;

// Opens, writes and closes before it reads the file back by path, so the result is what reached
// the file and not what the handle holds.
std::string contents_after(OpenMode mode, const fs::path& path, std::string_view write) {
    auto file = File::open(path, mode);
    EXPECT_TRUE(file) << (file ? "" : file.error().message());
    // Returns a marker that matches no expected content, so the caller's comparison fails too
    // instead of using a missing handle.
    if (!file) return "<open failed>";
    // The Read case passes no text, because a write through a read-only handle would fail.
    if (!write.empty()) {
        EXPECT_TRUE(file->write_all(write));
    }
    EXPECT_TRUE(file->close());
    return test_support::read_file(path);
}

TEST(FileOpen, ModesOnAnExistingFile) {
    struct Case {
        OpenMode mode;
        std::string_view write;
        std::string_view expected;
    };
    // ReadWrite and CreateOrOpen start at the beginning and keep what they do not overwrite: NEW
    // replaces the three bytes of "old" and " text" stays. Truncate drops the old content first,
    // and Append adds to its end.
    const Case cases[] = {
        {OpenMode::Read, "", "old text"},
        {OpenMode::ReadWrite, "NEW", "NEW text"},
        {OpenMode::Append, "+more", "old text+more"},
        {OpenMode::CreateOrOpen, "NEW", "NEW text"},
        {OpenMode::Truncate, "fresh", "fresh"},
    };
    test_support::TempDir dir;
    for (const auto& c : cases) {
        const auto path = dir / "existing.txt";
        // Written again in each pass, as the previous mode has changed the same file.
        test_support::write_file(path, "old text");
        EXPECT_EQ(contents_after(c.mode, path, c.write), c.expected) << static_cast<int>(c.mode);
    }
}

TEST(FileOpen, ModesOnAMissingFile) {
    test_support::TempDir dir;
    // Append belongs to this group: it needs an existing file and does not create one.
    for (auto mode : {OpenMode::Read, OpenMode::ReadWrite, OpenMode::Append}) {
        auto file = File::open(dir / "missing.txt", mode);
        ASSERT_FALSE(file) << static_cast<int>(mode);
        EXPECT_TRUE(file.error().is_not_found());
        EXPECT_NE(file.error().code(), 0);
        // The message ends with the same number that code() returns, so both have to come from one
        // error.
        EXPECT_TRUE(file.error().message().ends_with(fmt::format(" (os error {})", file.error().code())))
            << file.error().message();
        EXPECT_FALSE(fs::exists(dir / "missing.txt"));
    }
    for (auto mode : {OpenMode::CreateOrOpen, OpenMode::CreateNew, OpenMode::Truncate}) {
        // The mode's number goes into the name, so each mode starts with a file that does not
        // exist yet, as CreateNew requires.
        const auto path = dir / fmt::format("created-{}.txt", static_cast<int>(mode));
        EXPECT_EQ(contents_after(mode, path, "abc"), "abc") << static_cast<int>(mode);
    }
}

TEST(FileOpen, MissingDirectoryIsNotFoundAndCreateNewRefusesAnExistingFile) {
    test_support::TempDir dir;
    // CreateOrOpen creates the file but not its parent folder.
    auto below = File::open(dir / "no-such-dir" / "x.txt", OpenMode::CreateOrOpen);
    ASSERT_FALSE(below);
    EXPECT_TRUE(below.error().is_not_found()) << below.error().message();

    test_support::write_file(dir / "taken.txt", "keep");
    auto again = File::open(dir / "taken.txt", OpenMode::CreateNew);
    ASSERT_FALSE(again);
    // An existing file must give an error other than not found, so that a caller can tell the two
    // apart.
    EXPECT_FALSE(again.error().is_not_found());
    EXPECT_EQ(test_support::read_file(dir / "taken.txt"), "keep");
}

TEST(File, AppendWritesAtTheEndWhateverThePosition) {
    test_support::TempDir dir;
    const auto path = dir / "log.txt";
    test_support::write_file(path, "one\n");
    auto file = File::open(path, OpenMode::Append);
    ASSERT_TRUE(file);
    // Moves the position to the start. The write must still go to the end, otherwise "two\n" would
    // replace "one\n".
    ASSERT_TRUE(file->seek(0));
    ASSERT_TRUE(file->write_all("two\n"));
    ASSERT_TRUE(file->close());
    EXPECT_EQ(test_support::read_file(path), "one\ntwo\n");
}

TEST(File, SeekReadSizeTruncateAndSync) {
    test_support::TempDir dir;
    const auto path = dir / "data.bin";
    auto file = File::open(path, OpenMode::CreateNew);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write_all("0123456789"));
    EXPECT_EQ(file->size(), 10u);
    // The write has left the position at 10, so without this step the read would find nothing.
    // Reading four bytes from 4 gives "4567" and moves the position to 8.
    ASSERT_TRUE(file->seek(4));
    char buffer[4] = {};
    EXPECT_EQ(file->read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string_view(buffer, 4), "4567");
    ASSERT_TRUE(file->truncate(6));
    EXPECT_EQ(file->size(), 6u);
    // The position was 8, beyond the new end. Moving it to 6 makes the next read start exactly at
    // the end, where it returns 0 bytes and no error.
    ASSERT_TRUE(file->seek(6));
    EXPECT_EQ(file->read(buffer, sizeof buffer), 0u) << "end of file";
    ASSERT_TRUE(file->seek_to_end());
    ASSERT_TRUE(file->write_all("!"));
    ASSERT_TRUE(file->sync());
    ASSERT_TRUE(file->close());
    EXPECT_FALSE(file->is_open());
    EXPECT_TRUE(file->close()) << "closing twice is harmless";
    // The six bytes left by truncate are followed by the "!" written at the new end.
    EXPECT_EQ(test_support::read_file(path), "012345!");
}

TEST(File, ReadFileReturnsEveryByteOfALargeFile) {
    test_support::TempDir dir;
    std::string bytes;
    // 7 and 256 share no factor, so the values run through all 256 bytes, among them zero and the
    // line endings that a text mode could change.
    for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
    test_support::write_file(dir / "big.bin", bytes);
    EXPECT_EQ(platform::read_file(dir / "big.bin"), bytes);
    auto missing = platform::read_file(dir / "none.bin");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is_not_found());
}

TEST(FileLock, UnlockReleasesEveryLockOfTheHandleAndIsHarmlessWithoutOne) {
    test_support::TempDir dir;
    const auto path = dir / "x.lock";
    // Two handles to one file, because the conflicts checked here are between handles, even within
    // one process.
    auto a = File::open(path, OpenMode::CreateOrOpen);
    auto b = File::open(path, OpenMode::CreateOrOpen);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->unlock()) << "nothing held";
    ASSERT_EQ(a->try_lock_shared(), true);
    ASSERT_EQ(a->try_lock_shared(), true);
    // A lock held elsewhere gives false as a value, not an error, so a caller can tell busy from
    // failed.
    EXPECT_EQ(b->try_lock_exclusive(), false);
    ASSERT_TRUE(a->unlock());
    EXPECT_EQ(b->try_lock_exclusive(), true) << "one unlock drops both shared requests";
    ASSERT_TRUE(b->unlock());
    ASSERT_EQ(a->try_lock_exclusive(), true);
    // Assigning an empty File closes the old handle without an unlock call. b can then take the
    // exclusive lock that a held.
    a = File();  // closing releases the lock
    EXPECT_EQ(b->try_lock_exclusive(), true);
}

TEST(TempFile, NewNamesInTheDirectoryWithThePrefix) {
    test_support::TempDir dir;
    // The same prefix is used twice, so the names can differ only in the part the function adds.
    auto first = platform::create_temp_file(dir.path(), ".settings.");
    auto second = platform::create_temp_file(dir.path(), ".settings.");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path, second->path);
    for (const auto* temp : {&*first, &*second}) {
        EXPECT_EQ(temp->path.parent_path(), dir.path());
        const auto name = temp->path.filename().string();
        EXPECT_TRUE(name.starts_with(".settings.") && name.ends_with(".tmp")) << name;
        EXPECT_TRUE(temp->file.is_open());
    }
    // The folder is not created for the caller; a missing one is reported as not found.
    auto missing = platform::create_temp_file(dir / "absent", "x");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is_not_found());
}

TEST(RenameReplace, ReplacesAnExistingTargetAndReportsAMissingSource) {
    test_support::TempDir dir;
    test_support::write_file(dir / "new", "new");
    test_support::write_file(dir / "target", "old");
    ASSERT_TRUE(platform::rename_replace(dir / "new", dir / "target"));
    EXPECT_EQ(test_support::read_file(dir / "target"), "new");
    EXPECT_FALSE(fs::exists(dir / "new"));

    // The first rename used up the source, so the same call now has nothing to move. The target
    // must keep its content when that happens.
    auto missing = platform::rename_replace(dir / "new", dir / "target");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is_not_found());
    EXPECT_EQ(test_support::read_file(dir / "target"), "new");
}

TEST(RenameReplace, AnOpenFileCanBeRenamedAndRemoved) {
    // Files are opened with sharing for delete, so a reader blocks neither.
    test_support::TempDir dir;
    test_support::write_file(dir / "a", "text");
    auto reader = File::open(dir / "a", OpenMode::Read);
    ASSERT_TRUE(reader);
    // The reader is open during the rename, and its handle goes on reading the same file under the
    // new name.
    ASSERT_TRUE(platform::rename_replace(dir / "a", dir / "b"));
    char buffer[8] = {};
    // The buffer holds 8 bytes but the file has 4, so a short read is expected and only the first
    // 4 are compared.
    EXPECT_EQ(reader->read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string_view(buffer, 4), "text");
    std::error_code ec;
    // The reader is still open here too. The error_code form turns a refusal into a failed check
    // with its reason instead of an exception.
    EXPECT_TRUE(fs::remove(dir / "b", ec)) << ec.message();
}

TEST(IoError, NotFoundCodesAndMessages) {
    // Code 2 means a missing file on both kinds of platform, so these checks stay outside the
    // conditional part.
    const auto missing = platform::io_error_from_code(2);  // ENOENT, ERROR_FILE_NOT_FOUND
    EXPECT_TRUE(missing.is_not_found());
    EXPECT_EQ(missing.code(), 2);
    EXPECT_TRUE(missing.message().ends_with(" (os error 2)")) << missing.message();
    // Longer than the suffix alone, so some description must come before the code. The exact
    // wording is compared only off Windows.
    EXPECT_GT(missing.message().size(), std::string_view(" (os error 2)").size());
#ifdef _WIN32
    EXPECT_TRUE(platform::io_error_from_code(3).is_not_found());  // ERROR_PATH_NOT_FOUND
    EXPECT_FALSE(platform::io_error_from_code(5).is_not_found());  // ERROR_ACCESS_DENIED
#else
    EXPECT_EQ(missing.message(), "No such file or directory (os error 2)");
    EXPECT_FALSE(platform::io_error_from_code(13).is_not_found());  // EACCES
#endif
}

}  // namespace
