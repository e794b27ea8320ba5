/*
 * Turns a stored session file into display turns. The loader reads the first line as the header,
 * then hands the same line reader to read_turns, which parses each remaining line, counts its
 * message and converts it. A visitor picks the role label and blocks by message type, and
 * complete_turn then derives the one-line body and the time label. A failure in the header is
 * returned to the caller, while a bad line after it is skipped, so one damaged entry does not lose
 * the rest of the session.
 */
#include "desktop/snapshot/conversation_preview.hpp"

#include <fmt/format.h>

#include <chrono>
#include <deque>

#include "desktop/common/relative_time.hpp"
#include "desktop/common/text.hpp"
#include "desktop/snapshot/rfc3339.hpp"
#include "desktop/snapshot/turn_blocks.hpp"
#include "json/document.hpp"
#include "platform/file.hpp"
#include "session/line_reader.hpp"
#include "session/session_entry.hpp"
#include "session/session_header.hpp"

namespace desktop {
namespace {

// Gives a turn without blocks a placeholder paragraph, so the window has something to show for it.
std::vector<TurnBlock> or_no_text(std::vector<TurnBlock> blocks) {
    if (blocks.empty()) blocks.emplace_back(TurnParagraph{std::string(kNoPreviewableText)});
    return blocks;
}

// Leaves body and timestamp label unset; complete_turn fills them in.
ConversationTurnPreview turn(std::string label, std::vector<TurnBlock> blocks, bool chat_visible) {
    ConversationTurnPreview t;
    t.role_label = std::move(label);
    t.blocks = std::move(blocks);
    t.chat_visible = chat_visible;
    return t;
}

// Picks the first form that has something to show: visible content, then a non-blank error
// message, then working content, then a fixed note. A reply with both visible text and an error
// therefore shows only the text. Of the four, only the working form is hidden from the chat.
ConversationTurnPreview assistant_turn(const session::AssistantMessage& m) {
    if (auto visible = content_turn_blocks(m.content, BlockSelection::Visible, false); !visible.empty()) {
        return turn("Assistant", std::move(visible), true);
    }
    if (m.error_message) {
        if (const auto error = desktop::trim(*m.error_message); !error.empty()) {
            return turn("Assistant", {TurnNote{"Assistant error", std::string(error)}}, true);
        }
    }
    if (auto working = content_turn_blocks(m.content, BlockSelection::Working, false); !working.empty()) {
        return turn("Assistant", std::move(working), false);
    }
    return turn("Assistant", {TurnNote{"Assistant", "Reply completed without any visible text or attachments."}}, true);
}

ConversationTurnPreview user_turn(const session::UserMessage& m) {
    // Content is either a plain string or a list of blocks. Only the list goes through or_no_text.
    if (const auto* text = std::get_if<std::string>(&m.content.variant())) {
        return turn("You", text_turn_blocks(*text, false), true);
    }
    const auto& blocks = std::get<std::vector<session::ContentBlock>>(m.content.variant());
    return turn("You", or_no_text(content_turn_blocks(blocks, BlockSelection::All, false)), true);
}

ConversationTurnPreview tool_result_turn(const session::ToolResultMessage& m) {
    auto blocks = or_no_text(content_turn_blocks(m.content, BlockSelection::All, true));
    // Added after the placeholder check, so a result that has details but no content shows the
    // placeholder followed by the details.
    if (m.details) blocks.emplace_back(TurnCode{"Details", pretty_json(*m.details)});
    const auto label =
        m.is_error ? fmt::format("Tool · {} · error", m.tool_name) : fmt::format("Tool · {}", m.tool_name);
    return turn(label, std::move(blocks), false);
}

ConversationTurnPreview bash_turn(const session::BashExecutionMessage& m) {
    std::vector<TurnBlock> blocks;
    // The command block is present even when the command is blank; output gets a block only if
    // something is left after trimming.
    blocks.emplace_back(TurnCode{fmt::format("Command · exit {}", m.exit_code), std::string(desktop::trim(m.command))});
    if (const auto output = desktop::trim(m.output); !output.empty()) {
        blocks.emplace_back(TurnCode{"Output", std::string(output)});
    }
    return turn("Bash", std::move(blocks), false);
}

// Visitor with one overload per message type. std::visit needs a match for every alternative, so a
// new message type has to be handled here before the code compiles.
struct TurnBuilder {
    ConversationTurnPreview operator()(const session::UserMessage& m) const { return user_turn(m); }
    ConversationTurnPreview operator()(const session::AssistantMessage& m) const { return assistant_turn(m); }
    ConversationTurnPreview operator()(const session::ToolResultMessage& m) const { return tool_result_turn(m); }
    ConversationTurnPreview operator()(const session::CustomMessage& m) const {
        // Custom messages carry their own display flag, which decides chat visibility; the
        // summaries below are kept out of the chat.
        return turn(fmt::format("Custom · {}", m.custom_type), text_turn_blocks(m.content, looks_like_code(m.content)),
                    m.display);
    }
    ConversationTurnPreview operator()(const session::BashExecutionMessage& m) const { return bash_turn(m); }
    ConversationTurnPreview operator()(const session::BranchSummaryMessage& m) const {
        return turn("Summary", text_turn_blocks(m.summary, false), false);
    }
    ConversationTurnPreview operator()(const session::CompactionSummaryMessage& m) const {
        return turn("Compaction", text_turn_blocks(m.summary, false), false);
    }
};

std::string_view without_line_end(std::string_view line) {
    // The newline has to go first, since a carriage return is only at the end once it is removed:
    // "abc\r\n" becomes "abc\n" minus its newline only if tested in this order.
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

void count_message(SessionConversationPreview& preview, const session::SessionMessage& message) {
    // The role label decides the count: "You" only for user messages, "Assistant" only for
    // assistant ones.
    if (std::holds_alternative<session::UserMessage>(message.variant())) {
        ++preview.user_turns;
    } else if (std::holds_alternative<session::AssistantMessage>(message.variant())) {
        ++preview.assistant_turns;
    } else {
        // Takes everything else, so custom messages and summaries count here along with tool
        // results and bash runs.
        ++preview.tool_turns;
    }
}

std::int64_t wall_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

ConversationTurnPreview complete_turn(const session::MessageEntry& entry, std::int64_t now_ms,
                                      const LocalTimeFormat& local_time) {
    auto t = message_turn(entry.message);
    // The body is built from the blocks, so message_turn has to run first.
    t.body = turn_body(t.blocks);
    t.timestamp_label = turn_timestamp_label(entry.timestamp, now_ms, local_time);
    return t;
}

// Reads the turns after the header line into `preview`. In compact mode only the latest
// message entries are kept (a ring), and only those become turns.
void read_turns(session::LineReader& lines, SessionConversationPreview& preview, bool recent_only,
                std::int64_t now_ms, const LocalTimeFormat& local_time) {
    std::deque<session::MessageEntry> recent;
    json::Document scratch;
    std::string line;
    for (;;) {
        auto status = lines.next(line);
        if (!status) {
            if (status.error().consumed) continue;  // an undecodable line
            break;                                  // a read that keeps failing
        }
        if (*status == session::LineReader::Status::End) break;
        const auto trimmed = desktop::trim(without_line_end(line));
        if (trimmed.empty()) continue;
        auto entry = session::SessionEntry::from_json_str(trimmed, scratch);
        if (!entry) continue;
        auto* message = std::get_if<session::MessageEntry>(&entry->variant());
        if (message == nullptr) continue;
        // Counted before the ring can drop the entry, so the totals cover the whole file even in
        // compact mode.
        count_message(preview, message->message);
        if (!recent_only) {
            preview.turns.push_back(complete_turn(*message, now_ms, local_time));
            continue;
        }
        // Evicts before adding, so the ring never exceeds its limit: with 30 messages and a limit
        // of 24, entries 7 to 30 remain.
        if (recent.size() == kPreviewRecentTurns) recent.pop_front();
        recent.push_back(std::move(*message));
    }
    // Conversion waits until the end of the file, so entries pushed out of the ring are never
    // formatted. In full mode the ring is empty and this loop does nothing.
    for (const auto& entry : recent) preview.turns.push_back(complete_turn(entry, now_ms, local_time));
}

}  // namespace

// Dispatches on the message type through TurnBuilder.
ConversationTurnPreview message_turn(const session::SessionMessage& message) { return std::visit(TurnBuilder{}, message.variant()); }

// Works through each text line by line. Texts "a\r\n\n b " and "c" give "a b c": the empty line
// adds no space, because the separator is only written before a non-empty piece.
std::string turn_body(std::span<const TurnBlock> blocks) {
    std::string joined;
    for (const auto& text : turn_block_texts(blocks)) {
        std::string_view rest = text;
        while (!rest.empty()) {
            const auto nl = rest.find('\n');
            auto piece = rest.substr(0, nl);
            rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
            if (piece.ends_with('\r')) piece.remove_suffix(1);
            piece = desktop::trim(piece);
            if (piece.empty()) continue;
            if (!joined.empty()) joined += ' ';
            joined += piece;
        }
    }
    if (joined.empty()) return std::string(kNoPreviewableText);
    const auto head = desktop::first_chars(joined, kPreviewBodyChars);
    // Equal byte sizes mean nothing was cut off. Otherwise the ellipsis comes on top of the limit,
    // so a cut body has 221 characters.
    if (head.size() == joined.size()) return joined;
    return std::string(head) + "\xE2\x80\xA6";
}

std::string turn_timestamp_label(std::string_view timestamp, std::int64_t now_ms, const LocalTimeFormat& local_time) {
    const auto ms = parse_rfc3339_ms(timestamp);
    // An unreadable timestamp still gets a label, so the turn is kept.
    return ms ? format_relative_time(*ms, now_ms, local_time) : std::string("刚刚");
}

std::expected<SessionConversationPreview, std::string> load_conversation_preview(const std::filesystem::path& path,
                                                                                 bool recent_only) {
    // Uses the system clock because entry timestamps are calendar times, which a steady clock
    // could not be compared with.
    return load_conversation_preview(path, recent_only, wall_clock_ms());
}

std::expected<SessionConversationPreview, std::string> load_conversation_preview(const std::filesystem::path& path,
                                                                                 bool recent_only,
                                                                                 std::int64_t now_ms) {
    return load_conversation_preview(path, recent_only, now_ms, LocalTimeFormat{});
}

std::expected<SessionConversationPreview, std::string> load_conversation_preview(const std::filesystem::path& path,
                                                                                 bool recent_only, std::int64_t now_ms,
                                                                                 const LocalTimeFormat& local_time) {
    auto file = platform::File::open(path, platform::OpenMode::Read);
    if (!file) return std::unexpected(fmt::format("open session preview: {}", file.error().message()));
    session::LineReader lines(*file);
    std::string first;
    auto status = lines.next(first);
    // Stricter than read_turns: any failure on this line ends the load, even one that consumed the
    // line, because nothing after it can stand in for the header.
    if (!status) return std::unexpected(fmt::format("read session header: {}", status.error().error.message()));
    SessionConversationPreview preview;
    if (*status == session::LineReader::Status::End) return preview;
    auto header = session::SessionHeader::from_json_str(without_line_end(first));
    if (!header) return std::unexpected(fmt::format("parse session header: {}", header.error().to_string()));
    preview.provider = std::move(header->provider);
    preview.model = std::move(header->model_id);
    preview.parent_session = std::move(header->branched_from);
    // Continues with the same reader, which now stands just after the header line.
    read_turns(lines, preview, recent_only, now_ms, local_time);
    return preview;
}

}  // namespace desktop
