/*
 * Checks file metadata, links, path text, OS error conversion and the two digests through the
 * public platform calls. The disk cases build their entries in a fresh TempDir and then query
 * them, so no case depends on what another left behind. Calls that can fail return a result that
 * holds a value or an error, and the cases assert success before reading the value. The digest
 * cases tie the functions to fixed hex values first, then compare inputs cut in different ways.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "platform/content_digest.hpp"
#include "platform/digest.hpp"
#include "platform/environment.hpp"
#include "platform/file.hpp"
#include "platform/file_status.hpp"
#include "platform/io_error.hpp"
#include "support/links.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FileStatus, SizeAndTimeOfFilesKeepSubSecondResolution) {
    test_support::TempDir dir;
    // Five files made a few milliseconds apart: with whole-second times they cannot all
    // fall inside the narrow window around their writing.
    for (int i = 0; i < 5; ++i) {
        // File times can come from a coarser clock than now(), so a stamp may lie slightly before
        // the moment read just ahead of the write. The 50 ms on both sides absorb that, yet a time
        // cut to whole seconds still falls before the window unless the write starts right after a
        // full second.
        const auto before = std::chrono::system_clock::now() - 50ms;
        const auto path = dir / fmt::format("f{}.txt", i);
        test_support::write_file(path, std::string(static_cast<std::size_t>(1000 + i), 'x'));
        const auto after = std::chrono::system_clock::now() + 50ms;
        auto status = platform::file_status(path);
        ASSERT_TRUE(status.has_value()) << status.error().message();
        EXPECT_TRUE(status->regular);
        EXPECT_FALSE(status->directory);
        EXPECT_EQ(status->size, static_cast<std::uint64_t>(1000 + i));
        EXPECT_GE(status->modified, before) << i;
        EXPECT_LE(status->modified, after) << i;
        EXPECT_EQ(platform::epoch_ms(status->modified),
                  std::chrono::duration_cast<std::chrono::milliseconds>(status->modified.time_since_epoch()).count());
        std::this_thread::sleep_for(7ms);
    }
}

// Times set through the platform come back to the 100 ns step (Windows' resolution),
// before 1970 too; a missing path is a failure, not a new file.
TEST(FileStatus, SetModifiedTimeKeepsSubSecondParts) {
    test_support::TempDir dir;
    const auto path = dir / "f.txt";
    test_support::write_file(path, "x");
    // Both values are multiples of 100 ns, so a 100 ns clock can hold them exactly. The second
    // lies 5 s and 100 ns before 1970, which catches a conversion that mishandles negative times.
    for (const auto time : {platform::FileTime(1'700'000'009'999'123'400ns), platform::FileTime(-5'000'000'100ns)}) {
        ASSERT_TRUE(platform::set_file_modified(path, time));
        auto status = platform::file_status(path);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(status->modified, time);
    }
    // The 123'400 ns beyond the last full millisecond are dropped, while the 999 ms part must
    // survive.
    EXPECT_EQ(platform::epoch_ms(platform::FileTime(1'700'000'009'999'123'400ns)), 1'700'000'009'999);
    auto missing = platform::set_file_modified(dir / "missing", platform::FileTime(1s));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is_not_found());
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(FileStatus, FoldersHaveNoSizeAndMissingPathsAreNotFound) {
    test_support::TempDir dir;
    fs::create_directories(dir / "sub");
    auto folder = platform::file_status(dir / "sub");
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->directory);
    EXPECT_FALSE(folder->regular);
    // The OS may give a folder a size of its own, such as 4096 bytes on some Linux file systems;
    // callers get 0 instead.
    EXPECT_EQ(folder->size, 0u);
    auto missing = platform::file_status(dir / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().is_not_found());
    EXPECT_EQ(missing.error().path(), dir / "missing");
    // Times before 1970 become 0 in epoch_ms, not -5000. The FileTime itself keeps its sign, as
    // the round trip above shows.
    EXPECT_EQ(platform::epoch_ms(platform::FileTime(-5s)), 0);
}

TEST(Links, PlainEntriesAreNotLinks) {
    test_support::TempDir dir;
    test_support::write_file(dir / "file", "x");
    fs::create_directories(dir / "folder");
    EXPECT_FALSE(platform::is_link(dir / "file"));
    EXPECT_FALSE(platform::is_link(dir / "folder"));
    // A missing path answers false just like a plain file, so is_link alone cannot tell a caller
    // that something is there.
    EXPECT_FALSE(platform::is_link(dir / "missing"));
    EXPECT_TRUE(platform::exists_or_is_link(dir / "file"));
    EXPECT_FALSE(platform::exists_or_is_link(dir / "missing"));
}

TEST(Links, FileFolderAndDanglingLinksAreSeenAndResolved) {
    test_support::TempDir dir;
    test_support::write_file(dir / "file", "x");
    fs::create_directories(dir / "folder");
    KIVO_LINK_OR_SKIP(dir / "file", dir / "file-link");
    KIVO_LINK_OR_SKIP(dir / "folder", dir / "folder-link");
    // The target is never created: the entry exists, but following it leads nowhere.
    KIVO_LINK_OR_SKIP(dir / "nowhere", dir / "dangling");
    // Both calls look at the entry itself. A plain fs::exists follows the link and would report
    // the dangling one as absent.
    for (const char* name : {"file-link", "folder-link", "dangling"}) {
        EXPECT_TRUE(platform::is_link(dir / name)) << name;
        EXPECT_TRUE(platform::exists_or_is_link(dir / name)) << name;
    }
    // file_status, unlike is_link, follows the link and describes the folder behind it.
    auto through = platform::file_status(dir / "folder-link");
    ASSERT_TRUE(through.has_value());
    EXPECT_TRUE(through->directory);
    // The trailing "." makes the path pass through the link. Both sides are resolved because the
    // temporary directory may itself lie behind a link, so comparing with the unresolved path
    // could fail.
    auto linked = platform::resolved_path(dir / "folder-link" / ".");
    auto real = platform::resolved_path(dir / "folder");
    ASSERT_TRUE(linked.has_value() && real.has_value());
    EXPECT_EQ(*linked, *real);
    // Resolving needs an existing target, so a dangling link is an error here although
    // exists_or_is_link accepts it.
    EXPECT_FALSE(platform::resolved_path(dir / "dangling").has_value());
}

TEST(IoErrorFromErrorCode, ReadsEachCategoryByItsOwnTable) {
    // std::filesystem reports errno values in the generic category, Windows included.
    const auto is_dir = platform::io_error_from_error_code(std::make_error_code(std::errc::is_a_directory));
    // The text must come from the generic table. On Windows the same number means something else
    // in the system table, so mixing the two would give a wrong message.
    EXPECT_EQ(is_dir.message(), fmt::format("{} (os error {})", std::generic_category().message(EISDIR), EISDIR));
    EXPECT_FALSE(is_dir.is_not_found());
    EXPECT_TRUE(platform::io_error_from_error_code(std::make_error_code(std::errc::no_such_file_or_directory))
                    .is_not_found());
    // The system category holds the OS's own codes.
#ifdef _WIN32
    const int not_found = 2;  // ERROR_FILE_NOT_FOUND
#else
    const int not_found = ENOENT;
#endif
    const auto os = platform::io_error_from_error_code(std::error_code(not_found, std::system_category()));
    EXPECT_EQ(os, platform::io_error_from_code(not_found));
    EXPECT_TRUE(os.is_not_found());
}

TEST(PathText, Utf8NamesRoundTripThroughTheFileSystem) {
    test_support::TempDir dir;
    const std::string name = "中文目录 ünïcode";
    // The name goes through path_from_utf8 because on Windows a path built from a narrow string is
    // read in the active code page, not as UTF-8.
    fs::create_directories(dir.path() / platform::path_from_utf8(name));
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(dir.path())) listed.push_back(platform::path_to_utf8(entry.path().filename()));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0], name);
    EXPECT_EQ(platform::path_to_utf8(platform::path_from_utf8("a/" + name)), "a/" + name);
}

#ifdef _WIN32
TEST(PathText, UnpairedSurrogateBecomesTheReplacementCharacter) {
    // NTFS names may hold one (Wine's file system cannot, so the name is not made on disk).
    const std::filesystem::path odd = std::wstring(L"dir\\a\xD800" L"b.txt");
    EXPECT_EQ(platform::path_to_utf8(odd.filename()), "a\uFFFDb.txt");
    EXPECT_EQ(platform::path_to_utf8(odd), "dir\\a\uFFFDb.txt");
}
#else
// POSIX names are plain bytes. 0xFF cannot occur in UTF-8, and it must come through unchanged so
// that the text still names the same file.
TEST(PathText, NonUtf8BytesPassThrough) {
    EXPECT_EQ(platform::path_to_utf8(fs::path("a\xFF" "b")), "a\xFF" "b");
}
#endif

TEST(Sha256, DigestsOfWholesAndPiecesAgree) {
    auto hex = [](const platform::Sha256Digest& d) {
        std::string out;
        for (unsigned char c : d) out += fmt::format("{:02x}", c);
        return out;
    };
    // The known digests of the empty input and of "abc" pin the algorithm; the checks after them
    // only compare the function with itself.
    EXPECT_EQ(hex(platform::sha256({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(platform::sha256({"abc"})), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(platform::sha256({"a", "", "bc"}), platform::sha256({"abc"}));
    // The cut at 1'234'567 is no multiple of SHA-256's 64-byte block: 19'290 blocks take 1'234'560
    // bytes and 7 are left over, so the second piece has to continue a part-filled block.
    const std::string big(3 * 1000 * 1000, 'q');
    EXPECT_EQ(platform::sha256({big.substr(0, 1234567), big.substr(1234567)}), platform::sha256({big}));
}

// XXH3-128: the same digest whole, in pieces, and from a stream fed unevenly (across the
// hash's internal blocks), which starts over after each digest.
TEST(ContentDigest, DigestsOfWholesAndPiecesAgree) {
    auto hex = [](const platform::ContentDigest& d) {
        std::string out;
        for (unsigned char c : d) out += fmt::format("{:02x}", c);
        return out;
    };
    EXPECT_EQ(hex(platform::content_digest({})), "99aa06d3014798d86001c324468d497f");
    EXPECT_EQ(platform::content_digest({"a", "", "bc"}), platform::content_digest({"abc"}));
    EXPECT_NE(platform::content_digest({"abc"}), platform::content_digest({"abd"}));
    std::string big(3 * 1000 * 1000, 'q');
    // Scattered letters make the content depend on position: index 0 becomes 'a', index 4099
    // becomes 'f' (4099 % 23 is 5). With nothing but 'q', pieces hashed in the wrong order would
    // go unnoticed.
    for (std::size_t i = 0; i < big.size(); i += 4099) big[i] = static_cast<char>('a' + i % 23);
    const auto whole = platform::content_digest({big});
    EXPECT_EQ(platform::content_digest({big.substr(0, 1234567), big.substr(1234567)}), whole);
    platform::ContentHashStream stream;
    // Finishing an unrelated input first shows that none of it leaks into the next digest.
    stream.update("left over");
    (void)stream.finish();
    // Piece lengths run 1, 4, 13, 40 and so on, and stay between 1 and 70001, so the loop always
    // advances. The position moves by the old step before the new one is computed, and substr
    // shortens the last piece to what remains.
    for (std::size_t at = 0, step = 1; at < big.size(); at += step, step = step * 3 % 70001 + 1)
        stream.update(std::string_view(big).substr(at, step));
    EXPECT_EQ(stream.finish(), whole);
    // Nothing was fed since the last finish, so this is the digest of empty input.
    EXPECT_EQ(stream.finish(), platform::content_digest({}));
}

}  // namespace
