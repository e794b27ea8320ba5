#pragma once

#include <functional>

namespace ui {

// Background work that update returns. An application names its own task type (plain data,
// best a variant of small structs holding copies of what they need) and its services, and
// declares beside its services type a function the runner finds by argument lookup:
//     Message run(const Task& task, Services& services);   // on a worker thread
// It may also declare, beside its task type,
//     bool runs_long(const Task& task);
// for tasks that may wait without limit (a child process): those get a thread of their own
// so they never hold the pool that reloads need.
//
// The simplest task is a function returning the message, with no services:
template <class M>
using Task = std::function<M()>;

struct NoServices {};

template <class M>
M run(const std::function<M()>& task, NoServices&) {
    return task();
}

}  // namespace ui
