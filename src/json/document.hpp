#pragma once

#include <cstdint>
#include <expected>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.hpp"

namespace json {

enum class Type : std::uint8_t { Null, Bool, Unsigned, Signed, Double, String, Array, Object };

// Deepest nesting of arrays and objects the parser accepts.
inline constexpr std::size_t kMaxDepth = 128;

class Document;

// A read-only view of one value of a parsed document, in document order: objects keep
// every member, duplicate keys included. Valid while its Document lives, is not
// parsed again, and the parsed text is alive.
class ValueRef {
public:
    ValueRef() = default;

    Type type() const;
    bool is_null() const { return type() == Type::Null; }
    bool is_bool() const { return type() == Type::Bool; }
    bool is_string() const { return type() == Type::String; }
    bool is_array() const { return type() == Type::Array; }
    bool is_object() const { return type() == Type::Object; }
    bool is_number() const {
        auto t = type();
        return t == Type::Unsigned || t == Type::Signed || t == Type::Double;
    }

    // Accessors; each requires the matching type.
    bool as_bool() const;
    std::uint64_t as_u64() const;
    std::int64_t as_i64() const;
    double as_double() const;  // any number, converted
    std::string_view as_string() const;

    // Elements of an array, members of an object (in document order).
    std::size_t size() const;

    class ElementIterator;
    class MemberIterator;
    struct Member;
    template <class It>
    struct Range {
        It b, e;
        It begin() const { return b; }
        It end() const { return e; }
    };
    Range<ElementIterator> elements() const;
    Range<MemberIterator> members() const;

    // Byte range of the value in the parsed text, and the reader position just after it.
    std::size_t begin_offset() const;
    std::size_t end_offset() const;
    Position end_position() const;
    std::string_view raw_text() const;

    // An error placed just after this value, as the typed readers report them.
    Error error(std::string message) const;

    // The value as the vocabulary names it: "integer `5`", "floating point `12.0`",
    // "boolean `true`", "string \"…\"", "null", "sequence", "map".
    std::string describe() const;

    const Document* document() const { return doc_; }
    std::uint32_t index() const { return index_; }

    // Notes on the document that a typed reader passed over a member it does not know.
    void note_unknown_member() const;

private:
    friend class Document;
    ValueRef(const Document* doc, std::uint32_t index) : doc_(doc), index_(index) {}
    const Document* doc_ = nullptr;
    std::uint32_t index_ = 0;
};

struct ValueRef::Member {
    std::string_view key;
    ValueRef key_ref;
    ValueRef value;
};

class ValueRef::ElementIterator {
public:
    using value_type = ValueRef;
    using difference_type = std::ptrdiff_t;
    ElementIterator() = default;
    ValueRef operator*() const { return ValueRef(doc_, index_); }
    ElementIterator& operator++();
    ElementIterator operator++(int) {
        auto copy = *this;
        ++*this;
        return copy;
    }
    bool operator==(const ElementIterator& o) const { return index_ == o.index_; }

private:
    friend class ValueRef;
    ElementIterator(const Document* d, std::uint32_t i) : doc_(d), index_(i) {}
    const Document* doc_ = nullptr;
    std::uint32_t index_ = 0;
};

class ValueRef::MemberIterator {
public:
    using value_type = Member;
    using difference_type = std::ptrdiff_t;
    MemberIterator() = default;
    Member operator*() const;
    MemberIterator& operator++();
    MemberIterator operator++(int) {
        auto copy = *this;
        ++*this;
        return copy;
    }
    bool operator==(const MemberIterator& o) const { return index_ == o.index_; }

private:
    friend class ValueRef;
    MemberIterator(const Document* d, std::uint32_t i) : doc_(d), index_(i) {}
    const Document* doc_ = nullptr;
    std::uint32_t index_ = 0;  // index of the key node
};

// A parsed JSON text (RFC 8259, strict: no comments, trailing commas, NaN or BOM;
// strings must be valid UTF-8; at most kMaxDepth levels of nesting; only white space
// after the value). The document refers to the text it parsed, which must outlive it.
// A Document can be reused for many parses, keeping its buffers; it is not thread-safe,
// but separate documents may parse on separate threads.
class Document {
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    Document(Document&&) = default;
    Document& operator=(Document&&) = default;

    // Parses `text`; on success the root is available. Texts of 4 GiB or more are refused.
    std::expected<ValueRef, Error> parse(std::string_view text);

