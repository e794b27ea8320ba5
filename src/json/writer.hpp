#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "json/error.hpp"

namespace json {

// Where a Writer's bytes go when they do not stay in memory (a file, a pipe).
class Sink {
public:
    virtual ~Sink() = default;
    // Writes all of `bytes`; returns a description of the failure otherwise.
    virtual std::expected<void, std::string> write(std::string_view bytes) = 0;
};

enum class Style { Compact, Pretty };

// Streams JSON text: compact, or pretty with two-space indentation. Strings escape only
// '"', '\\' and control characters; integers are decimal; doubles use format_double and
// non-finite ones become null. The bytes are the same whether they go to a buffer or a
// Sink. The caller keeps calls well nested (a key before every object member).
class Writer {
public:
    // Appends to `buffer`.
    explicit Writer(std::string& buffer, Style style = Style::Compact);
    // Buffers up to 64 KiB and passes it to `sink`; call finish() at the end.
    explicit Writer(Sink& sink, Style style = Style::Compact);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    void u64(std::uint64_t value);
    void i64(std::int64_t value);
    void f64(double value);
    void string(std::string_view value);
    // A complete JSON text written as one value, unchanged (the caller vouches for it).
    void raw(std::string_view json_text);
    // An untyped tree (object members come in the tree's key order).
    void tree(const nlohmann::json& value);

    // Writes a line feed outside any value (line-oriented files).
    void newline();

    // Flushes buffered bytes to the sink; reports the first sink failure.
    std::expected<void, Error> finish();

    // The first sink failure so far, without flushing (always success for a buffer).
    std::expected<void, Error> status() const;

private:
    void before_value();
    void indent();
    void maybe_flush() {
        if (sink_ && out_->size() >= kFlushAt) flush();
    }
    void flush();
    void write_escaped(std::string_view s);

    static constexpr std::size_t kFlushAt = 64 * 1024;

    std::string own_;
    std::string* out_;
    Sink* sink_ = nullptr;
    Style style_;
    // One entry per open container: whether it has a member yet.
    std::vector<bool> has_member_;
    bool after_key_ = false;
    std::optional<std::string> sink_error_;  // set by the first failed write, even with an empty text
};

// Convenience: the compact (or pretty) text of a tree.
std::string to_string(const nlohmann::json& value, Style style = Style::Compact);

}  // namespace json
