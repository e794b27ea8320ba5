/*
 * Generates a synthetic coding session as JSONL text in memory and can store it in a file. A
 * builder writes a header line, a model entry and a thinking-level entry, then adds turns until
 * the text reaches the target size: a user message, rounds of assistant tool calls with their
 * results, and a closing answer. One generator drives every choice, and a shared clock, parent id
 * and current model tie the entries together. The size is tested between entries, so the text ends
 * on a complete line and usually runs a little past the target.
 */
#include "support/transcript.hpp"
#include "session/session.hpp"

#include <array>
#include <chrono>

#include <fmt/format.h>

#include "json/writer.hpp"
#include "platform/atomic_file.hpp"
#include "platform/file.hpp"
#include "support/random.hpp"
#include "support/text.hpp"

namespace bench_support {

namespace {

// The views refer to string literals, so a model can be copied or referenced freely.
struct Model {
    std::string_view provider;
    std::string_view id;
    std::string_view api;
    // A rate of 3e-6 means 3 dollars per million tokens; cache costs are derived from this rate as
    // well.
    double input_rate;  // dollars per token
    double output_rate;
};

constexpr std::array<Model, 4> kModels{{
    {"anthropic", "claude-sonnet-4-5", "anthropic-messages", 3e-6, 15e-6},
    {"anthropic", "claude-opus-4-1", "anthropic-messages", 15e-6, 75e-6},
    {"openai", "gpt-5", "openai-responses", 1.25e-6, 10e-6},
    {"google", "gemini-2.5-pro", "google-generative-ai", 1.25e-6, 10e-6},
}};

// The argument and result writers branch on these names and end in a catch-all: an added name
// without its own branch would get grep's arguments and write's result text.
constexpr std::array<std::string_view, 5> kTools{"read", "bash", "edit", "write", "grep"};
constexpr std::array<std::string_view, 4> kThinkingLevels{"off", "low", "medium", "high"};

std::string rfc3339(std::int64_t ms) { return session::rfc3339_millis(ms); }

// What a later result entry needs to know about its call. The name views the constant tool table,
// so it stays valid after the message that made the call is finished.
struct ToolCall {
    std::string id;
    std::string_view name;
    std::string path;
};

// Builds the transcript one line at a time; each entry's parent is the entry before.
class TranscriptBuilder {
public:
    // The start time is a fixed instant plus up to 30 days, 2592000000 ms, taken from the first
    // draw of the generator.
    TranscriptBuilder(std::size_t target, std::uint64_t seed)
        : rng_(seed), target_(target), clock_ms_(1741944413589 + static_cast<std::int64_t>(rng_.below(2592000000))) {}

    // Good for one call only, as the buffer is moved out at the end. The header is written
    // whatever the target, so a target of 0 still gives one line.
    std::string run() {
        // Leaves room for the last entry to run past the target without a reallocation, unless
        // that entry is very large.
        out_.reserve(target_ + 64 * 1024);
        header();
        // New sessions start by recording the model and thinking level.
        if (!full()) model_change();
        if (!full()) thinking_level_change();
        while (!full()) turn();
        return std::move(out_);
    }

private:
    bool full() const { return out_.size() >= target_; }

    // Long texts sometimes come from ASCII-only writers that escape every non-ASCII character.
    void text_value(json::Writer& w, std::string_view s) {
        // The escaped text already has its quotes, so it must go in raw; passing it as a string
        // would escape it a second time. The roll is made even for pure ASCII text, where both
        // ways give the same characters unless control characters are spelled differently.
        if (rng_.percent(15)) w.raw(text::ascii_json_string(s));
        else w.string(s);
    }

    void header() {
        json::Writer w(out_);
        w.begin_object();
        w.key("type");
        w.string("session");
        w.key("version");
        w.u64(3);
        w.key("id");
        const auto h = text::hex(rng_, 32);
        // Cuts the hex digits into groups of 8, 4, 3, 3 and 12; the fixed "4" and "a" complete the
        // third and fourth groups, giving the 8-4-4-4-12 form of a version 4 UUID.
        w.string(fmt::format("{}-{}-4{}-a{}-{}", h.substr(0, 8), h.substr(8, 4), h.substr(12, 3), h.substr(15, 3),
                             h.substr(18, 12)));
        w.key("timestamp");
        w.string(rfc3339(clock_ms_));
        w.key("cwd");
        w.string("/home/dev/projects/kivo-desktop");
        w.end_object();
        out_ += '\n';
    }

