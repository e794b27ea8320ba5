#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "desktop/common/substring_finder.hpp"

namespace {

using desktop::SubstringFinder;

std::size_t found_at(const SubstringFinder& finder, std::string_view text, std::size_t from = 0) {
    const char* hit = finder.find(text.data() + from, text.data() + text.size());
    return std::size_t(hit - text.data());
}

// Every needle over a two-letter alphabet in texts long enough to cross several 16-byte blocks:
// the first place found is the one a plain search finds, from every start.
TEST(SubstringFinder, FindsWhatAPlainSearchFindsAtEveryOffset) {
    std::mt19937 random(7);
    for (int round = 0; round < 400; ++round) {
        std::string text(std::size_t(random() % 70), 'a');
        for (char& c : text) c = random() % 4 == 0 ? 'b' : 'a';
        std::string needle(std::size_t(1 + random() % 6), 'a');
        for (char& c : needle) c = random() % 4 == 0 ? 'b' : 'a';
        const SubstringFinder finder(needle);
        for (std::size_t from = 0; from <= text.size(); ++from) {
            const std::size_t plain = std::string_view(text).find(needle, from);
            EXPECT_EQ(found_at(finder, text, from), plain == std::string_view::npos ? text.size() : plain)
                << '"' << needle << "\" in \"" << text << "\" from " << from;
        }
    }
}

TEST(SubstringFinder, EdgesOfTheTextAndOfTheNeedle) {
    const struct {
        std::string text;
        std::string needle;
        std::size_t at;
    } cases[] = {
        {"", "a", 0},
        {"abc", "", 0},                                           // an empty needle is found at once
        {"ab", "abc", 2},                                         // longer than the text
        {std::string(31, 'x') + "yz", "yz", 31},                  // the last two bytes of a text past one block
        {std::string(40, 's') + "session 4", "session 4", 40},
        {"session 5 session-4 sessions 4", "session 4", 30},     // none: only the first and last bytes agree
        {std::string("one\0two", 7), std::string("e\0t", 3), 2},  // a zero byte is a byte like any other
        {"中文字中文", "文字", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(found_at(SubstringFinder(c.needle), c.text), c.at) << c.needle;
}

}  // namespace
