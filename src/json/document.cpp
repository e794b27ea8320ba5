/*
 * Reads values back out of a parsed document and describes them for error messages. A ValueRef
 * holds a document pointer and a node index, so its answers come from the document's nodes and
 * text. error() pairs a message with the value's end position, which position_at() works out by
 * scanning the text.
 */
#include "json/document.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "json/number_format.hpp"

namespace json {

Position Document::position_at(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    const auto head = text_.substr(0, offset);
    const auto line = 1 + static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n'));
    const auto last_newline = head.rfind('\n');
    const auto line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
    return Position{line, offset - line_start};
}

// The default branch reads d whatever the type, so callers check for a number first, as
// Codec<double> does. Integers beyond 2^53 may be rounded.
double ValueRef::as_double() const {
    const auto& n = doc_->node(index_);
    switch (n.type) {
        case Type::Unsigned: return static_cast<double>(n.u);
        case Type::Signed: return static_cast<double>(n.i);
        default: return n.d;
    }
}

Position ValueRef::end_position() const { return doc_->position_at(end_offset()); }

std::string_view ValueRef::raw_text() const {
    return doc_->text().substr(begin_offset(), end_offset() - begin_offset());
}

// The flag belongs to the document, so one unknown member marks the whole of it.
void ValueRef::note_unknown_member() const {
    if (doc_) doc_->unknown_members_ = true;
}

Error ValueRef::error(std::string message) const { return Error(std::move(message), end_position()); }

std::string describe_string(std::string_view s) {
    std::string out = "string \"";
    // Unsigned matters: as negative chars, UTF-8 bytes from 0x80 up would pass the c < 0x20 test
    // and be escaped.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F)
                    out += fmt::format("\\u{{{:x}}}", c);
                else
                    out += static_cast<char>(c);
        }
    }
    out += '"';
    return out;
}

std::string ValueRef::describe() const {
    const auto& n = doc_->node(index_);
    switch (n.type) {
        case Type::Null: return "null";
        case Type::Bool: return n.b ? "boolean `true`" : "boolean `false`";
        case Type::Unsigned: return fmt::format("integer `{}`", n.u);
        case Type::Signed: return fmt::format("integer `{}`", n.i);
        case Type::Double: return fmt::format("floating point `{}`", format_double(n.d));
        case Type::String: return describe_string(as_string());
        case Type::Array: return "sequence";
        case Type::Object: return "map";
    }
    return "value";
}

}  // namespace json