    // Opens an entry line with its tag and base fields; the caller closes the object.
    void begin_entry(json::Writer& w, std::string_view type) {
        // The only place where the clock moves, by 0.2 to 90 seconds per entry. Times therefore
        // rise strictly through the file, and a message can repeat its entry's time in
        // milliseconds without drift.
        clock_ms_ += static_cast<std::int64_t>(rng_.between(200, 90000));
        const auto id = text::hex(rng_, 8);
        w.begin_object();
        w.key("type");
        w.string(type);
        w.key("id");
        w.string(id);
        w.key("parentId");
        // Only the first entry after the header has no parent and gets null; the header itself
        // takes no part in the chain.
        if (parent_.empty()) w.null();
        else w.string(parent_);
        w.key("timestamp");
        w.string(rfc3339(clock_ms_));
        // Must follow the writing of parentId, or the entry would name itself as its parent.
        parent_ = id;
        if (first_id_.empty()) first_id_ = id;
    }

    // The line break goes straight into the buffer while the writer is still alive, so this relies
    // on the writer having put its text there already.
    void end_entry(json::Writer& w) {
        w.end_object();
        out_ += '\n';
    }

    // Leaves two objects open, the entry and the message inside it. The caller closes the message
    // first and then ends the entry; for assistant messages the usage writer closes the message.
    void begin_message(json::Writer& w, std::string_view role) {
        begin_entry(w, "message");
        w.key("message");
        w.begin_object();
        w.key("role");
        w.string(role);
    }

    void turn() {
        // Drawn before the size test so that a roll is used up on each turn, compaction or not.
        // Without compaction, 3 in 100 turns change the model, 2 the thinking level and 1 adds a
        // label or name.
        const auto roll = rng_.below(100);
        if (out_.size() - compacted_at_ > kContextBytes) compaction();
        else if (roll < 3) model_change();
        else if (roll < 5) thinking_level_change();
        else if (roll < 6) label_or_name();
        // The entry just added may have reached the target. The same test guards each later step,
        // so the last turn can stop anywhere between entries, even with tool calls that have no
        // result yet.
        if (full()) return;
        user_message();
        const auto rounds = rng_.between(0, 5);
        for (std::uint64_t r = 0; r < rounds && !full(); ++r) {
            // The calls come back in the order written, and each gets its result entry in that
            // same order.
            const auto calls = assistant_message(true);
            for (const auto& call : calls) {
                if (full()) return;
                tool_result(call);
            }
        }
        if (!full()) assistant_message(false);
    }

    void user_message() {
        json::Writer w(out_);
        begin_message(w, "user");
        w.key("content");
        const auto prompt = text::prose(rng_, rng_.between(40, 1500));
        // Content takes both shapes a reader must accept: a bare string in 70% of messages, else
        // an array of blocks. An image joins one array in ten, about 3% of all user messages.
        if (rng_.percent(70)) {
            text_value(w, prompt);
        } else {
            w.begin_array();
            text_block(w, prompt);
            if (rng_.percent(10)) {
                w.begin_object();
                w.key("type");
                w.string("image");
                w.key("data");
                w.string(text::base64(rng_, rng_.between(2000, 12000)));
                w.key("mimeType");
                w.string("image/png");
                w.end_object();
            }
            w.end_array();
        }
        w.key("timestamp");
        w.i64(clock_ms_);
        w.end_object();
        end_entry(w);
    }

    void text_block(json::Writer& w, std::string_view s) {
        w.begin_object();
        w.key("type");
        w.string("text");
        w.key("text");
        text_value(w, s);
        w.end_object();
    }

