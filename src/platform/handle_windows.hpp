#pragma once

// Outside the Windows bodies of this folder a handle is kept as a std::intptr_t.

#include <windows.h>

#include <cstdint>

namespace platform::windows {

inline HANDLE handle_of(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }
inline std::intptr_t value_of(HANDLE h) { return reinterpret_cast<std::intptr_t>(h); }

}  // namespace platform::windows
