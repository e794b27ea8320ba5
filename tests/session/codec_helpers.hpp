#pragma once

// Small helpers for the session codec tests: read a text with one reader, write the
// result back, and report either the written text or "error: <message>".

#include <string>
#include <string_view>

#include "json/document.hpp"
#include "json/writer.hpp"

namespace session_test {

template <class Read, class Write>
std::string read_then_write(std::string_view text, Read read, Write write) {
    json::Document doc;
    auto root = doc.parse(text);
    if (!root) return "parse error: " + root.error().message();
    auto value = read(*root);
    if (!value) return "error: " + value.error().message();
    std::string out;
    json::Writer w(out);
    write(w, *value);
    return out;
}

// Collects what a Writer passes on, or refuses everything.
class RecordingSink : public json::Sink {
public:
    explicit RecordingSink(bool fail = false) : fail_(fail) {}
    std::expected<void, std::string> write(std::string_view bytes) override {
        if (fail_) return std::unexpected(std::string("device full"));
        bytes_.append(bytes);
        return {};
    }
    const std::string& bytes() const { return bytes_; }

private:
    bool fail_;
    std::string bytes_;
};

struct Case {
    std::string in;
    std::string out;
};

}  // namespace session_test