    // The content array is never empty: without tools a text block is forced, and with tools there
    // is at least one call. Text beside tool calls is kept short, at about 400 bytes at most
    // against 3000 for a closing answer.
    std::vector<ToolCall> assistant_message(bool with_tools) {
        json::Writer w(out_);
        begin_message(w, "assistant");
        w.key("content");
        w.begin_array();
        if (rng_.percent(70)) {
            w.begin_object();
            w.key("type");
            w.string("thinking");
            w.key("thinking");
            text_value(w, text::prose(rng_, rng_.between(100, 3000)));
            w.key("thinkingSignature");
            w.string(text::base64(rng_, rng_.between(200, 700)));
            w.end_object();
        }
        if (!with_tools || rng_.percent(60)) text_block(w, text::prose(rng_, rng_.between(30, with_tools ? 400 : 3000)));
        std::vector<ToolCall> calls;
        if (with_tools) {
            // Three messages in four make a single call; the others make 2 to 4, which gives runs
            // of consecutive results.
            const auto count = rng_.percent(75) ? 1 : rng_.between(2, 4);
            for (std::uint64_t i = 0; i < count; ++i) calls.push_back(tool_call(w));
        }
        w.end_array();
        usage_and_rest(w, with_tools);
        end_entry(w);
        return calls;
    }

    ToolCall tool_call(json::Writer& w) {
        // Braced initialisation evaluates from left to right, so the id, tool and path are drawn
        // in that order. The path is drawn even for bash and grep, whose arguments leave it out,
        // because an error result can name it for any tool.
        ToolCall call{"toolu_" + text::hex(rng_, 24), kTools[rng_.below(kTools.size())], text::file_path(rng_)};
        w.begin_object();
        w.key("type");
        w.string("toolCall");
        w.key("id");
        w.string(call.id);
        w.key("name");
        w.string(call.name);
        w.key("arguments");
        w.begin_object();  // keys in the tree's ascending order
        if (call.name == "read") {
            w.key("limit");
            w.u64(rng_.between(50, 2000));
            w.key("offset");
            w.u64(rng_.between(1, 400));
            w.key("path");
            w.string(call.path);
        } else if (call.name == "bash") {
            w.key("command");
            w.string(text::shell_command(rng_));
            w.key("timeout");
            w.u64(rng_.between(10, 600));
        } else if (call.name == "edit") {
            w.key("edits");
            w.begin_array();
            for (auto n = rng_.between(1, 3); n > 0; --n) {
                w.begin_object();
                w.key("newText");
                w.string(text::code(rng_, rng_.between(1, 25)));
                w.key("oldText");
                w.string(text::code(rng_, rng_.between(1, 20)));
                w.end_object();
            }
            w.end_array();
            w.key("path");
            w.string(call.path);
        } else if (call.name == "write") {
            w.key("content");
            w.string(text::code(rng_, rng_.between(20, 250)));
            w.key("path");
            w.string(call.path);
        } else {
            w.key("options");
            w.begin_object();
            w.key("context");
            w.u64(rng_.below(5));
            w.key("glob");
            w.string("*.{cpp,hpp}");
            w.key("ignoreCase");
            w.boolean(rng_.percent(50));
            w.end_object();
            w.key("path");
            w.string("src");
            w.key("pattern");
            w.string(text::search_pattern(rng_));
        }
        w.end_object();
        w.end_object();
        return call;
    }

