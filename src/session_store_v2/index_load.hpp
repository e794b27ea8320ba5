#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "session_store_v2/offset_index_entry.hpp"

namespace session_store_v2 {

// The lines of index/offsets.jsonl exactly as SessionStoreV2::load_offset_index gives
// them, read in one piece and parsed in `workers` parts of about equal size, each on a
// thread of its own (the first on the caller's). Gives nothing when the file is too
// large to read whole, cannot be read, or holds anything that load_offset_index would
// refuse: it then finds and reports the fault. 0 workers: chosen from the processors
// and the size of the file.
std::optional<std::vector<OffsetIndexEntry>> load_offset_index_in_parts(const std::filesystem::path& root,
                                                                        std::size_t workers);

}  // namespace session_store_v2
