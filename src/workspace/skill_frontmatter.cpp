/*
 * Parses the key and value lines between two "---" lines at the top of a text, and reports keys
 * outside a fixed set. FrontMatter keeps the pairs in a vector for order and a map from key to
 * position for lookup. Indentation carries no meaning: an indented "a: b" becomes a key of its
 * own.
 */
#include "workspace/skill_frontmatter.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

#include "text/utf8.hpp"
#include "workspace/text_lines.hpp"

namespace workspace {

namespace {

constexpr std::array<std::string_view, 7> kDefinedKeys{
    "name", "description", "license", "compatibility", "metadata", "allowed-tools", "disable-model-invocation"};

std::string_view strip_all(std::string_view text, char c) {
    while (!text.empty() && text.front() == c) text.remove_prefix(1);
    while (!text.empty() && text.back() == c) text.remove_suffix(1);
    return text;
}

void read_line(std::string_view raw, FrontMatter& out) {
    const auto line = text::trim_unicode_space(raw);
    if (line.empty() || line.starts_with('#')) return;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const auto key = text::trim_unicode_space(line.substr(0, colon));
    if (key.empty()) return;
    // Double quotes go first, then single ones, so "'x'" yields x, but '"x"' keeps its double
    // quotes.
    const auto value = strip_all(strip_all(text::trim_unicode_space(line.substr(colon + 1)), '"'), '\'');
    out.set(std::string(key), std::string(value));
}

}  // namespace

void FrontMatter::set(std::string key, std::string value) {
    if (auto it = index_.find(key); it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    // The index takes a copy of the key before the next line moves it away, and the size before
    // the append is the new entry's position.
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

// The pointer leads into entries_, so adding a key later can leave it dangling.
const std::string* FrontMatter::find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

FrontMatter parse_front_matter(std::string_view text) {
    FrontMatter out;
    auto first = workspace::next_line(text);
    if (!first || text::trim_unicode_space(*first) != "---") return out;
    std::vector<std::string_view> lines;
    for (;;) {
        auto line = workspace::next_line(text);
        if (!line) return out;  // no closing line: no front matter at all
        if (text::trim_unicode_space(*line) == "---") break;
        lines.push_back(*line);
    }
    for (auto line : lines) read_line(line, out);
    return out;
}

std::vector<std::string> unknown_frontmatter_fields(const FrontMatter& front_matter) {
    std::vector<std::string> out;
    for (const auto& [key, value] : front_matter.entries()) {
        if (std::find(kDefinedKeys.begin(), kDefinedKeys.end(), key) == kDefinedKeys.end())
            out.push_back(fmt::format("unknown frontmatter field \"{}\"", key));
    }
    return out;
}

}  // namespace workspace
