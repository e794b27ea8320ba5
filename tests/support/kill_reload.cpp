// A stress tool, not a test: kills writers at random moments and checks what a reload
// finds. For each write path it runs a child that writes forever, acknowledging every
// write that returned success on a pipe, kills it after a random pause, then reloads
// the file and counts corrupt files, acknowledged writes that are gone, and temporary
// files left in the folder.
//
//   kill_reload <folder> [kills per path]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "config/auth_storage.hpp"
#include "config/settings_patch.hpp"
#include "platform/file.hpp"
#include "session/jsonl_reader.hpp"
#include "session_access/save.hpp"

namespace {

namespace fs = std::filesystem;

// Totals for one write path. A kill after which the file cannot be read adds to corrupt; one after
// which it reads but ends before the last acknowledged number adds to lost.
struct Figures {
    int kills = 0;
    int corrupt = 0;
    int lost = 0;
};

// What one write path does: write number `n` (a child calls it with n = 0, 1, ...
// from where the file stands), and read back the highest number the file holds
// (nullopt: the file is corrupt; -1: nothing written yet).
struct WritePath {
    std::string name;
    fs::path dir;
    std::function<bool(long)> write;
    std::function<std::optional<long>()> reload;
    // File names that may stay in the folder; leftovers() counts everything else.
    std::function<std::vector<std::string>()> own_files;
};

// Text that does not parse, lacks "n" or holds something other than a number there throws, and
// each case counts as corrupt.
std::optional<long> number_in(const std::string& text) {
    try {
        auto doc = nlohmann::json::parse(text);
        return doc.at("n").get<long>();
    } catch (...) {
        return std::nullopt;
    }
}

session::Session empty_session(const fs::path& path) {
    session::Session s;
    s.header.type = "session";
    s.header.version = 3;
    s.header.id = "kill";
    s.header.timestamp = "2026-01-01T00:00:00.000Z";
    s.header.cwd = "/w";
    s.path = path;
    s.sessions_dir = path.parent_path();
    return s;
}

// The JSONL paths: the child loads the session once, then adds one entry per write.
WritePath jsonl_path(const fs::path& dir, bool rewrite) {
    const auto file = dir / "s.jsonl";
    // The session is held through a shared pointer so that the const lambda can fill it and copies
    // of the std::function see the same one. A forked child fills its own copy while the parent's
    // stays empty, so each child loads the file afresh.
    auto state = std::make_shared<std::optional<session::Session>>();
    WritePath p;
    p.name = rewrite ? "jsonl rewrite" : "jsonl locked append";
    p.dir = dir;
    p.write = [=](long n) {
        if (!*state) {
            if (fs::exists(file)) {
                auto loaded = session::open_jsonl(file);
                if (!loaded) return false;
                *state = std::move(loaded->session);
            } else {
                *state = empty_session(file);
            }
        }
        auto& s = **state;
        session::LabelEntry e;
        // The id carries the number: reload expects entry 3 to be called e3, so writes must count
        // from 0 without gaps.
        e.id = fmt::format("e{}", n);
        e.parent_id = s.last_entry_id;
        e.timestamp = "t";
        e.target_id = "x";
        s.entries.emplace_back(std::move(e));
        s.last_entry_id = fmt::format("e{}", n);
        // The dirty header is what sets the rewrite path apart; the append path leaves it as it
        // is.
        if (rewrite) s.header_dirty = true;
        session_access::SaveOptions options;
        options.update_index = [](const session::IndexRowUpdate&) {};
        return session_access::save_session(s, options).has_value();
    };
    p.reload = [=]() -> std::optional<long> {
        if (!fs::exists(file)) return -1;
        auto loaded = session::open_jsonl(file);
        if (!loaded || !loaded->corrupted_entries.empty()) return std::nullopt;
        long top = -1;
        for (long i = 0; i < static_cast<long>(loaded->session.entries.size()); ++i) {
            // A missing, repeated or misplaced entry makes the position and the id differ and
            // counts as corrupt, even if the file itself loads.
            if (loaded->session.entries[i].base().id != fmt::format("e{}", i)) return std::nullopt;
            top = i;
        }
        return top;
    };
    p.own_files = [] { return std::vector<std::string>{"s.jsonl"}; };
    return p;
}

// Each path gets its own folder, so files left by one are not counted for another. main creates
// the folders and runs the paths in this order.
std::vector<WritePath> write_paths(const fs::path& root) {
    std::vector<WritePath> out;
    {
        const auto dir = root / "platform";
        const auto file = dir / "plain.json";
        // Doubled braces are literal ones for fmt, so n = 7 writes {"n":7}.
        out.push_back({"platform atomic replace", dir,
                       [=](long n) { return platform::replace_file_atomically(file, fmt::format("{{\"n\":{}}}", n)).has_value(); },
                       [=]() -> std::optional<long> {
                           if (!fs::exists(file)) return -1;
                           auto text = platform::read_file(file);
                           return text ? number_in(*text) : std::nullopt;
                       },
                       [] { return std::vector<std::string>{"plain.json"}; }});
    }
    {
        const auto dir = root / "settings";
        const auto file = dir / "settings.json";
        out.push_back({"settings patch", dir,
                       [=](long n) {
                           return config::persist_settings_patch(config::SettingsScope::Global, dir, dir,
                                                                 nlohmann::json{{"n", n}})
                               .has_value();
                       },
                       [=]() -> std::optional<long> {
                           if (!fs::exists(file)) return -1;
                           auto text = platform::read_file(file);
                           return text ? number_in(*text) : std::nullopt;
                       },
                       [] { return std::vector<std::string>{"settings.json"}; }});
    }
    {
        const auto dir = root / "auth";
        const auto file = dir / "auth.json";
        out.push_back({"auth.json store", dir,
                       [=](long n) {
                           return config::AuthStorage::store_api_key(file, "p", fmt::format("key-{}", n)).has_value();
                       },
                       [=]() -> std::optional<long> {
                           if (!fs::exists(file)) return -1;
                           auto store = config::AuthStorage::load(file);
                           if (!store || store->loaded_unparsable) return std::nullopt;
                           auto key = store->api_key("p");
                           // A store that loads but lacks the key counts as nothing written yet,
                           // not as corrupt.
                           if (!key) return -1;
                           // Drops the four characters of "key-", so "key-17" gives 17.
                           return std::stol(key->substr(4));
                       },
                       [] { return std::vector<std::string>{"auth.json", "auth.json.lock"}; }});
    }
    out.push_back(jsonl_path(root / "rewrite", true));
    out.push_back(jsonl_path(root / "append", false));
    return out;
}

// Files in the folder that are not the path's own.
int leftovers(const WritePath& p) {
    int count = 0;
    const auto own = p.own_files();
    for (const auto& e : fs::directory_iterator(p.dir))
        if (std::find(own.begin(), own.end(), e.path().filename().string()) == own.end()) ++count;
    return count;
}

// One kill: a child writes from `start` on; gives the last number it acknowledged.
long kill_one(const WritePath& p, long start, std::mt19937& rng) {
    // The pipe carries acknowledgements from child to parent. The parent must close its own
    // writing end, or its read loop would wait for an end of data that does not come even after
    // the child is dead.
    int fds[2];
    if (::pipe(fds) != 0) std::exit(2);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        for (long n = start;; ++n) {
            if (!p.write(n)) ::_exit(3);
            // The number goes out after the write returned success, so a number in the pipe is one
            // the file must still hold. A kill between the two leaves a write that is saved but
            // not acknowledged, which does not count as a loss.
            if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(4);
        }
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(200, 30000)(rng)));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // Without an acknowledgement this stays start - 1, the number the file held before, so losing
    // older data still shows.
    long acked = start - 1;
    long n = 0;
    while (::read(fds[0], &n, sizeof n) == sizeof n) acked = n;
    ::close(fds[0]);
    return acked;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kill_reload <folder> [kills per path]\n");
        return 2;
    }
    const fs::path root = argv[1];
    const int kills = argc > 2 ? std::atoi(argv[2]) : 100;
    ::setenv("KIVO_SESSION_COMPACTION_INTERVAL", "1000000", 1);
    // The fixed seed repeats the same series of pauses from run to run; the point a kill hits
    // still varies with scheduling.
    std::mt19937 rng(20);
    std::printf("%-26s %6s %8s %6s %10s %14s\n", "write path", "kills", "corrupt", "lost", "leftovers", "after 1 write");
    for (auto& p : write_paths(root)) {
        fs::create_directories(p.dir);
        ::setenv("KIVO_CODING_AGENT_DIR", p.dir.c_str(), 1);
        ::setenv("KIVO_SESSIONS_DIR", p.dir.c_str(), 1);
        Figures f;
        for (int i = 0; i < kills; ++i) {
            auto before = p.reload();
            // Goes on after the highest number found: a file holding 41 starts at 42, a missing or
            // unreadable one at 0.
            const long start = before && *before >= 0 ? *before + 1 : 0;
            const long acked = kill_one(p, start, rng);
            ++f.kills;
            auto after = p.reload();
            if (!after) {
                ++f.corrupt;
                // Stops this path, since later kills would start from a broken file; the kills
                // column may then show fewer than asked for.
                break;
            }
            if (*after < acked) ++f.lost;
        }
        // Counted before the extra write, so that the last two columns show whether that write
        // removed any of them.
        const int left = leftovers(p);
        // Age what was left past a minute, then write once more.
        for (const auto& e : fs::directory_iterator(p.dir))
            fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::minutes(5));
        auto top = p.reload();
        if (top) p.write(*top + 1);
        std::printf("%-26s %6d %8d %6d %10d %14d\n", p.name.c_str(), f.kills, f.corrupt, f.lost, left, leftovers(p));
    }
    return 0;
}
