#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace workspace {

// The key/value lines of a skill file's front matter. Keys are unique and kept in the
// order of their first line; a later line with the same key replaces the value.
class FrontMatter {
public:
    void set(std::string key, std::string value);
    // The value of `key`, or nullptr when the key is absent.
    const std::string* find(std::string_view key) const;
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
    std::map<std::string, std::size_t, std::less<>> index_;  // key -> position in entries_
};

// The front matter of `text` (valid UTF-8): when the first line trims to "---", the lines
// up to the next line that trims to "---"; empty without such an opening or closing line.
// Each line is trimmed (Unicode white space); empty lines, "#" comments and lines without
// ":" are skipped; key = trimmed text before the first ":" (not empty); value = trimmed
// text after it without leading/trailing '"', then without leading/trailing '\''.
FrontMatter parse_front_matter(std::string_view text);

// One 'unknown frontmatter field "{}"' per key outside name, description, license,
// compatibility, metadata, allowed-tools and disable-model-invocation (byte-exact), in
// the front matter's key order.
std::vector<std::string> unknown_frontmatter_fields(const FrontMatter& front_matter);

}  // namespace workspace
