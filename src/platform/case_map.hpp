#pragma once

#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
// `utf8` with every letter in lower case by the system's locale-independent Unicode tables
// (builds with Qt use Qt's instead).
std::string lower_case(std::string_view utf8);
#endif

}  // namespace platform
