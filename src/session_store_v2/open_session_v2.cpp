/*
 * Opens a session from two sources: the header comes from the first line of the JSONL file, the
 * entries from the store beside it. open_session_v2 reads the header, opens the store, and lets
 * open_mode_from_environment choose how much to load from the entry count and head that the opened
 * store reports. The choice itself sits in choose_open_mode, which takes all its inputs as
 * arguments and so can be tested without an environment.
 */
#include "session_store_v2/open_session_v2.hpp"
#include "session/unsigned_text.hpp"

#include <charconv>

#include <fmt/format.h>

#include "text/utf8.hpp"
#include "platform/environment.hpp"
#include "session_store_v2/line_reader.hpp"
#include "session_store_v2/store_layout.hpp"

namespace session_store_v2 {

// Never fails: a missing text and one that does not parse both give the default. A parsed "0" is
// kept, and choose_open_mode takes it as no threshold at all.
std::uint64_t parse_lazy_threshold(std::optional<std::string_view> text) {
    if (!text) return kDefaultLazyThreshold;
    return session::parse_unsigned_decimal(text::trim_unicode_space(*text)).value_or(kDefaultLazyThreshold);
}

session::V2OpenMode choose_open_mode(std::optional<std::string_view> mode_text, std::uint64_t threshold,
                            std::uint64_t entry_count, bool has_head) {
    std::optional<session::V2OpenMode> mode;
    if (mode_text) mode = session::V2OpenMode::parse(*mode_text);
    // Reached without a mode text or with one that does not parse. The comparison is strict: with
    // threshold 10000, 10000 entries open in full and 10001 by active path.
    if (!mode) mode = threshold != 0 && entry_count > threshold ? session::V2OpenMode::active_path() : session::V2OpenMode::full();
    // Applied last, so it also overrides an active path asked for by the mode text: without a head
    // there is no entry to start the path from.
    if (mode->kind == session::V2OpenMode::Kind::ActivePath && entry_count != 0 && !has_head) mode = session::V2OpenMode::full();
    return *mode;
}

session::V2OpenMode open_mode_from_environment(std::uint64_t entry_count, bool has_head) {
    // Both values stay in locals because the string views passed on point into them.
    const auto mode = platform::env_unicode("KIVO_SESSION_V2_OPEN_MODE");
    const auto threshold = platform::env_unicode("KIVO_SESSION_V2_LAZY_THRESHOLD");
    return choose_open_mode(mode ? std::optional<std::string_view>(*mode) : std::nullopt,
                            parse_lazy_threshold(threshold ? std::optional<std::string_view>(*threshold)
                                                           : std::nullopt),
                            entry_count, has_head);
}

namespace {

error::Result<session::SessionHeader> read_header(const std::filesystem::path& session_file) {
    auto file = platform::File::open(session_file, platform::OpenMode::Read);
    if (!file) return error::fail(error::Error::io(file.error()));
    BufferedReader reader(*file);
    std::string line;
    // An empty file is no read error: it gives 0 bytes and an empty line, which then fails as an
    // invalid header.
    if (auto n = read_line_limited(reader, line); !n) return error::fail(error::Error::io(n.error()));
    auto header = session::SessionHeader::from_json_str(text::trim_unicode_space(line));
    if (!header) return error::fail(error::Error::session(fmt::format("Invalid header in JSONL: {}", header.error().to_string())));
    return std::move(*header);
}

}  // namespace

error::Result<session::LoadedSession> open_session_v2(const std::filesystem::path& session_file, V2OpenOptions options) {
    // Done before the store is opened, so a file with a bad header fails before the open can
    // repair anything in the store.
    auto header = read_header(session_file);
    if (!header) return error::fail(header.error());
    const auto store_dir = store_dir_for(session_file);
    auto store = SessionStoreV2::open(store_dir, options);
    if (!store) return error::fail(store.error());
    // Entry numbers start at 1, so a next number of 1 means an empty store and 10002 means 10001
    // entries.
    const auto mode = open_mode_from_environment(store->next_entry_seq - 1, store->last_entry_id.has_value());
    auto loaded = store->read_active_path(std::move(*header), mode);
    if (!loaded) return error::fail(loaded.error());
    // Frames the open had to drop from the index are reported like the frames the load
    // skipped, so the preview says that something was left out.
    for (const auto& dropped : store->dropped_frames)
        loaded->corrupted_entries.push_back(session::CorruptedEntry{
            error::Error::session(fmt::format("damaged frame left out of the store index: entry_id={}: {}",
                                              dropped.entry_id, dropped.reason))
                .display(),
            dropped.entry_seq});
    // Set here because the store is given only the header and the mode, not the path of the JSONL
    // file.
    loaded->session.path = session_file;
    loaded->session.v2_store_dir = store_dir;
    return loaded;
}

}  // namespace session_store_v2
