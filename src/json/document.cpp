#include "json/document.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "json/number_format.hpp"

namespace json {

std::string_view Document::string_at(std::uint32_t index) const {
    const Node& n = nodes_[index];
    if (n.decoded) return std::string_view(decoded_).substr(n.s.offset, n.s.length);
    return text_.substr(n.s.offset, n.s.length);
}

Position Document::position_at(std::size_t offset) const {
    offset = std::min(offset, text_.size());
    const auto head = text_.substr(0, offset);
    const auto line = 1 + static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n'));
    const auto last_newline = head.rfind('\n');
    const auto line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
    return Position{line, offset - line_start};
}

Type ValueRef::type() const { return doc_->node(index_).type; }
bool ValueRef::as_bool() const { return doc_->node(index_).b; }
std::uint64_t ValueRef::as_u64() const { return doc_->node(index_).u; }
std::int64_t ValueRef::as_i64() const { return doc_->node(index_).i; }

double ValueRef::as_double() const {
    const auto& n = doc_->node(index_);
    switch (n.type) {
        case Type::Unsigned: return static_cast<double>(n.u);
        case Type::Signed: return static_cast<double>(n.i);
        default: return n.d;
    }
}

std::string_view ValueRef::as_string() const { return doc_->string_at(index_); }

std::size_t ValueRef::size() const {
    const auto& n = doc_->node(index_);
    return (n.type == Type::Array || n.type == Type::Object) ? n.count : 0;
}

ValueRef::Range<ValueRef::ElementIterator> ValueRef::elements() const {
    const auto& n = doc_->node(index_);
    return {ElementIterator(doc_, index_ + 1), ElementIterator(doc_, n.next)};
}

ValueRef::Range<ValueRef::MemberIterator> ValueRef::members() const {
    const auto& n = doc_->node(index_);
    return {MemberIterator(doc_, index_ + 1), MemberIterator(doc_, n.next)};
}

ValueRef::ElementIterator& ValueRef::ElementIterator::operator++() {
    index_ = doc_->node(index_).next;
    return *this;
}

ValueRef::Member ValueRef::MemberIterator::operator*() const {
    const auto value_index = index_ + 1;
    return Member{doc_->string_at(index_), ValueRef(doc_, index_), ValueRef(doc_, value_index)};
}

ValueRef::MemberIterator& ValueRef::MemberIterator::operator++() {
    index_ = doc_->node(index_ + 1).next;
    return *this;
}

std::size_t ValueRef::begin_offset() const { return doc_->node(index_).begin; }
std::size_t ValueRef::end_offset() const { return doc_->node(index_).end; }
Position ValueRef::end_position() const { return doc_->position_at(end_offset()); }

std::string_view ValueRef::raw_text() const {
    return doc_->text().substr(begin_offset(), end_offset() - begin_offset());
}

void ValueRef::note_unknown_member() const {
    if (doc_) doc_->unknown_members_ = true;
}

Error ValueRef::error(std::string message) const { return Error(std::move(message), end_position()); }

std::string describe_string(std::string_view s) {
    std::string out = "string \"";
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
