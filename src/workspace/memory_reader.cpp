/*
 * Turns a memory file into its undeleted entries: system id and kind give the path, and the file's
 * text is cut into lines that are parsed one at a time. The EntryReader carries the unread rest of
 * the text and one JSON document used for every line.
 */
#include "workspace/memory_reader.hpp"

#include <fmt/format.h>

#include "workspace/record_folder.hpp"
#include "workspace/safe_path.hpp"
#include "workspace/text_lines.hpp"

namespace workspace {

std::optional<MemoryEntry> read_next_entry(EntryReader& reader) {
    if (reader.done_) return std::nullopt;
    while (auto line = workspace::next_line(reader.rest_)) {
        if (line->empty()) continue;
        auto root = reader.doc_.parse(*line);
        if (!root) continue;
        auto entry = json::Codec<MemoryEntry>::read(*root);
        if (!entry || entry->deleted) continue;
        return std::move(*entry);
    }
    // Remembered so that later calls return at once without asking for another line.
    reader.done_ = true;
    return std::nullopt;
}

std::vector<MemoryEntry> read_memory_file(const std::filesystem::path& path) {
    std::vector<MemoryEntry> out;
    auto text = workspace::read_text_file(path);
    if (!text) return out;
    // The reader only borrows the text, so the string must stay alive until the loop ends.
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

}  // namespace workspace