    // Writes the members that follow the content and then closes the message object, so nothing
    // can be added to the message after this call.
    void usage_and_rest(json::Writer& w, bool with_tools) {
        const Model& model = kModels[model_];
        const auto input = rng_.between(50, 20000);
        const auto output = rng_.between(20, 4000);
        const auto cache_read = rng_.percent(80) ? rng_.between(1000, 150000) : 0;
        const auto cache_write = rng_.percent(40) ? rng_.between(100, 20000) : 0;
        // Cache reads cost a tenth of the input rate and cache writes 1.25 times it. At 3e-6 in
        // and 15e-6 out, 1000 input, 100 output and 10000 cache-read tokens cost 0.003 + 0.0015 +
        // 0.003 = 0.0075 dollars.
        const double costs[4] = {static_cast<double>(input) * model.input_rate,
                                 static_cast<double>(output) * model.output_rate,
                                 static_cast<double>(cache_read) * model.input_rate * 0.1,
                                 static_cast<double>(cache_write) * model.input_rate * 1.25};
        w.key("api");
        w.string(model.api);
        w.key("provider");
        w.string(model.provider);
        w.key("model");
        w.string(model.id);
        w.key("usage");
        w.begin_object();
        const std::array<std::pair<std::string_view, std::uint64_t>, 5> counts{
            {{"input", input},
             {"output", output},
             {"cacheRead", cache_read},
             {"cacheWrite", cache_write},
             {"totalTokens", input + output + cache_read + cache_write}}};
        for (const auto& [key, value] : counts) {
            w.key(key);
            w.u64(value);
        }
        w.key("cost");
        w.begin_object();
        constexpr std::array<std::string_view, 4> kCostKeys{"input", "output", "cacheRead", "cacheWrite"};
        for (std::size_t i = 0; i < 4; ++i) {
            w.key(kCostKeys[i]);
            w.f64(costs[i]);
        }
        w.key("total");
        w.f64(costs[0] + costs[1] + costs[2] + costs[3]);
        w.end_object();
        w.end_object();
        w.key("stopReason");
        const bool failed = rng_.percent(2);
        // A failure takes precedence over the other two reasons, and only then is an error message
        // written.
        w.string(failed ? "error" : with_tools ? "toolUse" : "stop");
        if (failed) {
            w.key("errorMessage");
            w.string("429 {\"type\":\"error\",\"error\":{\"type\":\"rate_limit_error\",\"message\":\"Rate limited\"}}");
        }
        w.key("timestamp");
        w.i64(clock_ms_);
        w.end_object();
    }

    // Repeats the id and name of the call so that a reader can pair the two entries.
    void tool_result(const ToolCall& call) {
        json::Writer w(out_);
        begin_message(w, "toolResult");
        w.key("toolCallId");
        w.string(call.id);
        w.key("toolName");
        w.string(call.name);
        bool is_error = false;
        std::string body;
        if (call.name == "read") body = text::code(rng_, rng_.between(30, 400));
        else if (call.name == "bash" || call.name == "grep") body = text::shell_output(rng_, rng_.between(3, 120));
        else if (call.name == "edit") body = fmt::format("Successfully replaced text in {}.", call.path);
        else body = fmt::format("Successfully wrote {} bytes to {}", rng_.between(100, 30000), call.path);
        // Replaces a body that has already been generated, so the draws spent on it are the same
        // whether or not the tool fails. The flag also suppresses the details below.
        if (rng_.percent(4)) {
            is_error = true;
            body = fmt::format("Error: ENOENT: no such file or directory, open '{}'", call.path);
        }
        w.key("content");
        w.begin_array();
        text_block(w, body);
        w.end_array();
        tool_details(w, call, is_error);
        w.key("isError");
        w.boolean(is_error);
        w.key("timestamp");
        w.i64(clock_ms_);
        w.end_object();
        end_entry(w);
    }

    // Writes nothing for errors and for write, so the whole "details" member is absent there
    // rather than empty.
    void tool_details(json::Writer& w, const ToolCall& call, bool is_error) {
        if (is_error || call.name == "write") return;
        w.key("details");
        w.begin_object();
        if (call.name == "edit") {
            w.key("diff");
            w.string(text::diff(rng_, call.path));
            w.key("firstChangedLine");
            w.u64(rng_.between(1, 900));
        } else {
            const auto total = rng_.between(10, 5000);
            // Output is reported as cut at 2000 lines: a total of 3500 gives 2000 output lines and
            // true, a total of exactly 2000 gives 2000 and false. The total is drawn on its own
            // and is not counted from the body.
            const bool truncated = total > 2000;
            w.key("truncation");
            w.begin_object();
            w.key("outputLines");
            w.u64(truncated ? 2000 : total);
            w.key("totalLines");
            w.u64(total);
            w.key("truncated");
            w.boolean(truncated);
            w.end_object();
        }
        w.end_object();
    }

