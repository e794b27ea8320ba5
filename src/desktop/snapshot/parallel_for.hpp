#pragma once

#include <cstddef>
#include <functional>

namespace desktop {

// Calls body(i) once for every i in [0, count), spread over up to `workers` threads, the
// calling thread among them; returns when every call has returned. Indices are handed out
// in order, one at a time. When a thread cannot be started its share runs on the others.
// `body` must be safe to call from several threads at once for different indices.
void parallel_for(std::size_t count, std::size_t workers, const std::function<void(std::size_t)>& body);

// Threads for independent file reads of one load: the logical processors, at most 8.
std::size_t load_workers();

}  // namespace desktop