    // Parses and checks `text` exactly as parse() does (same result, same errors) but
    // keeps only the root and its members or elements: values nested deeper are checked,
    // not kept. An array or object among the kept values shows its type, size and raw
    // text, but no elements or members. For readers that look no deeper.
    std::expected<ValueRef, Error> parse_shallow(std::string_view text);

    // Parses the one value at the start of `text` (after white space) and leaves what
    // follows it unread: the caller checks it, e.g. with trailing_error().
    std::expected<ValueRef, Error> parse_prefix(std::string_view text);

    // After parse_prefix: the reader's "trailing characters" error when anything but
    // white space follows the root value, else nothing.
    std::optional<Error> trailing_error() const;

    // After a failed parse: the members of the root object that were complete before
    // the failure, in document order, up to the first incomplete one. A member whose
    // value is unfinished is still listed with `value_complete` false.
    struct PartialMember {
        std::string_view key;
        ValueRef key_ref;
        ValueRef value;
        bool value_complete;
    };
    std::vector<PartialMember> complete_root_members() const;

    ValueRef root() const { return ValueRef(this, 0); }

    // Whether a typed reader passed over a member it does not know since the last
    // parse, i.e. whether writing the read value back would lose members.
    bool has_unknown_members() const { return unknown_members_; }
    std::string_view text() const { return text_; }

    // Line and column of the byte just before `offset` (see Position).
    Position position_at(std::size_t offset) const;

    struct Node {
        Type type;
        bool decoded;         // string text lives in the decoded buffer
        std::uint32_t begin;  // byte offset of the value's first byte
        std::uint32_t end;    // byte offset one past its last byte
        std::uint32_t next;   // node index after this value and all it contains
        union {
            std::uint64_t u;
            std::int64_t i;
            double d;
            bool b;
            struct {
                std::uint32_t offset;
                std::uint32_t length;
            } s;
            std::uint32_t count;
        };
    };

    const Node& node(std::uint32_t index) const { return nodes_[index]; }
    std::string_view string_at(std::uint32_t index) const;

private:
    friend class Parser;
    friend class ValueRef;
    std::string_view text_;
    mutable bool unknown_members_ = false;  // a note of the readers, not of the parse
    std::vector<Node> nodes_;     // storage; the first node_count_ hold the parse
    std::uint32_t node_count_ = 0;
    std::string decoded_;
};

// The accessors are inline: typed readers call them for every value they look at.
inline std::string_view Document::string_at(std::uint32_t index) const {
    const Node& n = nodes_[index];
    const char* base = n.decoded ? decoded_.data() : text_.data();
    return std::string_view(base + n.s.offset, n.s.length);
}

inline Type ValueRef::type() const { return doc_->node(index_).type; }
inline bool ValueRef::as_bool() const { return doc_->node(index_).b; }
inline std::uint64_t ValueRef::as_u64() const { return doc_->node(index_).u; }
inline std::int64_t ValueRef::as_i64() const { return doc_->node(index_).i; }
inline std::string_view ValueRef::as_string() const { return doc_->string_at(index_); }

inline std::size_t ValueRef::size() const {
    const auto& n = doc_->node(index_);
    return (n.type == Type::Array || n.type == Type::Object) ? n.count : 0;
}

inline ValueRef::Range<ValueRef::ElementIterator> ValueRef::elements() const {
    const auto& n = doc_->node(index_);
    return {ElementIterator(doc_, index_ + 1), ElementIterator(doc_, n.next)};
}

inline ValueRef::Range<ValueRef::MemberIterator> ValueRef::members() const {
    const auto& n = doc_->node(index_);
    return {MemberIterator(doc_, index_ + 1), MemberIterator(doc_, n.next)};
}

inline ValueRef::ElementIterator& ValueRef::ElementIterator::operator++() {
    index_ = doc_->node(index_).next;
    return *this;
}

inline ValueRef::Member ValueRef::MemberIterator::operator*() const {
    return Member{doc_->string_at(index_), ValueRef(doc_, index_), ValueRef(doc_, index_ + 1)};
}

inline ValueRef::MemberIterator& ValueRef::MemberIterator::operator++() {
    index_ = doc_->node(index_ + 1).next;
    return *this;
}

inline std::size_t ValueRef::begin_offset() const { return doc_->node(index_).begin; }
inline std::size_t ValueRef::end_offset() const { return doc_->node(index_).end; }

// "string \"…\"" as the error vocabulary describes a text value.
std::string describe_string(std::string_view s);

// Parses `text` into a fresh document (convenience for one-off reads).
std::expected<ValueRef, Error> parse(Document& doc, std::string_view text);

}  // namespace json
