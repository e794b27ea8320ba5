/*
 * Converts stored message content into display blocks, and turns back into plain text. Structured
 * content goes through content_turn_blocks, which visits the blocks in order with an emitter that
 * appends at most one display block for each. In the other direction turn_output_text joins the
 * block texts of a turn, and transcript_has_user_text compares that text with a prompt after
 * normalising the white space of both.
 */
#include "desktop/snapshot/turn_blocks.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "desktop/common/text.hpp"
#include "json/writer.hpp"

namespace desktop {
namespace {

// One call operator per kind of content, chosen by std::visit, so a new alternative in the content
// variant fails to compile until it gets an operator here. The operators are const yet can append,
// because `out` is a reference; the vector must outlive the emitter.
struct BlockEmitter {
    BlockSelection selection;
    bool force_code;
    std::vector<TurnBlock>& out;

    // Each test rules out just the opposite selection, which is why All passes both.
    bool takes_visible() const { return selection != BlockSelection::Working; }
    bool takes_working() const { return selection != BlockSelection::Visible; }

    void operator()(const session::TextContent& block) const {
        if (!takes_visible()) return;
        const auto text = desktop::trim(block.text);
        if (text.empty()) return;
        if (force_code || looks_like_code(text)) {
            out.emplace_back(TurnCode{std::nullopt, std::string(text)});
        } else {
            out.emplace_back(TurnParagraph{std::string(text)});
        }
    }
    void operator()(const session::ThinkingContent& block) const {
        if (!takes_working()) return;
        const auto thinking = desktop::trim(block.thinking);
        if (!thinking.empty()) out.emplace_back(TurnNote{"Thinking", std::string(thinking)});
    }
    void operator()(const session::ImageContent& block) const {
        if (takes_visible()) out.emplace_back(TurnNote{"Image", fmt::format("Attached image ({})", block.mime_type)});
    }
    void operator()(const session::ToolCall& call) const {
        if (!takes_working()) return;
        out.emplace_back(TurnCode{fmt::format("Tool call · {}", call.name), pretty_json(call.arguments)});
    }
};

// The words of `s` (split at runs of white space) joined by single spaces.
std::string collapse_white_space(std::string_view s) {
    std::string out;
    bool gap = false;
    while (!s.empty()) {
        // Works on whole characters rather than bytes, so a white space character of several bytes
        // is recognised and other text is not split.
        const auto ch = desktop::first_chars(s, 1);
        s.remove_prefix(ch.size());
        if (desktop::is_blank(ch)) {
            gap = true;
            continue;
        }
        // A gap is written only when a word follows it and something precedes it, which trims both
        // ends: "  a \n b " becomes "a b".
        if (gap && !out.empty()) out += ' ';
        gap = false;
        out += ch;
    }
    return out;
}

}  // namespace

std::vector<TurnBlock> content_turn_blocks(std::span<const session::ContentBlock> blocks, BlockSelection selection,
                                           bool force_code) {
    std::vector<TurnBlock> out;
    const BlockEmitter emit{selection, force_code, out};
    for (const auto& block : blocks) std::visit(emit, block.variant());
    return out;
}

std::vector<TurnBlock> text_turn_blocks(std::string_view text, bool as_code) {
    const auto trimmed = desktop::trim(text);
    std::vector<TurnBlock> out;
    // A blank text still yields a block, so a caller can rely on the result not being empty.
    if (trimmed.empty()) {
        out.emplace_back(TurnParagraph{std::string(kNoPreviewableText)});
    } else if (as_code) {
        out.emplace_back(TurnCode{std::nullopt, std::string(trimmed)});
    } else {
        out.emplace_back(TurnParagraph{std::string(trimmed)});
    }
    return out;
}

bool looks_like_code(std::string_view text) {
    const auto t = desktop::trim(text);
    if (t.empty()) return false;
    if (t.front() == '{' || t.front() == '[') return true;
    if (t.starts_with("```")) return true;
    // Counted after trimming, so outer line breaks do not matter: three lines hold two breaks and
    // stay prose, four lines hold three and read as code.
    if (std::count(t.begin(), t.end(), '\n') >= 3) return true;
    if (t.find("\"schema\"") != std::string_view::npos) return true;
    return t.find("Tool call:") != std::string_view::npos;
}

std::string pretty_json(const nlohmann::json& value) { return json::to_string(value, json::Style::Pretty); }

std::vector<std::string> turn_block_texts(std::span<const TurnBlock> blocks) {
    std::vector<std::string> out;
    out.reserve(blocks.size());
    for (const auto& block : blocks) out.push_back(turn_block_text(block));
    return out;
}

std::string turn_output_text(const ConversationTurnPreview& turn) {
    // The body is a fallback only; once a turn has blocks, its body is not consulted.
    if (turn.blocks.empty()) return turn.body;
    const auto texts = turn_block_texts(turn.blocks);
    return fmt::format("{}", fmt::join(texts, "\n\n"));
}

bool is_user_turn(const ConversationTurnPreview& turn) { return turn.role_label == "You" || turn.role_label == "你"; }

bool is_assistant_turn(const ConversationTurnPreview& turn) {
    return turn.role_label == "Assistant" || turn.role_label == "助手";
}

bool transcript_has_user_text(std::span<const ConversationTurnPreview> turns, std::string_view prompt) {
    // The comparison is for equality, not containment: "fix  it" matches a turn saying "fix it"
    // but not one saying "please fix it". A blank prompt collapses to nothing and matches only a
    // user turn whose text does too.
    const std::string wanted = collapse_white_space(prompt);
    for (const auto& turn : turns) {
        if (!is_user_turn(turn)) continue;
        if (collapse_white_space(turn_output_text(turn)) == wanted) return true;
    }
    return false;
}

}  // namespace desktop
