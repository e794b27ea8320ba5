#pragma once

#include <string>
#include <string_view>

namespace desktop::settings {

// A typed text as a profile id: trimmed, ASCII letters lower-cased, digits kept, each run of
// blanks, "-", "/" and "_" one "-", everything else dropped, no "-" at either end.
std::string slugify_agent_id(std::string_view text);

}  // namespace desktop::settings
