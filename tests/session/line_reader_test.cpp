/*
 * Feeds files with awkward line lengths to LineReader and LineBuffer and compares the lines that
 * come back with the ones written. LineReader copies one line at a time into the caller's string
 * and can check UTF-8. LineBuffer hands out spans that are turned into text later and stay usable
 * until release, so its test holds batches of them while more is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.hpp"
#include "session/line_reader.hpp"
#include "support/temp_dir.hpp"

namespace {

struct ReadLines {
    std::vector<std::string> lines;
    std::vector<std::string> failures;
};

// Writes the bytes to a temporary file and reads them back to the end, keeping good lines and
// failure messages apart. Their relative order is not recorded.
ReadLines read_all(const std::string& bytes, bool check_utf8) {
    test_support::TempDir dir;
    const auto path = dir.path() / "lines.txt";
    test_support::write_file(path, bytes);
    auto file = platform::File::open(path, platform::OpenMode::Read);
    EXPECT_TRUE(file);
    ReadLines out;
    if (!file) return out;
    session::LineReader reader(*file, check_utf8);
    std::string line;
    for (;;) {
        auto r = reader.next(line);
        if (!r) {
            // `consumed` says that the bad line has been passed. The loop relies on this to
            // continue, since a failure that stayed in place would come back on every call.
            EXPECT_TRUE(r.error().consumed);
            out.failures.push_back(r.error().error.message());
            continue;
        }
        if (*r == session::LineReader::Status::End) break;
        out.lines.push_back(line);
    }
    return out;
}

// Lines shorter than, equal to and longer than the 8 KiB read, placed so they end
// exactly at, just before and just after a read boundary, with and without a final
// line feed: each comes back whole, line feed included.
TEST(SessionLineReader, LinesComeBackWholeAcrossReadBoundaries) {
    constexpr std::size_t kRead = session::LineReader::kBufferSize;
    // Lengths leave out the line feed, so `kRead - 1` with one fills a read exactly. In `{kRead -
    // 2, 5}` the first line ends one byte before the boundary and the second crosses it.
    const std::vector<std::vector<std::size_t>> layouts = {
        {kRead - 1}, {kRead - 2, 5}, {kRead}, {kRead + 1, 3}, {10, 3 * kRead + 7, 0, 12}, {0, 0}, {kRead / 2, kRead / 2}};
    for (const auto& layout : layouts) {
        for (const bool final_newline : {true, false}) {
            std::vector<std::string> want;
            std::string bytes;
            for (std::size_t i = 0; i < layout.size(); ++i) {
                std::string line(layout[i], static_cast<char>('a' + i % 26));
                if (final_newline || i + 1 < layout.size()) line += '\n';
                // An empty last line without a line feed adds no bytes and so is not a line: `{0,
                // 0}` without the final one expects a single "\n".
                if (!line.empty()) want.push_back(line);
                bytes += line;
            }
            const auto got = read_all(bytes, true);
            EXPECT_EQ(got.lines, want) << "layout of " << layout.size() << " lines, final newline " << final_newline;
            EXPECT_TRUE(got.failures.empty());
        }
    }
}

TEST(SessionLineReader, InvalidUtf8LineIsConsumedAndReadingGoesOn) {
    // The byte 0xff cannot occur in UTF-8. It stands beyond the first full buffer, so the whole
    // long line must be skipped, not just the part in the current read.
    const std::string long_bad = std::string(session::LineReader::kBufferSize + 3, 'x') + "\xff\n";
    const auto checked = read_all("ok\n" + long_bad + "after\n", true);
    EXPECT_EQ(checked.lines, (std::vector<std::string>{"ok\n", "after\n"}));
    EXPECT_EQ(checked.failures, (std::vector<std::string>{"stream did not contain valid UTF-8"}));
    const auto unchecked = read_all("ok\n" + long_bad + "after\n", false);
    EXPECT_EQ(unchecked.lines, (std::vector<std::string>{"ok\n", long_bad, "after\n"}));
}

// Lines held at once stay whole while the buffer grows, and a release in the middle
// of a read keeps the part of the next line already read, whatever the size of a read.
TEST(SessionLineBuffer, HeldLinesSurviveGrowthAndRelease) {
    std::vector<std::string> want;
    std::string bytes;
    for (std::size_t i = 0; i < 300; ++i) {
        // Every 37th line is longer than three default reads and forces growth; the rest run from
        // 0 to 899 bytes, for example 131 for i = 1 and 17 for i = 7.
        const std::size_t length = i % 37 == 0 ? 3 * session::LineBuffer::kReadSize + i : (i * 131) % 900;
        want.push_back(std::string(length, static_cast<char>('a' + i % 26)) + "\n");
        bytes += want.back();
    }
    bytes += "tail without line feed";
    want.push_back("tail without line feed");

    test_support::TempDir dir;
    const auto path = dir.path() / "lines.txt";
    test_support::write_file(path, bytes);
    // With 5 bytes per read most lines need many reads, while 64 KiB brings in many lines at once.
    for (const std::size_t read_size : {std::size_t{5}, session::LineBuffer::kReadSize, std::size_t{64} << 10}) {
        SCOPED_TRACE(read_size);
        auto file = platform::File::open(path, platform::OpenMode::Read);
        ASSERT_TRUE(file);
        session::LineBuffer lines(*file, 0, read_size);
        std::vector<std::string> got;
        // There are 301 lines. The first three batches take 158, and the last takes the remaining
        // 143 and then meets the end.
        for (const std::size_t hold : {1u, 7u, 150u, 1000u}) {
            std::vector<session::LineBuffer::Span> held;
            for (std::size_t i = 0; i < hold; ++i) {
                auto r = lines.next();
                ASSERT_TRUE(r);
                if (!*r) break;
                held.push_back(**r);
            }
            // Spans are turned into text only after the whole batch is read, when the buffer may
            // have grown since they were handed out, and before release gives the space up.
            for (const auto& span : held) got.emplace_back(lines.text(span));
            lines.release();
        }
        EXPECT_EQ(got, want);
        // Asking again after the end reports the end again, and `consumed` counts the whole file
        // despite the releases in between.
        auto end = lines.next();
        ASSERT_TRUE(end);
        EXPECT_FALSE(*end);
        EXPECT_EQ(lines.consumed(), bytes.size());
    }
}

}  // namespace
