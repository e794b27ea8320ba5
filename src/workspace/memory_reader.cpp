#include "workspace/memory_reader.hpp"

#include <fmt/format.h>

#include "workspace/record_folder.hpp"
#include "workspace/safe_path.hpp"

namespace memory {

namespace {

// The next line of `rest` (without "\n", and without one "\r" before it); a final text
// without "\n" keeps a trailing "\r", which JSON reads as white space.
std::optional<std::string_view> next_line(std::string_view& rest) {
    if (rest.empty()) return std::nullopt;
    const auto cut = rest.find('\n');
    if (cut == std::string_view::npos) {
        auto line = rest;
        rest = {};
        return line;
    }
    auto line = rest.substr(0, cut);
    rest.remove_prefix(cut + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

std::optional<MemoryEntry> read_next_entry(EntryReader& reader) {
    if (reader.done_) return std::nullopt;
    while (auto line = next_line(reader.rest_)) {
        if (line->empty()) continue;
        auto root = reader.doc_.parse(*line);
        if (!root) continue;
        auto entry = json::Codec<MemoryEntry>::read(*root);
        if (!entry || entry->deleted) continue;
        return std::move(*entry);
    }
    reader.done_ = true;
    return std::nullopt;
}

std::vector<MemoryEntry> read_memory_file(const std::filesystem::path& path) {
    std::vector<MemoryEntry> out;
    auto text = workspace::read_text_file(path);
    if (!text) return out;
    EntryReader reader(*text);
    while (auto entry = read_next_entry(reader)) out.push_back(std::move(*entry));
    return out;
}

std::optional<std::filesystem::path> store_folder(const std::filesystem::path& memory_root,
                                                  std::string_view system_id) {
    return workspace::child_path(memory_root, system_id);
}

std::vector<MemoryEntry> read_partition(const std::filesystem::path& memory_root, std::string_view system_id,
                                        MemoryEntryKind kind) {
    auto folder = store_folder(memory_root, system_id);
    if (!folder) return {};
    return read_memory_file(*folder / fmt::format("{}.jsonl", stored_form(kind)));
}

}  // namespace memory
