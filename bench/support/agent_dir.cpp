/*
 * Fills a scratch directory with JSONL sessions spread over 40 project folders and indexes them,
 * so that benchmarks can share one data set between runs. The first sessions get large generated
 * transcripts and the rest a short fixed conversation. The index is rebuilt once the files and
 * their times are in place, and a marker file written last lets later calls return at once.
 */
#include "support/agent_dir.hpp"

#include <chrono>
#include <fstream>

#include <fmt/format.h>

#include "session_index/rebuild.hpp"
#include "session_index/session_index.hpp"
#include "support/transcript.hpp"

namespace bench_support {

namespace fs = std::filesystem;

std::string small_session(std::size_t i) {
    std::string out = fmt::format(
        R"({{"type":"session","version":3,"id":"small-{}","timestamp":"2026-01-01T00:00:00Z","cwd":"/work/p{}","provider":"openai","modelId":"gpt","agentProfile":"main"}})"
        "\n",
        i, i % 40);
    // Holds a ready JSON value, quotes included, so null and an id fit the same slot. The chain
    // runs u0 (null), a0 (u0), u1 (a0) and so on.
    std::string parent = "null";
    for (int t = 0; t < 3; ++t) {
        out += fmt::format(
            R"({{"type":"message","id":"u{}","parentId":{},"timestamp":"2026-01-01T00:00:0{}Z","message":{{"role":"user","content":"question {} about the project","timestamp":1}}}})"
            "\n",
            t, parent, t, t);
        out += fmt::format(
            R"({{"type":"message","id":"a{}","parentId":"u{}","timestamp":"2026-01-01T00:00:0{}Z","message":{{"role":"assistant","content":[{{"type":"text","text":"an answer of a few words"}}],"api":"x","provider":"openai","model":"gpt","usage":{{"input":120,"output":40,"cacheRead":0,"cacheWrite":0,"totalTokens":160,"cost":{{"input":0,"output":0,"cacheRead":0,"cacheWrite":0,"total":0.001}}}},"stopReason":"stop","timestamp":1}}}})"
            "\n",
            t, t, t);
        parent = fmt::format("\"a{}\"", t);
    }
    return out;
}

bool generate_agent_dir(const AgentDir& s) {
    // The sizes are part of the name: asking for other sizes misses the marker, and the whole root
    // is deleted and built again.
    const auto marker = s.root / fmt::format("ready-{}-{}-{}", s.sessions, s.large, s.large_bytes);
    if (fs::exists(marker)) return true;
    fs::remove_all(s.root);
    fs::create_directories(s.sessions_dir());
    const auto now = fs::file_time_type::clock::now();
    for (std::size_t i = 0; i < s.sessions; ++i) {
        const bool large = i < s.large;
        const auto path = s.sessions_dir() / fmt::format("p{}", i % 40) / fmt::format("s{:05}.jsonl", i);
        fs::create_directories(path.parent_path());
        const auto bytes = large ? bench_support::generate_transcript(s.large_bytes, i + 1) : small_session(i);
        // Scratch data: a plain write, since syncing 100,000 files takes many minutes.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return false;
        // Closed before the time is set, as a later flush of buffered bytes would change it again.
        out.close();
        // The large sessions are the most recent, so the sampled rows are the large ones.
        fs::last_write_time(path, now - std::chrono::seconds(60 + i));
    }
    if (auto r = session_index::reindex_all(session_index::SessionIndex::in_dir(s.sessions_dir())); !r) {
        fmt::print(stderr, "index rebuild failed: {}\n", r.error().display());
        return false;
    }
    // Reached only after the rebuild succeeded, so a failed run leaves no marker and the next one
    // starts over.
    std::ofstream(marker).close();
    return true;
}

}  // namespace bench_support
