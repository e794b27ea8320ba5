#pragma once

#include <string>
#include <string_view>

// Finds one needle in many stretches of text: the first and last bytes of the needle are tested
// 16 positions at a time, and only positions where both agree are compared in full.

namespace desktop {

class SubstringFinder {
public:
    explicit SubstringFinder(std::string_view needle) : needle_(needle) {}

    // The first place in [from, to) where the needle starts, or `to`. An empty needle is found at `from`.
    const char* find(const char* from, const char* to) const;

    std::string_view needle() const { return needle_; }

private:
    std::string needle_;
};

}  // namespace desktop
