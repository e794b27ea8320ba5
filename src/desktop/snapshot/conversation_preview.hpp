#pragma once

// The display form of one stored session file: its turns and their counts.

#include <cstddef>
#include <cstdint>
#include <span>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "desktop/common/relative_time.hpp"
#include "desktop/model/conversation_preview.hpp"
#include "session/session_message.hpp"

namespace desktop {

// Turns kept in compact mode: the latest ones.
inline constexpr std::size_t kPreviewRecentTurns = 24;
// Characters of a turn's body before it is cut and "…" added.
inline constexpr std::size_t kPreviewBodyChars = 220;

// The role label, blocks and chat visibility of one message; the body and timestamp
// label are left empty.
ConversationTurnPreview message_turn(const session::SessionMessage& message);

// The one-line body of a turn's blocks: their texts with every line trimmed and empty
// lines dropped, joined by single spaces, cut at kPreviewBodyChars characters (then
// "…"); kNoPreviewableText when nothing is left.
std::string turn_body(std::span<const TurnBlock> blocks);

// The relative-time label of an entry's RFC 3339 timestamp against `now_ms`; "刚刚" when it
// does not parse.
std::string turn_timestamp_label(std::string_view timestamp, std::int64_t now_ms,
                                 const LocalTimeFormat& local_time = {});

// Reads the session at `path`: its first line as the header (provider, model and the
// session it was branched from), then one turn per message entry in file order. Lines
// that are not valid UTF-8, blank or not an entry, and entries without a message, are
// passed over. With `recent_only`, only the latest kPreviewRecentTurns turns are kept;
// the counts cover every turn read. The file is streamed through a small buffer.
// An empty file gives an empty preview. Errors: "open session preview: {}", "read session
// header: {}", "parse session header: {}". A read that fails without consuming its line
// ends the preview as the end of the file would.
std::expected<SessionConversationPreview, std::string> load_conversation_preview(const std::filesystem::path& path,
                                                                                 bool recent_only);
// The same against a fixed clock for the timestamp labels.
std::expected<SessionConversationPreview, std::string> load_conversation_preview(const std::filesystem::path& path,
                                                                                 bool recent_only,
                                                                                 std::int64_t now_ms);
// The same with the timestamp labels' local dates written by `local_time`.
std::expected<SessionConversationPreview, std::string> load_conversation_preview(const std::filesystem::path& path,
                                                                                 bool recent_only, std::int64_t now_ms,
                                                                                 const LocalTimeFormat& local_time);

}  // namespace desktop
