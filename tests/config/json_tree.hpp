#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include <nlohmann/json.hpp>

#include "json/tree.hpp"

namespace config_test {

// The tree of a JSON text the test wrote; a parse failure fails the test.
inline nlohmann::json tree(std::string_view text) {
    auto t = json::parse_tree(text);
    EXPECT_TRUE(t) << text;
    return t ? *t : nlohmann::json();
}

}  // namespace config_test