    void model_change() {
        // Set before the entry is written, so the entry and the assistant messages after it name
        // the same model. The draw may land on the model already in use.
        model_ = rng_.below(kModels.size());
        json::Writer w(out_);
        begin_entry(w, "model_change");
        w.key("provider");
        w.string(kModels[model_].provider);
        w.key("modelId");
        w.string(kModels[model_].id);
        end_entry(w);
    }

    void thinking_level_change() {
        json::Writer w(out_);
        begin_entry(w, "thinking_level_change");
        w.key("thinkingLevel");
        w.string(kThinkingLevels[rng_.below(kThinkingLevels.size())]);
        end_entry(w);
    }

    void compaction() {
        // Taken before the entry is opened, because opening it makes the new id the parent; read
        // later, the compaction would name itself as the first kept entry.
        const auto first_kept = parent_.empty() ? text::hex(rng_, 8) : parent_;
        // Marks the place before the summary is written, so the summary counts towards the next
        // context.
        compacted_at_ = out_.size();
        json::Writer w(out_);
        begin_entry(w, "compaction");
        w.key("summary");
        text_value(w, "## Goal\n" + text::prose(rng_, rng_.between(1000, 6000)) + "\n\n## Progress\n" +
                          text::prose(rng_, rng_.between(500, 3000)));
        w.key("firstKeptEntryId");
        w.string(first_kept);
        w.key("tokensBefore");
        w.u64(rng_.between(50000, 190000));
        w.key("details");
        w.begin_object();
        for (const auto* key : {"modifiedFiles", "readFiles"}) {
            w.key(key);
            w.begin_array();
            for (auto n = rng_.between(0, 12); n > 0; --n) w.string(text::file_path(rng_));
            w.end_array();
        }
        w.end_object();
        w.key("fromHook");
        w.boolean(false);
        end_entry(w);
    }

    void label_or_name() {
        json::Writer w(out_);
        if (rng_.percent(50)) {
            begin_entry(w, "session_info");
            w.key("name");
            w.string("修复 JSON 解析器的性能问题 — parser speed-up");
        } else {
            // Labels point back at the first entry after the header. The target is read before the
            // label's own entry is opened, since opening an entry can set the first id.
            const auto target = first_id_.empty() ? text::hex(rng_, 8) : first_id_;
            begin_entry(w, "label");
            w.key("targetId");
            w.string(target);
            w.key("label");
            w.string("checkpoint: tests green ✅");
        }
        end_entry(w);
    }

    // Text after which the context is full and gets compacted.
    static constexpr std::size_t kContextBytes = 600 * 1024;

    // Must stay declared before the clock: members are initialised in declaration order, and the
    // clock's start value draws from the generator.
    Random rng_;
    std::size_t target_;
    std::int64_t clock_ms_;
    std::size_t model_ = 0;
    // The buffer size at the last compaction, 0 until there is one, so the first context is
    // measured from the start of the file, header included.
    std::size_t compacted_at_ = 0;
    std::string out_;
    std::string parent_;
    std::string first_id_;
};

}  // namespace

std::string generate_transcript(std::size_t target_bytes, std::uint64_t seed) {
    return TranscriptBuilder(target_bytes, seed).run();
}

// The whole transcript is held in memory before the file is touched; an error can come only from
// the replacement and is passed to the caller.
std::expected<void, error::IoError> write_transcript(const std::filesystem::path& path, std::size_t target_bytes,
                                                        std::uint64_t seed) {
    return platform::replace_file_atomically(path, generate_transcript(target_bytes, seed));
}

// The views point into `text`, which must outlive them. Blank lines are kept, but a final line
// break adds no empty line: "a\n\nb\n" gives "a", "" and "b", and empty text gives no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        // Drops a single carriage return, so CR LF and LF files split into the same lines.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // Needed for a last line without a line break: `end + 1` would wrap to 0 there, nothing
        // would be removed and the loop would not end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace bench_support
