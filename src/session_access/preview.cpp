/*
 * Loads a stored session for reading and, separately, extracts the route from a JSONL header
 * without loading the entries. Opening picks the back end by extension and file times, runs the
 * JSONL and store v2 loaders through load_on_thread, then passes what they skipped to the warning
 * sink before the session is moved out. The asynchronous form wraps the blocking one in a further
 * thread. Reading a header first tries one small read of the file's start and turns to the line
 * reader when that leaves the answer open.
 */
#include "session_access/preview.hpp"
#include "platform/environment.hpp"

#include <fmt/format.h>

#include "platform/file.hpp"
#include "platform/thread.hpp"
#include "text/utf8.hpp"
#include "session/jsonl_reader.hpp"
#include "session/line_reader.hpp"
#include "session_sqlite/session_file.hpp"
#include "session_store_v2/open_session_v2.hpp"
#include "session_store_v2/store_layout.hpp"
#include "platform/file_status.hpp"

namespace session_access {

namespace fs = std::filesystem;

void warn_to_stderr(std::string_view line) { fmt::print(stderr, "{}\n", line); }

// "a.tar.gz" gives "gz" and ".jsonl" gives nullopt, while "name." gives an empty string, which is
// a present extension and differs from nullopt.
std::optional<std::string> path_extension(const fs::path& path) {
    const auto name = platform::path_to_utf8(path.filename());
    if (name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return name.substr(dot + 1);
}

namespace {

std::optional<platform::FileTime> write_time(const fs::path& p) {
    auto status = platform::file_status(p);
    if (!status) return std::nullopt;
    return status->modified;
}

// A status error counts as absent, so the caller sees a plain yes or no and no exception from the
// lookup.
bool has_metadata(const fs::path& p) {
    std::error_code ec;
    const auto st = fs::status(p, ec);
    return !ec && fs::exists(st);
}

// Whether the store v2 beside `path` exists and is at least as new as the file.
bool store_is_current(const fs::path& path) {
    const auto dir = session_store_v2::store_dir_for(path);
    const auto manifest = dir / "manifest.json";
    const auto offsets = dir / "index" / "offsets.jsonl";
    if (!has_metadata(manifest) && !has_metadata(offsets)) return false;
    const auto file_time = write_time(path);
    if (!file_time) return false;
    auto store_time = write_time(offsets);
    // The offsets file decides the store's age; the manifest's time stands in when the offsets
    // file has no readable status.
    if (!store_time) store_time = write_time(manifest);
    if (!store_time) return false;
    // Equal times count as current: a file and a store both stamped 1000 use the store, while a
    // file stamped 1001 goes to the JSONL loader.
    return *file_time <= *store_time;
}

// Runs a loader on a thread of its own and waits for its one result. A thread that
// could not start or ended without sending gives nullopt; one that failed by an
// exception gives its message as the error text.
std::optional<error::Result<session::LoadedSession>> load_on_thread(std::function<error::Result<session::LoadedSession>()> loader) {
    auto [tx, rx] = platform::OneShot<error::Result<session::LoadedSession>>::make();
    auto thread = platform::Thread::start([tx = std::move(tx), loader = std::move(loader)]() mutable {
        tx.send(loader());
    });
    if (!thread) return std::nullopt;
    auto value = rx.receive();
    // The join result is checked before the value because a loader that throws sends nothing.
    // Returning the value first would lose the exception's message and leave a bare nullopt.
    auto joined = thread->join();
    if (!joined) return error::Result<session::LoadedSession>(error::fail(error::Error::session(joined.error())));
    return value;
}

void report_warnings(const session::LoadedSession& loaded, const WarningSink& warn) {
    // Calling an empty std::function throws, so a caller that passes an empty sink gets silence
    // instead. With a sink, each group prints its details first and its total last, and an empty
    // group prints no total.
    if (!warn) return;
    for (const auto& c : loaded.corrupted_entries)
        warn(fmt::format("Warning: Skipping corrupted entry at line {} in session file: {}", c.line, c.message));
    if (!loaded.corrupted_entries.empty())
        warn(fmt::format("Warning: Skipped {} corrupted entries while loading session", loaded.corrupted_entries.size()));
    for (const auto& o : loaded.orphaned_links)
        warn(fmt::format("Warning: Entry {} references missing parent {}", o.entry_id, o.missing_parent_id));
    if (!loaded.orphaned_links.empty())
        warn(fmt::format("Warning: Detected {} orphaned parent links while loading session",
                         loaded.orphaned_links.size()));
}

}  // namespace

error::Result<session::Session> open_session_for_preview(const fs::path& path, const WarningSink& warn) {
    // Checked before any loader runs, so a missing path gives session_not_found whichever back end
    // its extension would select.
    if (!has_metadata(path)) return error::fail(error::Error::session_not_found(platform::path_to_utf8(path)));
    // SQLite loads on the calling thread and returns here, before the steps that report warnings.
    if (path_extension(path) == "sqlite") return session_sqlite::load_session(path);

    if (store_is_current(path)) {
        // A store that cannot be read as it stands falls back to the JSONL file.
        auto v2 = load_on_thread([path] { return session_store_v2::open_session_v2(path); });
        // Two layers are tested: the optional says whether the thread delivered a result, the
        // Result inside it whether the load worked. Failure of either continues to the JSONL file,
        // and warnings are reported just for the load whose session is returned.
        if (v2 && *v2) {
            report_warnings(**v2, warn);
            return std::move((*v2)->session);
        }
    }

    auto jsonl = load_on_thread([path] { return session::open_jsonl(path); });
    // Nothing is left to fall back on here, so a thread without a result becomes an error of its
    // own, distinct from the loader's error on the next line.
    if (!jsonl) return error::fail(error::Error::session("Open task cancelled"));
    if (!*jsonl) return error::fail(jsonl->error());
    report_warnings(**jsonl, warn);
    return std::move((*jsonl)->session);
}

platform::OneShot<error::Result<session::Session>>::Receiver open_session_for_preview_async(fs::path path, WarningSink warn) {
    auto [tx, rx] = platform::OneShot<error::Result<session::Session>>::make();
    auto thread = platform::Thread::start([tx = std::move(tx), path = std::move(path), warn = std::move(warn)]() mutable {
        try {
            tx.send(open_session_for_preview(path, warn));
        } catch (const std::exception& e) {
            // An exception is sent as an ordinary session error; without this the receiver would
            // not get its message.
            tx.send(error::fail(error::Error::session(e.what())));
        }
    });
    // The receiver learns of a thread that could not start as a closed channel.
    if (thread) thread->detach();
    // The move is explicit because a structured binding is not moved implicitly on return.
    return std::move(rx);
}

namespace {

// The route from one read of the file's start, which holds the usual header line whole; none
// when that line is longer, is not valid UTF-8 or the read fails, so the line reader decides.
std::optional<std::expected<SessionRoute, std::string>> route_from_head(const fs::path& path) {
    constexpr std::size_t kHeadBytes = 4096;
    auto head = platform::read_file_head(path, kHeadBytes, '\n');
    // Outer nullopt means undecided and sends the caller to the line reader. A present value is
    // final, whether it holds a route or a parse error.
    if (!head) return std::nullopt;
    std::string_view line = head->bytes;
    if (const auto end = line.find('\n'); end != std::string_view::npos) {
        line = line.substr(0, end + 1);
    } else if (!head->whole) {
        // No line feed and more file to come means the line is cut off. When the head is the whole
        // file, a last line without a line feed is complete and is parsed.
        return std::nullopt;
    }
    if (line.empty()) return SessionRoute{};
    if (!text::is_valid_utf8(line)) return std::nullopt;
    // The line feed goes first, since a "\r\n" ending exposes its carriage return only after that.
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto header = session::SessionHeader::from_json_str(line);
    if (!header) return std::unexpected(fmt::format("parse session header: {}", header.error().to_string()));
    return SessionRoute{std::move(header->provider), std::move(header->model_id), std::move(header->agent_profile)};
}

}  // namespace

std::expected<SessionRoute, std::string> read_session_header(const fs::path& path) {
    if (path_extension(path) != "jsonl") return SessionRoute{};
    // A parse error from the head is returned as it is; the line reader is not asked to parse the
    // same line again.
    if (auto route = route_from_head(path)) return std::move(*route);
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return std::unexpected(fmt::format("open session header: {}", file.error().message()));
    session::LineReader reader(*file);
    std::string line;
    auto status = reader.next(line);
    if (!status) return std::unexpected(fmt::format("read session header: {}", status.error().error.message()));
    // End without a line means the file has no content, which gives an empty route and not an
    // error, as the head read does.
    if (*status == session::LineReader::Status::End) return SessionRoute{};
    if (line.ends_with('\n')) line.pop_back();
    if (line.ends_with('\r')) line.pop_back();
    auto header = session::SessionHeader::from_json_str(line);
    if (!header) return std::unexpected(fmt::format("parse session header: {}", header.error().to_string()));
    return SessionRoute{std::move(header->provider), std::move(header->model_id), std::move(header->agent_profile)};
}

}  // namespace session_access
