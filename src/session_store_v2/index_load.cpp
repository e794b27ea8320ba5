/*
 * Loads the offset index quickly by reading the file whole, cutting it at line ends and parsing
 * the pieces at the same time. Each piece is filled by one thread and looked at by the caller
 * after the joins, so no lock is needed. The pieces are then joined in file order. Whatever
 * prevents a complete result gives an empty optional without a reason.
 */
#include "session_store_v2/index_load.hpp"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "json/document.hpp"
#include "platform/file.hpp"
#include "platform/thread.hpp"
#include "session_store_v2/line_reader.hpp"
#include "session_store_v2/store_layout.hpp"
#include "text/utf8.hpp"

namespace session_store_v2 {

namespace {

// Larger index files are left to the line-by-line reader.
constexpr std::uint64_t kMaxWholeBytes = 256ull << 20;
// Caps the automatic choice of workers; a count passed in by the caller is used as given.
constexpr std::size_t kMaxParts = 4;
constexpr std::size_t kMinPartBytes = 4 << 20;

// The text is a view into the buffer held by the loading function, which must outlive the part.
// The flag turns true only after the last line was parsed, so an early return marks the part as
// failed.
struct Part {
    std::string_view text;
    std::vector<OffsetIndexEntry> entries;
    bool ok = false;
};

// The lines of one part, each with its "\n"; stops at the first line the reader refuses.
void parse_part(Part& part) {
    // One document per part, so threads parsing side by side share no parser state.
    json::Document doc;
    std::string_view rest = part.text;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        // The length includes the "\n", and it is this full length that the line limit is applied
        // to. The last line may end without one.
        const std::size_t length = newline == std::string_view::npos ? rest.size() : newline + 1;
        std::string_view line = rest.substr(0, length);
        rest.remove_prefix(length);
        if (line.size() > kMaxLineBytes) return;
        if (text::is_blank(line)) continue;
        while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto entry = OffsetIndexEntry::from_json_str(line, doc);
        if (!entry) return;
        part.entries.push_back(std::move(*entry));
    }
    part.ok = true;
}

// The whole file, or nothing when it cannot be read in one piece or grew meanwhile.
std::optional<std::string> read_whole(const std::filesystem::path& path) {
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return std::nullopt;
    auto size = file->size();
    if (!size || *size > kMaxWholeBytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(*size), '\0');
    if (!read_exact(*file, bytes.data(), bytes.size())) return std::nullopt;
    char more;
    // Asks for one byte past the measured size: getting none shows that the file still ends there.
    auto extra = file->read(&more, 1);
    if (!extra || *extra != 0) return std::nullopt;
    return bytes;
}

// `text` cut into `count` parts of about equal size, each ending after a "\n" (the
// last at the end of the text).
std::vector<Part> cut_parts(std::string_view text, std::size_t count) {
    std::vector<Part> parts;
    std::size_t begin = 0;
    // A long line can use up the text early, so fewer than `count` parts may come out; an empty
    // text gives none.
    for (std::size_t i = 1; i <= count && begin < text.size(); ++i) {
        std::size_t end = text.size();
        if (i < count) {
            // With 100 bytes and 4 parts the first search starts at 25; a "\n" at 31 ends that
            // part after 32 bytes. If it is at 60 instead, the second search starts at 61, not 50,
            // which would find the same "\n" again and give an empty part.
            const auto newline = text.find('\n', std::max(begin, text.size() / count * i));
            if (newline != std::string_view::npos) end = newline + 1;
        }
        parts.push_back(Part{text.substr(begin, end - begin), {}, false});
        begin = end;
    }
    return parts;
}

}  // namespace

std::optional<std::vector<OffsetIndexEntry>> load_offset_index_in_parts(const std::filesystem::path& root,
                                                                        std::size_t workers) {
    const auto path = offsets_path(root);
    if (!exists_with_metadata(path)) return std::vector<OffsetIndexEntry>{};
    const auto bytes = read_whole(path);
    // Checked once on the whole text. Cutting after "\n" later cannot split a character, since
    // that byte does not occur inside a multi-byte UTF-8 sequence.
    if (!bytes || !text::is_valid_utf8(*bytes)) return std::nullopt;
    if (workers == 0) {
        const std::size_t processors = std::clamp<std::size_t>(platform::logical_processors(), 1, kMaxParts);
        // One worker per full 4 MiB, within the processor limit: 10 MiB gives 2, and 3 MiB divides
        // to 0 and is raised to 1.
        workers = std::clamp<std::size_t>(bytes->size() / kMinPartBytes, 1, processors);
    }
    auto parts = cut_parts(*bytes, workers);
    {
        std::vector<platform::Thread> threads;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            // Binds the element itself, not the loop variable, which changes while the thread
            // runs. The vector must not be resized until the joins are done.
            auto thread = platform::Thread::start([&part = parts[i]] { parse_part(part); });
            // A thread that cannot be started only costs time: its part is parsed here instead.
            if (thread) threads.push_back(std::move(*thread));
            else parse_part(parts[i]);
        }
        if (!parts.empty()) parse_part(parts[0]);
        // The results may be read only after this, because a part is still being written until its
        // thread ends.
        for (auto& thread : threads) (void)thread.join();
    }
    std::size_t count = 0;
    for (const auto& part : parts) {
        // One failed part discards everything, so a caller never gets an index with a gap.
        if (!part.ok) return std::nullopt;
        count += part.entries.size();
    }
    std::vector<OffsetIndexEntry> entries;
    entries.reserve(count);
    for (auto& part : parts) std::move(part.entries.begin(), part.entries.end(), std::back_inserter(entries));
    return entries;
}

}  // namespace session_store_v2
