/*
 * Checks how local paths are turned into the text put before a chat message.
 * build_attachment_prompt makes one entry per path, choosing between folder, image, text and plain
 * file, and joins them with the message under a fixed heading. The tests create real files in a
 * temporary tree and compare the whole text, so blank lines and sizes count as well. Text files
 * are cut to an excerpt, other files are named by path only, and a path that cannot be read fails
 * the whole prompt.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#ifndef _WIN32
#ifndef _WIN32
#include <sys/stat.h>
#endif
#endif

#include "desktop/app/attachment_input.hpp"
#include "desktop/app/attachment_prompt.hpp"
#include "desktop/common/text.hpp"
#include "support/kivo_tree.hpp"

namespace desktop {
namespace {

namespace fs = std::filesystem;
using test_support::write_file;

class AttachmentPrompt : public test_support::KivoTree {
protected:
    // Entries show the resolved path while the tests pass the plain one. Resolving here keeps the
    // expected text right when the temporary directory lies behind a symbolic link.
    std::string canonical(const std::string& name) const { return fs::canonical(tmp / name).string(); }
    // EXPECT does not stop a failed helper, so value_or supplies an empty string instead of
    // touching a value that is not there.
    std::string prompt_for(const std::string& name, std::string_view message = "Look") const {
        auto prompt = build_attachment_prompt(message, {(tmp / name).string()});
        EXPECT_TRUE(prompt) << prompt.error();
        return prompt.value_or("");
    }
};

// A PNG signature and IHDR chunk are all a header reader needs.
std::string png_header(std::uint32_t width, std::uint32_t height) {
    std::string bytes = "\x89PNG\r\n\x1a\n";
    // The length is given because the literal begins with NUL bytes; without it the string would
    // end before its first byte. These 8 bytes are the chunk length, 13, and the chunk name.
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    // PNG stores numbers with the highest byte first: 1920 is 0x780 and becomes 00 00 07 80.
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
    // Five more bytes complete the 13 of the chunk's data. The total is 8 + 8 + 8 + 5 + 4 = 33,
    // the "33 B" expected for shot.png below.
    bytes += std::string("\x08\x06\0\0\0", 5);
    bytes += std::string(4, '\0');  // CRC, not checked by the header reader
    return bytes;
}

TEST(SplitAttachmentInput, LinesSemicolonsAndBlanks) {
    // Semicolons and line ends both separate. Trimming each piece also removes the "\r" of a CRLF
    // line end, and pieces that end up empty are dropped.
    EXPECT_EQ(split_attachment_input("a.txt; b.txt\n\n  c.md  \r\n;;"),
              (std::vector<std::string>{"a.txt", "b.txt", "c.md"}));
    EXPECT_TRUE(split_attachment_input(" ;\n ").empty());
}

TEST_F(AttachmentPrompt, MessageOnlyAndNothingAtAll) {
    EXPECT_EQ(build_attachment_prompt("Hello", {}), "Hello");
    EXPECT_EQ(build_attachment_prompt("", {}), std::unexpected(std::string("Message and attachments cannot both be empty")));
}

TEST_F(AttachmentPrompt, EntryTable) {
    // Eight bytes: the size counts the tab as one byte, while the excerpt shows it as four spaces.
    write_file(tmp / "notes.txt", "one\ttwo\n");
    write_file(tmp / "README.MD", "# Title");
    // For a name that only has a leading dot std::filesystem reports no extension, so the type is
    // unknown and the contents stay out of the prompt.
    write_file(tmp / ".env", "KEY=1");
    write_file(tmp / "archive.ZIP", std::string(2048, 'z'));
    write_file(tmp / "shot.png", png_header(1920, 1080));
    // The extension alone makes it an image; a header that cannot be read gives unknown
    // dimensions, not a failure.
    write_file(tmp / "broken.jpg", "not an image");
    write_file(tmp / "photo.webp", "RIFF....WEBP");
    fs::create_directories(tmp / "empty");
    const std::string note = "\n  Note: Attached as a local path for tool-based inspection.";
    const std::pair<std::string, std::string> cases[] = {
        {"notes.txt", fmt::format("- Text file: {}\n  Size: 8 B\n  Content excerpt:\none    two\n", canonical("notes.txt"))},
        {"README.MD", fmt::format("- Text file: {}\n  Size: 7 B\n  Content excerpt:\n# Title", canonical("README.MD"))},
        {".env", fmt::format("- File: {}\n  Size: 5 B\n  Type: unknown{}", canonical(".env"), note)},
        {"archive.ZIP", fmt::format("- File: {}\n  Size: 2.0 KB\n  Type: zip{}", canonical("archive.ZIP"), note)},
        {"shot.png",
         fmt::format("- Image file: {}\n  Size: 33 B\n  Dimensions: 1920x1080{}", canonical("shot.png"), note)},
        {"broken.jpg",
         fmt::format("- Image file: {}\n  Size: 12 B\n  Dimensions: unknown{}", canonical("broken.jpg"), note)},
        {"photo.webp",
         fmt::format("- Image file: {}\n  Size: 12 B\n  Dimensions: unknown{}", canonical("photo.webp"), note)},
        {"empty", fmt::format("- Folder: {}\n  Entries: (empty)\n  Use directory tools if deeper inspection is needed.",
                              canonical("empty"))},
    };
    for (const auto& [name, entry] : cases)
        EXPECT_EQ(prompt_for(name),
                  "Local attachments supplied from the native desktop composer:\n" + entry + "\n\nLook")
            << name;
}

TEST_F(AttachmentPrompt, FolderListsTwelveSortedNames) {
    // Written from f29 down to f00, so creation order cannot pass for sorting. Of the 30 names 12
    // are listed, and the newline in the expected text shows that nothing follows f11.
    for (int i = 29; i >= 0; --i) write_file(tmp / "many" / fmt::format("f{:02}", i), "");
    EXPECT_NE(prompt_for("many").find("Entries: f00, f01, f02, f03, f04, f05, f06, f07, f08, f09, f10, f11\n"),
              std::string::npos);
}

TEST_F(AttachmentPrompt, SeveralPathsAndAnEmptyMessage) {
    write_file(tmp / "a.log", "A");
    write_file(tmp / "b.bin", "B");
    // Without a message the prompt still needs a request, so a standard sentence takes its place.
    auto prompt = build_attachment_prompt("", {(tmp / "a.log").string(), (tmp / "b.bin").string()});
    ASSERT_TRUE(prompt);
    EXPECT_EQ(*prompt, fmt::format("Local attachments supplied from the native desktop composer:\n"
                                   "- Text file: {}\n  Size: 1 B\n  Content excerpt:\nA\n\n"
                                   "- File: {}\n  Size: 1 B\n  Type: bin\n  Note: Attached as a local path for "
                                   "tool-based inspection.\n\n"
                                   "Please inspect the attached local paths and help with them.",
                                   canonical("a.log"), canonical("b.bin")));
}

TEST_F(AttachmentPrompt, FailuresNameThePath) {
    const std::string missing = (tmp / "gone.txt").string();
    // A missing file cannot be resolved to a canonical path, so the error names it as it was
    // given; the unreadable text below is named by its canonical path.
    auto gone = build_attachment_prompt("x", {missing});
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "Could not read attachment " + missing + ": No such file or directory (os error 2)");

    // The bytes FF and FE do not occur in UTF-8, so this cannot be decoded as text.
    write_file(tmp / "bad.txt", "ok \xFF\xFE then");
    auto bad = build_attachment_prompt("x", {(tmp / "bad.txt").string()});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(),
              "Could not read text attachment " + canonical("bad.txt") + ": stream did not contain valid UTF-8");
}

TEST_F(AttachmentPrompt, LargeTextGivesTheSameExcerptAsAWholeRead) {
    // 200,000 characters with tabs and multi-byte characters at both ends.
    std::string text;
    for (int i = 0; text.size() < 300000; ++i) text += fmt::format("line {}\t数据 — ü\n", i);
    write_file(tmp / "big.txt", text);
    std::string expanded;
    // Tabs are expanded before the text is cut, so each counts as four characters towards the
    // limit. Going byte by byte is fine, as a tab byte does not occur inside a multi-byte
    // character.
    for (char c : text) expanded += c == '\t' ? std::string("    ") : std::string(1, c);
    const std::string expected = desktop::truncate_middle(expanded, 3200);
    EXPECT_EQ(text_excerpt(tmp / "big.txt"), expected);
    // One below the limit of 3200, which fits equal halves around a one-character ellipsis: 1599 +
    // 1 + 1599.
    EXPECT_EQ(desktop::char_count(expected), 3199u);
    // A file just over the whole-read size, cut inside a character at the chunk ends.
    std::string shifted;
    // Three bytes per character, 120,000 in all. The "x" in front moves each character start by
    // one byte, so offsets divisible by three fall inside a character.
    for (int i = 0; i < 40000; ++i) shifted += "\xE6\x95\xB0";
    write_file(tmp / "odd.txt", "x" + shifted + "y");
    EXPECT_EQ(text_excerpt(tmp / "odd.txt"), desktop::truncate_middle("x" + shifted + "y", 3200));
}

#ifndef _WIN32
#ifndef _WIN32  // FIFOs are POSIX only
TEST_F(AttachmentPrompt, FifoNamedLikeATextFileIsNeverOpened) {
    // Opening a FIFO for reading blocks until a writer appears, and none does here. If the name
    // alone decided, the test would hang.
    ASSERT_EQ(::mkfifo((tmp / "pipe.txt").c_str(), 0600), 0);
    EXPECT_EQ(prompt_for("pipe.txt"),
              fmt::format("Local attachments supplied from the native desktop composer:\n- File: {}\n  Size: 0 B\n  "
                          "Type: txt\n  Note: Attached as a local path for tool-based inspection.\n\nLook",
                          canonical("pipe.txt")));
    ASSERT_EQ(::mkfifo((tmp / "pipe.png").c_str(), 0600), 0);
    // The image name still leads to an image entry, but its dimensions are given up without
    // reading a header.
    EXPECT_NE(prompt_for("pipe.png").find("Dimensions: unknown"), std::string::npos);
}
#endif
#endif

}  // namespace
}  // namespace desktop
