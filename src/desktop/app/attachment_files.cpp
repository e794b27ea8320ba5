// Reading attached files: the pixel size of an image and the excerpt of a text file.

#include <fmt/format.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <algorithm>

#include "desktop/app/attachment_prompt.hpp"
#include "desktop/common/text.hpp"
#include "text/utf8.hpp"
#include "platform/file.hpp"

namespace desktop {
namespace {

// Feeds stb's header reader from a file without going through C stdio.
struct ImageSource {
    platform::File file;
    // Kept beside the file because stb skips by a relative count while `seek` is given an offset
    // from the start.
    std::uint64_t position = 0;
    bool at_end = false;

    static int read(void* user, char* data, int size) {
        auto* self = static_cast<ImageSource*>(user);
        auto got = self->file.read(data, static_cast<std::size_t>(std::max(size, 0)));
        // A read error is treated like the end of the file, since stb's callback can only report a
        // byte count; stb then fails on the short header and the size becomes "unknown".
        if (!got || *got == 0) {
            self->at_end = true;
            return 0;
        }
        self->position += *got;
        return static_cast<int>(*got);
    }
    static void skip(void* user, int n) {
        auto* self = static_cast<ImageSource*>(user);
        // A negative `n` steps back, and a step past the start stops at 0. The unsigned sum wraps
        // to the right place: from position 10, -4 gives 6, while -12 gives 0.
        const auto target = n < 0 && static_cast<std::uint64_t>(-static_cast<std::int64_t>(n)) > self->position
                                ? 0
                                : self->position + static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
        // `position` moves only when the seek worked, so later relative skips still start from the
        // real place.
        if (self->file.seek(target)) self->position = target;
    }
    static int eof(void* user) { return static_cast<ImageSource*>(user)->at_end ? 1 : 0; }
};


// A tab becomes four blanks whatever its column. Working on bytes is enough, as a tab byte never
// occurs inside a multi-byte UTF-8 character.
std::string expand_tabs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t')
            out += "    ";
        else
            out += c;
    }
    return out;
}

std::expected<std::string, std::string> read_at(platform::File& file, std::uint64_t offset, std::size_t size) {
    if (auto moved = file.seek(offset); !moved) return std::unexpected(moved.error().message());
    std::string out(size, '\0');
    std::size_t filled = 0;
    // One read may return less than asked, so reading goes on until the buffer is full or the file
    // ends; a file that has shrunk meanwhile gives a shorter text, not an error.
    while (filled < size) {
        auto got = file.read(out.data() + filled, size - filled);
        if (!got) return std::unexpected(got.error().message());
        if (*got == 0) break;
        filled += *got;
    }
    out.resize(filled);
    return out;
}

const char* kInvalidUtf8 = "stream did not contain valid UTF-8";

// The head chunk without a character cut at its end; the tail without one cut at its start.
std::string_view whole_chars_head(std::string_view head) {
    std::size_t end = head.size();
    std::size_t back = 0;
    while (end > 0 && back < 3 && (static_cast<unsigned char>(head[end - 1]) & 0xC0) == 0x80) --end, ++back;
    if (end > 0 && static_cast<unsigned char>(head[end - 1]) >= 0xC0) {
        const unsigned char lead = static_cast<unsigned char>(head[end - 1]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // Cuts only when the last character lacks bytes: a head ending in E2 82 has `back` 1 and
        // length 3, so both bytes go, while E2 82 AC has `back` 2 and stays whole.
        if (back + 1 < length) return head.substr(0, end - 1);
    }
    return head;
}

std::string_view whole_chars_tail(std::string_view tail) {
    // A UTF-8 character has at most three continuation bytes, so no more are skipped; a fourth
    // stays and makes the caller's validity check fail.
    std::size_t skip = 0;
    while (skip < tail.size() && skip < 3 && (static_cast<unsigned char>(tail[skip]) & 0xC0) == 0x80) ++skip;
    return tail.substr(skip);
}

}  // namespace

std::string image_dimensions(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return "unknown";
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return "unknown";
    ImageSource source{std::move(*file)};
    const stbi_io_callbacks callbacks{&ImageSource::read, &ImageSource::skip, &ImageSource::eof};
    int width = 0, height = 0, channels = 0;
    // Reads just enough of the file to find the size and decodes no pixels; a format stb does not
    // recognize gives "unknown" like the failures above.
    if (stbi_info_from_callbacks(&callbacks, &source, &width, &height, &channels) == 0) return "unknown";
    return fmt::format("{}x{}", width, height);
}

std::expected<std::string, std::string> text_excerpt(const std::filesystem::path& path, std::size_t max_chars) {
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return std::unexpected(file.error().message());
    auto size = file->size();
    if (!size) return std::unexpected(size.error().message());
    // Each character takes at most four bytes, so a file larger than the limit has more
    // than `max_chars` characters and only its first and last characters show.
    const std::size_t chunk = std::max<std::size_t>(8 * 1024, 4 * max_chars);
    // The limit is at least two chunks, so past it head and tail cannot overlap and `*size -
    // chunk` cannot wrap. For 1,000 characters the chunk is 8,192 bytes and the limit 65,536; for
    // 20,000 they are 80,000 and 160,000.
    const std::size_t whole_read_limit = std::max<std::size_t>(64 * 1024, 2 * chunk);
    if (*size <= whole_read_limit) {
        auto all = read_at(*file, 0, static_cast<std::size_t>(*size));
        if (!all) return std::unexpected(std::move(all.error()));
        if (!text::is_valid_utf8(*all)) return std::unexpected(std::string(kInvalidUtf8));
        return desktop::truncate_middle(expand_tabs(*all), max_chars);
    }
    auto head = read_at(*file, 0, chunk);
    if (!head) return std::unexpected(std::move(head.error()));
    auto tail = read_at(*file, *size - chunk, chunk);
    if (!tail) return std::unexpected(std::move(tail.error()));
    const std::string_view first = whole_chars_head(*head);
    const std::string_view last = whole_chars_tail(*tail);
    // The chunks were cut at byte offsets, so they are checked only after partial characters at
    // the cuts are removed. Bytes between the chunks are neither read nor checked.
    if (!text::is_valid_utf8(first) || !text::is_valid_utf8(last)) return std::unexpected(std::string(kInvalidUtf8));
    // One character is set aside for the ellipsis and the rest is halved: a limit of 1,000 keeps
    // 499 at each end, 999 in all. Zero is handled apart because `max_chars - 1` would wrap; the
    // result is then the ellipsis alone.
    const std::size_t keep = max_chars == 0 ? 0 : (max_chars - 1) / 2;
    // Tabs are expanded before the cut so that the limit counts the blanks that will show.
    const std::string start = expand_tabs(first);
    const std::string end = expand_tabs(last);
    return fmt::format("{}\xE2\x80\xA6{}", desktop::first_chars(start, keep), desktop::last_chars(end, keep));
}

}  // namespace desktop
