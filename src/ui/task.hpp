#pragma once

#include <functional>

namespace ui {

// Background work that update returns: runs once on a worker thread and ends in exactly one
// message, which the runner hands back to update on the main thread. It must capture copies of
// what it needs, never references into the application state.
template <class M>
using Task = std::function<M()>;

}  // namespace ui
