#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session_store_v2/session_store_v2.hpp"

namespace session_store_v2 {

// What the bootstrap derives from the frames of a sound store.
struct FramePassResult {
    std::string chain_hash;
    std::uint64_t total_bytes = 0;
};

// Reads every frame of `entries` once and does, for each, the frame work of both the
// bootstrap (chain hash, total bytes) and the validation (bounds, checksum, frame
// against index line, payload digest and length, unique ids, closed and acyclic
// parent links). Gives nothing as soon as anything is amiss, or when the index lines
// do not come in segment order: the caller then runs the bootstrap and the
// validation one after the other, which find and report the fault. Changes nothing.
//
// The lines are cut into `workers` runs of about equal bytes, each checked on a
// thread of its own (the first on the caller's); the chain hash is then carried on
// over the digests of the later runs in index order. 0 workers: chosen from the
// processors and the size of the store.
std::optional<FramePassResult> bootstrap_and_validate_frames(const SessionStoreV2& store,
                                                             const std::vector<OffsetIndexEntry>& entries,
                                                             std::size_t workers = 0);

}  // namespace session_store_v2
