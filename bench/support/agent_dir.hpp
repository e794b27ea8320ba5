#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

// A generated agent directory of many indexed sessions for the benchmarks that load it.
namespace bench_support {

struct AgentDir {
    std::filesystem::path root;  // the working directory; the agent directory is root/agent
    std::size_t sessions = 0;
    std::size_t large = 0;        // the most recent ones are large transcripts
    std::size_t large_bytes = 0;

    std::filesystem::path agent() const { return root / "agent"; }
    std::filesystem::path sessions_dir() const { return agent() / "sessions"; }
};

// A small session: a header in workspace /work/p{i % 40} of profile "main" and three
// question-and-answer turns with usage and cost.
std::string small_session(std::size_t i);

// Writes the sessions (the large ones most recently modified) and builds the index; kept
// across runs under `dir.root` with a marker naming the sizes, so a second run with the same
// sizes writes nothing. Whether the directory is ready.
bool generate_agent_dir(const AgentDir& dir);

}  // namespace bench_support
