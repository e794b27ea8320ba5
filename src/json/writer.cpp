/*
 * Builds JSON text by appending to one string, either the caller's or the writer's own, which is
 * emptied into the sink as it fills. Values first go through before_value, which places commas and
 * line breaks from the has_member_ stack; key does that work for an object member and makes the
 * following value skip it. Sink failures are remembered, and callers learn of them through status
 * or finish.
 */
#include "json/writer.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

#include "json/number_format.hpp"

namespace json {

Writer::Writer(std::string& buffer, Style style) : out_(&buffer), style_(style) {}

Writer::Writer(Sink& sink, Style style) : out_(&own_), sink_(&sink), style_(style) { own_.reserve(kFlushAt + 4096); }

void Writer::indent() {
    out_->push_back('\n');
    out_->append(has_member_.size() * 2, ' ');
}

// Writing [1,2] compactly: begin_array pushes false, 1 finds false and sets true, 2 finds true and
// puts a comma first. A value at the top level has no entry to consult and gets no separator.
void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (has_member_.empty()) return;
    if (has_member_.back()) out_->push_back(',');
    has_member_.back() = true;
    if (style_ == Style::Pretty) indent();
}

// Needs an open object, since back() on an empty vector is undefined.
void Writer::key(std::string_view name) {
    if (has_member_.back()) out_->push_back(',');
    has_member_.back() = true;
    if (style_ == Style::Pretty) indent();
    write_escaped(name);
    out_->append(style_ == Style::Pretty ? ": " : ":");
    after_key_ = true;
}

void Writer::begin_object() {
    before_value();
    out_->push_back('{');
    has_member_.push_back(false);
}

void Writer::end_object() {
    const bool any = has_member_.back();
    has_member_.pop_back();
    // The pop came first, so the closing brace lines up with the line that opened the object; an
    // empty one stays {} even in pretty style.
    if (any && style_ == Style::Pretty) indent();
    out_->push_back('}');
    maybe_flush();
}

void Writer::begin_array() {
    before_value();
    out_->push_back('[');
    has_member_.push_back(false);
}

void Writer::end_array() {
    const bool any = has_member_.back();
    has_member_.pop_back();
    if (any && style_ == Style::Pretty) indent();
    out_->push_back(']');
    maybe_flush();
}

void Writer::null() {
    before_value();
    out_->append("null");
}

void Writer::boolean(bool value) {
    before_value();
    out_->append(value ? "true" : "false");
}

void Writer::u64(std::uint64_t value) {
    before_value();
    // The largest value has 20 digits, so to_chars cannot run out of room and its error code can
    // be ignored.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out_->append(buf, end);
}

void Writer::i64(std::int64_t value) {
    before_value();
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out_->append(buf, end);
}

void Writer::f64(double value) {
    before_value();
    append_double(*out_, value);
}

void Writer::string(std::string_view value) {
    before_value();
    write_escaped(value);
    maybe_flush();
}

void Writer::raw(std::string_view json_text) {
    before_value();
    out_->append(json_text);
    maybe_flush();
}

void Writer::newline() {
    out_->push_back('\n');
    maybe_flush();
}

void Writer::write_escaped(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string& out = *out_;
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed,
        // and would be escaped like control characters.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Unescaped stretches are copied whole: for a"b the quote at index 1 appends a, moves run
        // to 2 and appends the escape; b follows after the loop.
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out.append("\\\""); break;
            case '\\': out.append("\\\\"); break;
            case '\b': out.append("\\b"); break;
            case '\f': out.append("\\f"); break;
            case '\n': out.append("\\n"); break;
            case '\r': out.append("\\r"); break;
            case '\t': out.append("\\t"); break;
            default:
                out.append("\\u00");
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
        }
    }
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

void Writer::tree(const nlohmann::json& value) {
    using nlohmann::json;
    switch (value.type()) {
        case json::value_t::object:
            begin_object();
            for (const auto& [k, v] : value.items()) {
                key(k);
                tree(v);
            }
            end_object();
            return;
        case json::value_t::array:
            begin_array();
            for (const auto& v : value) tree(v);
            end_array();
            return;
        case json::value_t::string: string(value.get_ref<const std::string&>()); return;
        case json::value_t::boolean: boolean(value.get<bool>()); return;
        case json::value_t::number_unsigned: u64(value.get<std::uint64_t>()); return;
        case json::value_t::number_integer: i64(value.get<std::int64_t>()); return;
        case json::value_t::number_float: f64(value.get<double>()); return;
        default: null(); return;
    }
}

void Writer::flush() {
    if (!sink_ || out_->empty()) return;
    if (!sink_error_) {
        if (auto r = sink_->write(*out_); !r) sink_error_ = r.error();
    }
    // Cleared after a failure as well: later output is dropped instead of piling up in memory, and
    // the first error is kept.
    out_->clear();
}

// No destructor flushes, so bytes still buffered for a sink are lost unless this is called.
std::expected<void, Error> Writer::finish() {
    flush();
    return status();
}

std::expected<void, Error> Writer::status() const {
    if (sink_error_) return std::unexpected(Error(*sink_error_));
    return {};
}

std::string to_string(const nlohmann::json& value, Style style) {
    std::string out;
    Writer w(out, style);
    w.tree(value);
    return out;
}

}  // namespace json
