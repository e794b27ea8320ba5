#pragma once

#include <cstdint>
#include <functional>

#include "error/error.hpp"
#include "platform/file.hpp"
#include "session/jsonl_reader.hpp"

namespace session {

// The lines after the header of a large JSONL file, read and parsed on worker threads:
// the body is cut into byte ranges, each worker reads the lines that start in the
// ranges it takes, and the results are joined in file order.
struct RangedBody {
    WorkerResult result;           // corrupted lines carry their physical line numbers
    std::uint64_t lines = 0;       // physical lines read, blank and bad ones included
    std::uint64_t end = 0;         // offset just after the last line
    std::size_t unterminated = 0;  // length of the last line when no line feed ends it
};

struct RangePlan {
    std::uint64_t begin = 0;       // offset of the first body line
    std::uint64_t size = 0;        // file size when the load started
    std::uint64_t first_line = 2;  // number of the first body line
    std::size_t workers = 2;
    std::size_t range_bytes = 0;   // smallest range
};

// Whether a body of `bytes` is worth cutting into ranges.
bool worth_ranges(std::uint64_t bytes, std::size_t workers, std::size_t range_bytes);

// Reads and parses the body. A read failure fails the load ("IO error: {}"); a worker
// that ends by an exception fails it with the session error of a panicked worker.
// `meanwhile`, when given, runs on the calling thread while the workers parse.
error::Result<RangedBody> parse_ranges(const platform::File& file, const RangePlan& plan,
                                       const std::function<void()>& meanwhile = {});

}  // namespace session
