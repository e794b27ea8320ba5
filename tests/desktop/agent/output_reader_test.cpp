/*
 * Feeds OutputReader from strings in memory and checks that its lines do not depend on how the
 * bytes are split into reads. next_line gives the trimmed text, next_value the parsed JSON, and
 * next both the text and, if it parses, the value. They share one result shape: an error outside,
 * an empty inner value at the end of the input, otherwise the item.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "desktop/agent/output_reader.hpp"

namespace desktop::agent {
namespace {

// A source that hands out `bytes` in pieces of at most `chunk` bytes, then fails or ends.
ByteSource chunks(std::string bytes, std::size_t chunk, bool fail_at_end = false) {
    // The bytes and the position live in the closure, which is why it is mutable: each call goes
    // on where the last one stopped. Returning 0 signals the end.
    return [bytes = std::move(bytes), chunk, fail_at_end, at = std::size_t{0}](char* out, std::size_t size) mutable
           -> std::expected<std::size_t, error::IoError> {
        if (at == bytes.size()) {
            if (fail_at_end) return std::unexpected(error::IoError::described("pipe broke"));
            return 0;
        }
        // The caller's size limits the copy as well as chunk, or a large chunk would write past
        // the end of out.
        const std::size_t n = std::min({chunk, size, bytes.size() - at});
        std::copy_n(bytes.data() + at, n, out);
        at += n;
        return n;
    };
}

std::vector<std::string> all_lines(OutputReader& reader) {
    std::vector<std::string> out;
    // A failure ends this loop just as the end of input does, so it shows up only as missing lines
    // in the comparison.
    while (auto line = reader.next_line()) {
        if (!*line) break;
        out.push_back(**line);
    }
    return out;
}

TEST(OutputReader, LineEndingsBlankLinesAndTheLastLine) {
    // Single bytes separate each \r from its \n, while 8192 offers the whole input at once. Blank
    // lines vanish, and the last line counts although no newline ends it.
    for (std::size_t chunk : {1u, 3u, 8192u}) {
        OutputReader reader(chunks("{\"a\":1}\r\n\n  \r\n\t{\"b\":2}  \n{\"c\":3}", chunk));
        EXPECT_EQ(all_lines(reader), (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"})) << chunk;
    }
}

TEST(OutputReader, LinesLongerThanTheBufferAreReadWhole) {
    // Longer than three buffers, so the line has to be gathered over several reads. The second
    // copy shows that nothing of the first is left over.
    const std::string big = "{\"t\":\"" + std::string(3 * OutputReader::kBufferSize + 17, 'x') + "\"}";
    OutputReader reader(chunks(big + "\n" + big + "\r\n", 5000));
    auto first = reader.next_value();
    ASSERT_TRUE(first && *first);
    EXPECT_EQ((**first)["t"].get<std::string>().size(), 3 * OutputReader::kBufferSize + 17);
    auto second = reader.next_value();
    ASSERT_TRUE(second && *second);
    auto end = reader.next_value();
    ASSERT_TRUE(end);
    EXPECT_FALSE(*end);
}

TEST(OutputReader, FailuresBecomeTheirTexts) {
    // \xC3 opens a two-byte UTF-8 sequence, but \x28 is not a continuation byte.
    OutputReader bad_utf8(chunks("{\"a\":\"\xC3\x28\"}\n", 64));
    auto line = bad_utf8.next_line();
    ASSERT_FALSE(line);
    EXPECT_EQ(line.error(), "Failed to read RPC output: stream did not contain valid UTF-8");

    OutputReader broken(chunks("{\"a\":1}\n", 64, true));
    // The complete line read before the failure is still delivered; the error waits for the next
    // call.
    ASSERT_TRUE(broken.next_value());
    auto failed = broken.next_value();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "Failed to read RPC output: pipe broke");

    OutputReader not_json(chunks("hello there\n", 64));
    auto parsed = not_json.next_value();
    ASSERT_FALSE(parsed);
    EXPECT_TRUE(parsed.error().starts_with("Failed to parse RPC output: ")) << parsed.error();
    EXPECT_NE(parsed.error().find("line 1 column"), std::string::npos) << parsed.error();
}

// Where next_value would fail, next leaves the value empty and keeps the text, so reading can go
// on to the event that follows.
TEST(OutputReader, NextKeepsNonJsonLinesForTheWatcher) {
    OutputReader reader(chunks("progress...\n{\"type\":\"prompt_complete\"}\n", 7));
    auto first = reader.next();
    ASSERT_TRUE(first && *first);
    EXPECT_FALSE((*first)->value);
    EXPECT_EQ((*first)->text, "progress...");
    auto second = reader.next();
    ASSERT_TRUE(second && *second && (*second)->value);
    EXPECT_EQ((*(*second)->value)["type"], "prompt_complete");
}

}  // namespace
}  // namespace desktop::agent
