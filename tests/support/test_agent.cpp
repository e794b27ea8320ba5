// A stand-in for the agent in RPC mode, built only for the tests. It reads one request
// line from standard input and answers it the way the desktop expects:
//   prompt            -> writes the user turn to a session file (after its newest entry),
//                        answers with the file and id, writes the reply, then
//                        "prompt_complete"; waits for its input to close before it exits
//   new_session       -> creates a session file (branched when started with --session)
//   set_session_name  -> appends a session_info entry to the --session file
// Behaviour is chosen by environment variables:
//   KIVO_TEST_AGENT_MODE     comma-separated flags: fail, exit, exit_now, stall, stderr_1mb,
//                            no_session, garbage, other_response, cancel, crlf
//   KIVO_TEST_AGENT_ERROR    the error text of "fail" (default "agent refused")
//   KIVO_TEST_AGENT_HINTS    raw JSON sent as "errorHints" with "fail"
//   KIVO_TEST_AGENT_STDERR   text written to standard error before answering
//   KIVO_TEST_AGENT_RETRIES  number of auto_retry_start events before a prompt's answer
//   KIVO_TEST_AGENT_RELEASE  with "stall": the reply is written once this file exists
//   KIVO_TEST_AGENT_LOG      file that gets one JSON line per run: args, profile, request,
//                            and one {"exited":true} line when the agent ends normally

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string env(const char* name, std::string fallback = {}) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : fallback;
}

bool has_flag(const std::string& flag) {
    const std::string mode = "," + env("KIVO_TEST_AGENT_MODE") + ",";
    return mode.find("," + flag + ",") != std::string::npos;
}

void emit(const json& value) {
    std::cout << value.dump() << (has_flag("crlf") ? "\r\n" : "\n") << std::flush;
}

void emit_raw(const std::string& line) { std::cout << line << "\n" << std::flush; }

void log_line(const json& value) {
    const std::string path = env("KIVO_TEST_AGENT_LOG");
    if (path.empty()) return;
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << value.dump() << "\n";
}

std::optional<std::string> option(const std::vector<std::string>& args, const std::string& name) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name) return args[i + 1];
    return std::nullopt;
}

std::string new_id() {
    std::random_device rd;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%08x-%04x", rd(), rd() & 0xffff);
    return buffer;
}

std::string now_text() { return "2026-01-01T00:00:00.000Z"; }

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void append(const fs::path& path, const json& line) {
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << line.dump() << "\n";
}

fs::path sessions_dir() {
    const std::string dir = env("KIVO_SESSIONS_DIR");
    return dir.empty() ? fs::current_path() / "sessions" : fs::path(dir);
}

struct Session {
    fs::path path;
    std::string id;
    std::optional<std::string> last_entry;  // the newest entry's id: the parent of the next turn
};

Session create_session(const std::vector<std::string>& args, const std::optional<std::string>& parent) {
    Session s{sessions_dir() / ("2026-01-01T00-00-00-000Z_" + new_id() + ".jsonl"), new_id(), std::nullopt};
    fs::create_directories(s.path.parent_path());
    json header = {{"type", "session"}, {"version", 3}, {"id", s.id}, {"timestamp", now_text()},
                   {"cwd", fs::current_path().string()}};
    if (auto provider = option(args, "--provider")) header["provider"] = *provider;
    if (auto model = option(args, "--model")) header["modelId"] = *model;
    if (const char* profile = std::getenv("KIVO_ACTIVE_AGENT_PROFILE")) header["agentProfile"] = profile;
    if (parent) header["branchedFrom"] = *parent;
    append(s.path, header);
    return s;
}

Session open_session(const std::string& path) {
    const std::string text = read_file(path);
    const json header = json::parse(text.substr(0, text.find('\n')));
    Session session{path, header.value("id", std::string()), std::nullopt};
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const json entry = json::parse(line, nullptr, false);
        if (entry.is_object() && entry.value("type", "") != "session" && entry.contains("id") && entry["id"].is_string())
            session.last_entry = entry["id"].get<std::string>();
    }
    return session;
}

json message_entry(const std::string& id, const std::optional<std::string>& parent, const json& message) {
    json entry = {{"type", "message"}, {"id", id}, {"timestamp", now_text()}, {"message", message}};
    if (parent) entry["parentId"] = *parent;
    return entry;
}

