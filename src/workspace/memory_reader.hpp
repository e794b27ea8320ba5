#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "json/document.hpp"
#include "workspace/memory_entry.hpp"

namespace workspace {

// Reads the entries of one memory file's text, line by line. Borrows `text`, which must
// outlive the reader. Not thread-safe.
class EntryReader {
public:
    explicit EntryReader(std::string_view text) : rest_(text) {}

private:
    friend std::optional<MemoryEntry> read_next_entry(EntryReader& reader);
    std::string_view rest_;
    bool done_ = false;
    json::Document doc_;
};

// The next listed entry, or nullopt at the end (and every call after it). Lines are cut
// at "\n" with one "\r" before it removed; blank lines, lines that do not parse as one
// MemoryEntry and entries whose `deleted` is true are passed over without a report.
std::optional<MemoryEntry> read_next_entry(EntryReader& reader);

// The listed entries of the file at `path`, in line order. A missing or unreadable file,
// or one that is not valid UTF-8 anywhere, gives none.
std::vector<MemoryEntry> read_memory_file(const std::filesystem::path& path);

// The store folder of one system: `memory_root / system_id`; nullopt when the id is not a
// plain name (empty, ".", "..", with "/", "\", ":" or NUL), which names no store.
std::optional<std::filesystem::path> store_folder(const std::filesystem::path& memory_root, std::string_view system_id);

// The entries of one system and kind: `<memory_root>/<system_id>/<kind>.jsonl`; none when
// the id names no store.
std::vector<MemoryEntry> read_partition(const std::filesystem::path& memory_root, std::string_view system_id,
                                        MemoryEntryKind kind);

}  // namespace workspace