void answer(const std::string& command, bool success, const json& data = nullptr) {
    if (!success) {
        json response = {{"type", "response"}, {"id", "x"}, {"command", command}, {"success", false},
                         {"error", env("KIVO_TEST_AGENT_ERROR", "agent refused")}};
        if (const std::string hints = env("KIVO_TEST_AGENT_HINTS"); !hints.empty())
            response["errorHints"] = json::parse(hints);
        emit(response);
        return;
    }
    json response = {{"type", "response"}, {"id", "x"}, {"command", command}, {"success", true}};
    if (!data.is_null()) response["data"] = data;
    emit(response);
}

void wait_for_release() {
    const std::string release = env("KIVO_TEST_AGENT_RELEASE");
    while (!release.empty() && !fs::exists(release)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void run_prompt(const std::vector<std::string>& args, const json& request) {
    const int retries = std::atoi(env("KIVO_TEST_AGENT_RETRIES", "0").c_str());
    for (int attempt = 1; attempt <= retries; ++attempt)
        emit({{"type", "auto_retry_start"}, {"attempt", attempt}, {"maxAttempts", retries}, {"delayMs", 1}});
    if (retries > 0) emit({{"type", "auto_retry_end"}, {"attempt", retries}, {"success", false}});
    if (has_flag("fail")) return answer("prompt", false);

    const auto given = option(args, "--session");
    const Session session = given ? open_session(*given) : create_session(args, std::nullopt);
    const std::string user_id = new_id();
    append(session.path, message_entry(user_id, session.last_entry,
                                       {{"role", "user"}, {"content", request.value("message", "")}, {"timestamp", 1}}));
    json data = {{"sessionId", session.id}};
    if (!has_flag("no_session")) data["sessionFile"] = session.path.string();
    answer("prompt", true, data);

    emit({{"type", "agent_start"}});
    emit_raw("progress: thinking (not JSON)");
    if (has_flag("stall")) wait_for_release();
    json reply = {{"role", "assistant"}, {"content", json::array({{{"type", "text"}, {"text", "Done."}}})},
                  {"api", "test"}, {"provider", "test"}, {"model", "test"},
                  {"usage", {{"input", 1}, {"output", 1}, {"cacheRead", 0}, {"cacheWrite", 0}, {"totalTokens", 2},
                             {"cost", {{"input", 0}, {"output", 0}, {"cacheRead", 0}, {"cacheWrite", 0}, {"total", 0}}}}},
                  {"stopReason", "stop"}, {"timestamp", 2}};
    append(session.path, message_entry(new_id(), user_id, reply));
    emit({{"type", "prompt_complete"}, {"success", true}});
    // Like the real agent, end only when the desktop closes the input.
    std::string rest;
    while (std::getline(std::cin, rest)) {
    }
}

void run_new_session(const std::vector<std::string>& args, const json& request) {
    if (has_flag("fail")) return answer("new_session", false);
    if (has_flag("cancel")) return answer("new_session", true, {{"cancelled", true}});
    std::optional<std::string> parent;
    if (request.contains("parentSession")) parent = request["parentSession"].get<std::string>();
    const Session session = create_session(args, parent);
    answer("new_session", true, {{"cancelled", false}, {"sessionFile", session.path.string()}});
}

void run_set_session_name(const std::vector<std::string>& args, const json& request) {
    const auto given = option(args, "--session");
    if (has_flag("fail") || !given) return answer("set_session_name", false);
    append(*given, {{"type", "session_info"}, {"id", new_id()}, {"timestamp", now_text()},
                    {"name", request.value("name", "")}});
    answer("set_session_name", true);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Ends before reading anything, so a long request cannot be written.
    if (has_flag("exit_now")) return 4;
    std::string line;
    std::getline(std::cin, line);
    json entry = {{"args", args}, {"request", line}};
    if (const char* profile = std::getenv("KIVO_ACTIVE_AGENT_PROFILE")) entry["profile"] = profile;
    log_line(entry);

    if (const std::string text = env("KIVO_TEST_AGENT_STDERR"); !text.empty()) std::cerr << text << std::flush;
    if (has_flag("stderr_1mb")) std::cerr << std::string(1 << 20, 'e') << "\nend of noise\n" << std::flush;
    if (has_flag("exit")) return 3;
    if (has_flag("garbage")) emit_raw("this is not json");
    if (has_flag("other_response"))
        emit({{"type", "response"}, {"command", "get_state"}, {"success", false}, {"error", "unrelated"}});

    const json request = json::parse(line, nullptr, false);
    const std::string type = request.is_object() ? request.value("type", "") : "";
    if (type == "prompt") run_prompt(args, request);
    if (type == "new_session") run_new_session(args, request);
    if (type == "set_session_name") run_set_session_name(args, request);
    log_line({{"exited", true}});
    return 0;
}
